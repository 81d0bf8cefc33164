/*
 * Holds the preview as a dock of the main window and keeps the window's size and the dock's place
 * in step with it. The constructor docks it closed; the first open() calls placeFirst(), which
 * restores a kept place from the program settings or picks a side with previewSide(). Each showing
 * while docked calls growWindow(), which records the frame before and after in beforeGrowing_ and
 * grown_, and shrinkWindow() gives that back when the dock closes or floats. keepPlace() runs on
 * close and on destruction, saving the window state only once the user has moved the dock.
 */
#include "app/preview/preview_dock.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <algorithm>
#include <cstdlib>

#include "app/common/program_settings.h"
#include "app/preview/preview_placement.h"
#include "app/preview/preview_window.h"

namespace {

// The window's saveState() bytes live under this key; the version makes restoreState() refuse a
// state saved under another version number.
constexpr char kStateKey[] = "preview/dockState";
constexpr int kStateVersion = 1;
// Pixel sizes for a first opening placed by the code itself; kWidth is also the room previewSide()
// asks for beside the window.
constexpr int kWidth = 560;
constexpr int kBottomHeight = 230;
// A splitter dragged by less than this is no place of the user's.
constexpr int kPlaceTolerance = 16;

}  // namespace

PreviewDock::PreviewDock(PreviewWindow& preview, QMainWindow& window, QAction& entry)
    : QDockWidget(&window), preview_(preview), window_(window), entry_(entry) {
    setObjectName(QStringLiteral("PreviewDock"));
    setWindowTitle(preview.windowTitle());
    setWidget(&preview);
    // Goes through close(), so Escape and Ctrl+W in the preview run closeEvent() as the close
    // button does.
    connect(&preview, &PreviewWindow::closeRequested, this, [this] { close(); });
    hide();
    window_.addDockWidget(Qt::RightDockWidgetArea, this);
    // Dragged out, the preview gives the window its room back; docked again, it takes it.
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        // A hidden dock holds no room in the window, so there is nothing to give back or take.
        if (!isVisible()) return;
        if (floating) {
            shrinkWindow();
            return;
        }
        // Taken before the layout settles, so growWindow() can subtract what the window already
        // grew by itself.
        const QSize before = window_.size();
        window_.layout()->activate();
        growWindow(before);
    });
}

PreviewDock::~PreviewDock() {
    // Quitting with the preview open keeps its place as closing would.
    if (isVisible()) keepPlace();
}

void PreviewDock::placeFirst() {
    // A kept place counts only when it restores and leaves this dock in one of the window's dock
    // areas.
    const QByteArray kept = programSettings().value(QLatin1String(kStateKey)).toByteArray();
    if (!kept.isEmpty() && window_.restoreState(kept, kStateVersion) &&
        window_.dockWidgetArea(this) != Qt::NoDockWidgetArea) {
        // The kept place was the user's, so keepPlace() saves again even when it is left unmoved.
        placedByUser_ = true;
        // Shown by open(), which makes room for it.
        hide();
        return;
    }
    const QScreen* screen = window_.screen();
    const PreviewSide side =
        screen ? previewSide(screen->availableGeometry(), window_.frameGeometry(), kWidth)
               : PreviewSide::Right;
    // Remembered so that keepPlace() can tell whether the user moved the dock to another area.
    placedArea_ = side == PreviewSide::Right ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea;
    window_.addDockWidget(placedArea_, this);
}

void PreviewDock::open() {
    // Read before placed_ is set: placeFirst() and the first sizing run once for the dock's life.
    const bool first = !placed_;
    if (first) placeFirst();
    placed_ = true;
    const QSize before = window_.size();
    if (isHidden()) {
        show();
        // Only a first opening placed by the code gets the default size; later openings keep the
        // size it had.
        if (first && !placedByUser_) {
            window_.resizeDocks({this}, {across() ? kWidth : kBottomHeight},
                                across() ? Qt::Horizontal : Qt::Vertical);
        }
        window_.layout()->activate();
        growWindow(before);
        // Measured after the layout has settled, as the baseline for kPlaceTolerance.
        if (first) placedExtent_ = extent();
    }
    entry_.setChecked(true);
    raise();
    if (isFloating()) activateWindow();
    preview_.takeKeyboard();
}

bool PreviewDock::across() const {
    // dockWidgetArea() takes a non-const pointer.
    const Qt::DockWidgetArea area = window_.dockWidgetArea(const_cast<PreviewDock*>(this));
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

int PreviewDock::extent() const { return across() ? width() : height(); }

// The window grows by what the dock takes from the grid, less what it grew by itself to hold the
// dock's least size.
void PreviewDock::growWindow(QSize before) {
    // Cleared first, so any early return leaves shrinkWindow() nothing to give back.
    grown_ = {};
    if (isFloating() || window_.isMaximized() || window_.isFullScreen()) return;
    const QScreen* screen = window_.screen();
    if (!screen) return;
    const int separator =
        window_.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &window_);
    const QSize already = window_.size() - before;
    // With the dock 560 wide, a 6-pixel separator and a window already 100 wider than before, the
    // window grows by 466; it does not grow when it already grew by all of that.
    const int wanted = extent() + separator - (across() ? already.width() : already.height());
    if (wanted <= 0) return;
    const QRect frame = window_.frameGeometry();
    const QRect grown = grownWindow(screen->availableGeometry(), frame,
                                    across() ? PreviewSide::Right : PreviewSide::Bottom, wanted);
    // The screen had no room in that direction.
    if (grown == frame) return;
    // resize() takes the inner size while grownWindow() works with frames: a frame of 1010×740
    // around 1000×710 gives 10×30.
    const QSize decoration = frame.size() - window_.size();
    beforeGrowing_ = frame;
    window_.resize(grown.size() - decoration);
    window_.move(grown.topLeft());
    grown_ = grown;
}

// Only a window the user has not resized since goes back to its size.
void PreviewDock::shrinkWindow() {
    if (grown_.isNull()) return;
    const QRect now = window_.frameGeometry();
    // Only a size equal to the grown one shows the user did not resize since; the position goes
    // back only when it too is unchanged.
    if (now.size() == grown_.size() && !window_.isMaximized()) {
        const QSize decoration = now.size() - window_.size();
        window_.resize(beforeGrowing_.size() - decoration);
        if (now.topLeft() == grown_.topLeft()) window_.move(beforeGrowing_.topLeft());
    }
    // Cleared either way, so a later close never shrinks on old numbers.
    grown_ = {};
}

void PreviewDock::keepPlace() {
    // Placed 560 wide and now 570, the dock has not moved; at 600 it has.
    const bool moved = isFloating() || window_.dockWidgetArea(this) != placedArea_ ||
                       std::abs(extent() - placedExtent_) > kPlaceTolerance;
    QSettings settings = programSettings();
    if (placedByUser_ || moved) {
        settings.setValue(QLatin1String(kStateKey), window_.saveState(kStateVersion));
        placedByUser_ = true;
    } else {
        // Nothing kept lets the next opening, also after a new start, pick its side afresh.
        settings.remove(QLatin1String(kStateKey));
    }
}

void PreviewDock::closeEvent(QCloseEvent* event) {
    // Kept while the dock still shows its place and size, before the base class handles the close.
    keepPlace();
    preview_.stopPlaying();
    QDockWidget::closeEvent(event);
    // A refused close leaves the entry ticked and the window at its size.
    if (!event->isAccepted()) return;
    entry_.setChecked(false);
    shrinkWindow();
    // The signal fires only when the focused widget was inside the dock.
    if (isAncestorOf(QApplication::focusWidget())) emit closedWithKeyboard();
}
