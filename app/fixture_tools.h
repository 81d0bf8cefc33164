#pragma once

#include <QObject>

#include "app/window_parts.h"
#include "table/cell_block.h"

class QAction;
class QMenu;

// What the window does with the patch's fixtures beyond patching them: "Farbe setzen …" in the
// menu "Geräte" and in the grid's context menu gives every fixture of the selected block a colour
// in every selected step, and the panels of the chase and the colour sweep offer "über Geräte"
// while a patch exists.
class FixtureTools : public QObject {
    Q_OBJECT
public:
    explicit FixtureTools(const WindowParts& parts);

    // The main menu "Geräte" before "Ansicht": the one that is there, or a new one.
    [[nodiscard]] static QMenu& fixturesMenu(const WindowParts& parts);

    QAction* setColourAction;
    QAction* setColourGridAction;

private:
    [[nodiscard]] CellBlock selectedBlock() const;
    void setColourTriggered();
    void offerFixtures();

    WindowParts parts_;
};
