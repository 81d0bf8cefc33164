/*
 * Builds the timeline dock (a show-all button above the timeline view) and links it to the grid
 * and the document in both directions. It also keeps the dock's place in the program's settings.
 * The constructor restores the place from settings and hides the dock before connecting any dock
 * signals. From then on, the first showing applies the kept size, and hiding, moving, floating
 * changes and the window's close each store the place again. Steps picked in the view become a
 * grid block selection, and times set there go through parts.run as one document edit. Each grid
 * selection change is marked back in the view. area_ and sized_ carry state between restoring and
 * storing.
 */
#include "app/timeline_feature.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <utility>

#include "app/common/program_settings.h"
#include "app/grid/step_grid.h"
#include "app/grid/step_table_model.h"
#include "app/timeline/timeline_view.h"
#include "table/step_document.h"

namespace {

// The side is stored as the int of a Qt::DockWidgetArea. The extent is the dock's width on the
// left or right side and its height on the top or bottom.
constexpr char kAreaKey[] = "timeline/area";
constexpr char kFloatingKey[] = "timeline/floating";
constexpr char kGeometryKey[] = "timeline/geometry";
constexpr char kExtentKey[] = "timeline/extent";

// Left and right docks are sized across, by width: RightDockWidgetArea resizes Qt::Horizontal,
// while BottomDockWidgetArea resizes Qt::Vertical, by height.
[[nodiscard]] bool across(Qt::DockWidgetArea area) {
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

}  // namespace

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
    // The place is restored before the signals below are connected, so the dock moves and floating
    // changes made while restoring do not write the settings back.
    placeFirst();
    dock->hide();
    // Showing may apply the kept size, which happens only once. Hiding stores the place.
    connect(dock, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown) {
            takeKeptSize();
        } else {
            keepPlace();
        }
    });
    // The side is remembered here because keepPlace cannot ask the window while it closes.
    connect(dock, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        area_ = area;
        keepPlace();
    });
    parts.window.installEventFilter(this);
    connect(dock, &QDockWidget::topLevelChanged, this, [this] { keepPlace(); });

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
    // Marks the grid's selection as it already is, before any change arrives.
    markGridSelection();
}

// As a click on a step's label: the whole steps selected, the current cell in its column moved
// to the step clicked; the current step follows the grid.
void TimelineFeature::selectSteps(int first, int last, int step) {
    StepGrid& grid = parts_.grid;
    const QAbstractItemModel& model = parts_.model;
    // Without a current cell the column is -1, so it is clamped to the first column.
    const int column = std::max(grid.currentIndex().column(), 0);
    const int lastColumn = model.columnCount() - 1;
    // Selects whole rows from first to last across every column, with the current cell on the
    // clicked step's row.
    grid.selectBlockQuietly(model.index(StepTableModel::rowOfStep(step), column),
                            model.index(StepTableModel::rowOfStep(first), 0),
                            model.index(StepTableModel::rowOfStep(last), lastColumn));
    grid.keepRowInView(StepTableModel::rowOfStep(step));
}

void TimelineFeature::setTimes(int step, StepTime time) {
    // The time is captured by value and handed over as a span of one, so each set is one edit.
    parts_.run([this, step, time] { parts_.document.setTimes(step, {&time, 1}); });
}

void TimelineFeature::markGridSelection() {
    const QItemSelectionRange block = parts_.grid.selectedBlock();
    // With no selection, the view keeps the marks it has.
    if (!block.isValid()) return;
    view->markSelected(StepTableModel::stepOfRow(block.top()),
                       StepTableModel::stepOfRow(block.bottom()));
}

bool TimelineFeature::eventFilter(QObject* watched, QEvent* event) {
    // The close event is only watched, never consumed.
    if (watched == &parts_.window && event->type() == QEvent::Close) keepPlace();
    return QObject::eventFilter(watched, event);
}

void TimelineFeature::placeFirst() {
    const QSettings settings = programSettings();
    // Any stored value other than the four sides, 0 for example, falls back to the bottom.
    const auto area = static_cast<Qt::DockWidgetArea>(
        settings.value(QLatin1String(kAreaKey), int(Qt::BottomDockWidgetArea)).toInt());
    const bool known = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ||
                       area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    area_ = known ? area : Qt::BottomDockWidgetArea;
    parts_.window.addDockWidget(area_, dock);
    if (settings.value(QLatin1String(kFloatingKey), false).toBool()) {
        dock->setFloating(true);
        // The floating geometry is restored only when the dock is to float.
        dock->restoreGeometry(settings.value(QLatin1String(kGeometryKey)).toByteArray());
    }
}

// The size on its side of the window can be set only once the dock is shown there.
void TimelineFeature::takeKeptSize() {
    // std::exchange sets sized_ on the first showing and returns the old value, so only that
    // showing gets here. A dock floating at its first showing also uses up the flag.
    if (std::exchange(sized_, true) || dock->isFloating()) return;
    const int extent = programSettings().value(QLatin1String(kExtentKey), 0).toInt();
    // A missing or zero extent means no size was ever kept.
    if (extent <= 0) return;
    const Qt::DockWidgetArea area = parts_.window.dockWidgetArea(dock);
    parts_.window.resizeDocks({dock}, {extent}, across(area) ? Qt::Horizontal : Qt::Vertical);
}

void TimelineFeature::keepPlace() {
    QSettings settings = programSettings();
    settings.setValue(QLatin1String(kFloatingKey), dock->isFloating());
    if (dock->isFloating()) {
        settings.setValue(QLatin1String(kGeometryKey), dock->saveGeometry());
        return;
    }
    // The side is the one the dock last went to: this may run while the window goes, when the
    // window can no longer be asked.
    const Qt::DockWidgetArea area = area_;
    // NoDockWidgetArea means no side was ever known, so no side or size is written.
    if (area == Qt::NoDockWidgetArea) return;
    settings.setValue(QLatin1String(kAreaKey), int(area));
    // A dock never shown has no size of the user's.
    if (sized_)
        settings.setValue(QLatin1String(kExtentKey), across(area) ? dock->width() : dock->height());
}
