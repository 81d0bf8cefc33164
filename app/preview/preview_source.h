#pragma once

#include <functional>

#include "table/playback.h"

class QAbstractItemModel;
class QItemSelectionModel;
class StepDocument;

// What the preview shows and how it learns of changes: the document with its table and counts,
// the current step, the steps of the grid's selected block, and the grid's model and selection,
// whose signals say when any of them changed.
struct PreviewSource {
    const StepDocument& document;
    std::function<int()> currentStep;
    std::function<StepSpan()> selectedSteps;
    QAbstractItemModel* model;
    QItemSelectionModel* selection;
};
