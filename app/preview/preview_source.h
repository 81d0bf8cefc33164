#pragma once

#include <functional>

class QAbstractItemModel;
class QItemSelectionModel;
class StepDocument;

// What the preview shows and how it learns of changes: the document with its table and counts,
// the current step, and the grid's model and selection, whose signals say when any of them
// changed.
struct PreviewSource {
    const StepDocument& document;
    std::function<int()> currentStep;
    QAbstractItemModel* model;
    QItemSelectionModel* selection;
};
