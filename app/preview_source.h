#pragma once

#include <functional>

class QAbstractItemModel;
class QItemSelectionModel;
class TStepTable;

// What the preview shows and how it learns of changes: the table with its two counts and the
// current step, and the grid's model and selection, whose signals say when any of them changed.
struct PreviewSource {
    const TStepTable& table;
    std::function<int()> steps;
    std::function<int()> channels;
    std::function<int()> currentStep;
    QAbstractItemModel* model;
    QItemSelectionModel* selection;
};
