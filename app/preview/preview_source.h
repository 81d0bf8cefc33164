#pragma once

#include <functional>

#include "table/playback.h"

class CurrentStep;
class MusicState;
class PlayPosition;
class QAbstractItemModel;
class QItemSelectionModel;
class StepDocument;

// What the preview shows and how it learns of changes: the document with its table and counts,
// the current step, which the preview moves when it pauses or starts over, the steps of the
// grid's selected block, and the grid's model and selection, whose signals say when the document
// or the selected block changed; the music that plays along and where the playing is, when the
// window has them.
struct PreviewSource {
    const StepDocument& document;
    CurrentStep& currentStep;
    std::function<StepSpan()> selectedSteps;
    QAbstractItemModel* model;
    QItemSelectionModel* selection;
    MusicState* music = nullptr;
    PlayPosition* playPosition = nullptr;
};
