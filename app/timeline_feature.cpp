#include "app/timeline_feature.h"

#include <QAction>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/grid/step_grid.h"
#include "app/grid/step_table_model.h"
#include "app/timeline/timeline_view.h"
#include "table/step_document.h"

TimelineFeature::TimelineFeature(const WindowParts& parts) : QObject(&parts.window), parts_(parts) {
    dock = new QDockWidget(QStringLiteral("Zeitleiste"), &parts.window);
    dock->setObjectName(QStringLiteral("TimelineDock"));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                      QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget(dock);
    body->setObjectName(QStringLiteral("TimelinePanel"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(4, 2, 4, 4);
    column->setSpacing(2);
    auto* bar = new QHBoxLayout;
    showAllButton = new QPushButton(QStringLiteral("Alles zeigen"), body);
    showAllButton->setObjectName(QStringLiteral("AllesZeigen1"));
    showAllButton->setFocusPolicy(Qt::TabFocus);
    bar->addWidget(showAllButton);
    bar->addStretch();
    column->addLayout(bar);
    view = new TimelineView({parts.document, parts.currentStep, parts.music, parts.playPosition},
                            body);
    view->setObjectName(QStringLiteral("Timeline"));
    column->addWidget(view, 1);
    dock->setWidget(body);
    parts.window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->hide();

    showAction = dock->toggleViewAction();
    showAction->setText(QStringLiteral("&Zeitleiste"));
    showAction->setObjectName(QStringLiteral("Zeitleiste1"));
    parts.viewMenu.addAction(showAction);

    connect(showAllButton, &QPushButton::clicked, view, &TimelineView::showAll);
    connect(&parts.model, &StepTableModel::documentChanged, view, &TimelineView::showChange);
    connect(view, &TimelineView::stepsChosen, this,
            [this](int first, int last, int step) { selectSteps(first, last, step); });
    connect(view, &TimelineView::timesChosen, this,
            [this](int step, StepTime time) { setTimes(step, time); });
    QItemSelectionModel* selection = parts.grid.selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this] { markGridSelection(); });
    connect(selection, &QItemSelectionModel::currentChanged, this, [this] { markGridSelection(); });
    markGridSelection();
}

// As a click on a step's label: the whole steps selected, the current cell in its column moved
// to the step clicked; the current step follows the grid.
void TimelineFeature::selectSteps(int first, int last, int step) {
    StepGrid& grid = parts_.grid;
    const QAbstractItemModel& model = parts_.model;
    const int column = std::max(grid.currentIndex().column(), 0);
    const int lastColumn = model.columnCount() - 1;
    grid.selectBlockQuietly(model.index(StepTableModel::rowOfStep(step), column),
                            model.index(StepTableModel::rowOfStep(first), 0),
                            model.index(StepTableModel::rowOfStep(last), lastColumn));
    grid.keepRowInView(StepTableModel::rowOfStep(step));
}

void TimelineFeature::setTimes(int step, StepTime time) {
    parts_.run([this, step, time] { parts_.document.setTimes(step, {&time, 1}); });
}

void TimelineFeature::markGridSelection() {
    const QItemSelectionRange block = parts_.grid.selectedBlock();
    if (!block.isValid()) return;
    view->markSelected(StepTableModel::stepOfRow(block.top()),
                       StepTableModel::stepOfRow(block.bottom()));
}
