#pragma once

#include <QObject>
#include <functional>

#include "fixtures/patch.h"

// Where the lamps of the preview find the patch they show: the window makes one, as a direct
// child of itself, and the lamp field under it takes it up wherever the field is shown. A lamp
// dragged to its place on the stage goes back through place().
class LampPatchSource : public QObject {
    Q_OBJECT
public:
    using Getter = std::function<const Patch&()>;
    using Placer = std::function<void(int fixture, StagePlace place)>;
    LampPatchSource(Getter patch, Placer place, QObject* parent);

    [[nodiscard]] const Patch& patch() const { return patch_(); }
    void place(int fixture, StagePlace where) const { place_(fixture, where); }

signals:
    void patchChanged();

private:
    Getter patch_;
    Placer place_;
};
