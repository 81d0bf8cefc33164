#pragma once

#include <QObject>
#include <QPointer>

#include "app/window_parts.h"
#include "fixtures/fixture.h"

class FixtureCatalogue;
class PatchDialog;
class QAction;
class QMenu;

// The menu "Geräte" with "Geräte verwalten …", which opens the dialog "Geräte" over the
// document's patch. The fixture library is read the first time the dialog opens, in the
// background. The preview's lamps follow the patch and put a dragged lamp's place into it.
class FixtureManagement : public QObject {
    Q_OBJECT
public:
    explicit FixtureManagement(const WindowParts& parts);

    // The menu, made here unless another feature made it first.
    [[nodiscard]] static QMenu& devicesMenu(const WindowParts& parts);
    [[nodiscard]] PatchDialog* dialog() const;
    [[nodiscard]] FixtureCatalogue& catalogue() const noexcept { return *catalogue_; }

    QAction* manageAction;

private:
    void manageTriggered();
    // A lamp dragged to its place on the preview's stage.
    void placeOnStage(int fixture, StagePlace place);

    WindowParts parts_;
    FixtureCatalogue* catalogue_;
    QPointer<PatchDialog> dialog_;
};
