/*
 * A scroll area whose viewport shows, top to bottom, a time ruler, a strip of step blocks, one
 * band per lane and, with music, a waveform band, beside a label column kLabelWidth wide. Changes
 * arrive through showChange: lanes_ keeps each step's lane light and scale_ keeps times and zoom.
 * While the widget is hidden a change only sets stale_, caught up on the next show or paint.
 * Painting maps each pixel column to a step and a fade, then fills band images column by column.
 * Edits leave as stepsChosen and timesChosen signals.
 */
#include "app/timeline/timeline_view.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/common/current_step.h"
#include "app/common/music_state.h"
#include "app/common/play_position.h"
#include "app/timeline/timeline_accessible.h"
#include "table/step_document.h"
#include "table/step_limits.h"
#include "table/value_rules.h"

namespace {

constexpr QRgb kLaneBackground = 0xfffbfbfb;
constexpr QRgb kOtherLaneBackground = 0xfff1f2f4;
constexpr QRgb kLaneSeparator = 0xffdcdde0;
constexpr QRgb kStepBlock = 0xff8d9bb8;
constexpr QRgb kSelectedBlock = 0xffa9c8ef;
constexpr QRgb kCurrentBlock = 0xff3f74c4;
// The least distance between ruler marks in pixels, also the width given to each mark's text.
constexpr int kRulerGap = 70;
constexpr int kNumberWidth = 22;
// Boundaries are drawn only while the visible steps average at least this many pixels each.
constexpr int kBoundaryGap = 6;
constexpr int kScrollWheelPixels = 60;
// One wheel notch in angleDelta units, eighths of a degree.
constexpr int kWheelUnit = 120;

// Tenths as the step texts write them: 15 gives 1,5 s.
[[nodiscard]] QString seconds(int tenths) {
    return QStringLiteral("%1,%2 s").arg(tenths / 10).arg(tenths % 10);
}

// A linear blend in 256ths: between(200, 0, 64) is 200 - 200 * 64 / 256 = 150.
[[nodiscard]] int between(int a, int b, int fade) { return a + (b - a) * fade / 256; }

}  // namespace

TimelineView::TimelineView(TimelineSource source, QWidget* parent)
    : QAbstractScrollArea(parent), source_(source) {
    // The factory must be in place before Qt first asks for this widget's interface.
    installTimelineAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Zeitleiste"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    // Qt does not clear the viewport before painting, so paintEvent must cover every pixel it is
    // asked to update.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(lanesTop() + 4 * kLaneHeight + kMusicHeight);
    connect(&source_.currentStep, &CurrentStep::changed, this, [this] { currentStepChanged(); });
    // A change of music can add or remove the music band, which moves lanesBottom and so changes
    // the vertical scroll range.
    const auto redraw = [this] {
        syncScrollBars();
        viewport()->update();
    };
    connect(&source_.music, &MusicState::musicChanged, this, redraw);
    connect(&source_.music, &MusicState::peaksChanged, this, redraw);
    connect(&source_.music, &MusicState::beatsChanged, this, redraw);
    connect(&source_.playPosition, &PlayPosition::moved, this,
            [this](double at) { playMoved(at); });
    // -1 removes the play line.
    connect(&source_.playPosition, &PlayPosition::stopped, this, [this] { playMoved(-1); });
}

TimelineView::~TimelineView() = default;

void TimelineView::showChange(const TableChange& change) {
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    const bool sameShape =
        change.shape == TableChange::Shape::Kept && !change.setup && change.before == change.after;
    // Anything beyond cell values, or changes missed while hidden, needs the lanes and times built
    // anew.
    if (!sameShape || stale_) {
        rebuild();
        return;
    }
    if (!change.cellsChanged()) return;
    // A changed hold or dim moves every later step, so the times are reread and the whole viewport
    // is repainted, not only these rows.
    if (change.columns.first <= kDimCol) {
        readTimes();
        viewport()->update();
        tellStepsRetimed(this, change.rows.first, change.rows.last);
    }
    if (change.columns.last >= kFirstChannelCol) {
        lanes_.update(source_.document, change.rows);
        // The step after the last changed one fades from it; step 1 from the last step.
        updateSteps(change.rows.first, change.rows.last + 1);
        if (change.rows.last == scale_.steps()) updateSteps(1, 1);
    }
}

void TimelineView::rebuild() {
    stale_ = false;
    lanes_.rebuild(source_.document);
    readTimes();
    // The marked range is cut to the new step count.
    selectedFirst_ = std::min(selectedFirst_, scale_.steps());
    selectedLast_ = std::min(selectedLast_, scale_.steps());
    viewport()->update();
}

void TimelineView::readTimes() {
    const StepTable& table = source_.document.table();
    std::vector<StepTime> times;
    times.reserve(std::size_t(source_.document.steps()));
    for (int step = 1; step <= source_.document.steps(); ++step) {
        times.push_back(
            {timeValue(table.readCell(kHoldCol, step)), timeValue(table.readCell(kDimCol, step))});
    }
    takeTimes(std::move(times));
}

void TimelineView::takeTimes(std::vector<StepTime> times) {
    scale_.setTimes(std::move(times));
    syncScrollBars();
}

void TimelineView::syncScrollBars() {
    // setValue below makes Qt call scrollContentsBy; syncing_ keeps that call from copying the
    // rounded bar value back into the scale.
    syncing_ = true;
    // The time area is the viewport less the label column, and at least 1 pixel wide.
    scale_.setWidth(std::max(1, viewport()->width() - kLabelWidth));
    QScrollBar* across = horizontalScrollBar();
    across->setRange(0, static_cast<int>(std::ceil(scale_.scrollRange())));
    across->setPageStep(std::max(1, viewport()->width() - kLabelWidth));
    across->setSingleStep(20);
    across->setValue(static_cast<int>(std::lround(scale_.scrolled())));
    QScrollBar* down = verticalScrollBar();
    const int lanesHeight = lanes_.laneCount() * kLaneHeight;
    const int shown = std::max(0, lanesBottom() - lanesTop());
    // The lanes can scroll by however much their full height exceeds the rows between the strip
    // and the music band.
    down->setRange(0, std::max(0, lanesHeight - shown));
    down->setPageStep(std::max(1, shown));
    down->setSingleStep(kLaneHeight);
    syncing_ = false;
}

void TimelineView::markSelected(int first, int last) {
    if (first == selectedFirst_ && last == selectedLast_) return;
    // Only the steps that were marked and those that are.
    updateSteps(selectedFirst_, selectedLast_);
    selectedFirst_ = first;
    selectedLast_ = last;
    updateSteps(selectedFirst_, selectedLast_);
}

void TimelineView::showAll() {
    scale_.fitAll();
    syncScrollBars();
    viewport()->update();
}

int TimelineView::paddedWidth() const noexcept {
    const auto width = static_cast<int>(columns_.size());
    // Rounded up to whole blocks of kBlock columns: with a kBlock of 8, 13 columns give 16.
    return (width + int(kBlock) - 1) / int(kBlock) * int(kBlock);
}

int TimelineView::currentStep() const { return source_.currentStep.step(); }

int TimelineView::lanesBottom() const { return viewport()->height() - musicHeight(); }

int TimelineView::musicHeight() const { return source_.music.hasMusic() ? kMusicHeight : 0; }

int TimelineView::viewportX(double x) const noexcept {
    return kLabelWidth + static_cast<int>(std::floor(x));
}

QRect TimelineView::blockRect(int step) const {
    // Covers only the strip's rows and is at least one pixel wide, so a block of no time can still
    // be hit.
    if (step < 1 || step > scale_.steps()) return {};
    const int left = viewportX(scale_.blockLeft(step));
    const int right = viewportX(scale_.blockRight(step));
    return {left, kRulerHeight, std::max(1, right - left), kStripHeight};
}

int TimelineView::laneTop(int lane) const {
    return lanesTop() + lane * kLaneHeight - verticalScrollBar()->value();
}

QString TimelineView::stepName(int step) const {
    const StepTime& time = scale_.time(step);
    return QStringLiteral("Schritt %1, %2").arg(step).arg(seconds(time.hold + time.dim));
}

QString TimelineView::stepDescription(int step) const {
    const StepTime& time = scale_.time(step);
    return QStringLiteral("Haltezeit %1, Dimmzeit %2").arg(seconds(time.hold), seconds(time.dim));
}

void TimelineView::updateSteps(int first, int last) {
    // The range is clamped to real steps. The area reaches a pixel left of the first block and two
    // right of the last, covers the strip and the lanes, and stays out of the label column.
    first = std::max(first, 1);
    last = std::min(last, scale_.steps());
    if (first > last) return;
    const int left = viewportX(scale_.blockLeft(first)) - 1;
    const int right = viewportX(scale_.blockRight(last)) + 2;
    const QRect area(QPoint(std::max(left, kLabelWidth), kRulerHeight),
                     QPoint(right, lanesBottom()));
    viewport()->update(area.intersected(viewport()->rect()));
}

void TimelineView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Read before syncScrollBars changes the width. A view that showed everything is fitted again,
    // so narrowing it keeps the whole animation in sight instead of leaving the zoom where it was.
    const bool fitted = scale_.pixelsPerSecond() <= scale_.fewestPixelsPerSecond();
    syncScrollBars();
    if (fitted) showAll();
}

void TimelineView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    if (stale_) {
        rebuild();
        showAll();
    }
}

void TimelineView::scrollContentsBy(int, int) {
    // Qt calls this whenever either bar moves; only a move not made by syncScrollBars is copied
    // into the scale.
    if (!syncing_) scale_.scrollTo(horizontalScrollBar()->value());
    viewport()->update();
}

bool TimelineView::viewportEvent(QEvent* event) {
    // The resize cursor stays while a drag goes on outside the viewport.
    if (event->type() == QEvent::Leave && !drag_) viewport()->unsetCursor();
    return QAbstractScrollArea::viewportEvent(event);
}

void TimelineView::zoomAround(double factor, double anchor) {
    scale_.zoomBy(factor, anchor);
    syncScrollBars();
    viewport()->update();
}

// The played position while the music plays, else the pointer over the time area, else the
// middle of the current step.
double TimelineView::keyZoomAnchor() const {
    if (source_.playPosition.playing()) return scale_.x(source_.playPosition.seconds());
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(pointer) && pointer.x() >= kLabelWidth)
        return timeX(pointer.x());
    const int step = currentStep();
    if (step >= 1 && step <= scale_.steps())
        return (scale_.blockLeft(step) + scale_.blockRight(step)) / 2;
    return scale_.width() / 2;
}

void TimelineView::chooseStep(int step, bool extend) {
    // Without extend the anchor moves to the step; with it the range spans anchor to step. With
    // anchor 3, a shift-click on 7 emits (3, 7, 7), and a later shift-click on 1 emits (1, 3, 1).
    step = std::clamp(step, 1, scale_.steps());
    if (!extend) anchor_ = step;
    emit stepsChosen(std::min(anchor_, step), std::max(anchor_, step), step);
}

void TimelineView::changeCurrentTimes(int holdBy, int dimBy) {
    const int step = currentStep();
    if (step < 1 || step > scale_.steps()) return;
    StepTime time = scale_.time(step);
    time.hold = std::clamp(time.hold + holdBy, 0, static_cast<int>(kMaxTime));
    time.dim = std::clamp(time.dim + dimBy, 0, static_cast<int>(kMaxTime));
    // Times already at 0 or kMaxTime stay where they are, and an unchanged time emits nothing.
    if (time != scale_.time(step)) emit timesChosen(step, time);
}

std::span<const double> TimelineView::snapBeats(Qt::KeyboardModifiers modifiers) const {
    // Shift turns snapping to beats off.
    if (modifiers & Qt::ShiftModifier) return {};
    return source_.music.beats();
}

void TimelineView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    // Only a left press in the time area, between the ruler and the music band, belongs to the
    // timeline; any other press goes to the base class.
    if (event->button() != Qt::LeftButton || at.x() < kLabelWidth || at.y() < kRulerHeight ||
        at.y() >= lanesBottom())
        return QAbstractScrollArea::mousePressEvent(event);
    const double x = timeX(at.x());
    const TimelineScale::Grab grab = scale_.grabAt(x);
    // An edge within reach takes precedence over the block under it. The drag remembers the time
    // before and the time now.
    if (grab.grip != TimelineScale::Grip::None) {
        const StepTime time = scale_.time(grab.step);
        drag_ = Drag{grab, time, time};
        return;
    }
    if (const int step = scale_.stepAt(x); step > 0)
        chooseStep(step, event->modifiers() & Qt::ShiftModifier);
}

void TimelineView::mouseMoveEvent(QMouseEvent* event) {
    // While dragging, moves change the time; otherwise they only set the cursor.
    if (drag_) return dragTo(timeX(event->position().x()), event->modifiers());
    updateCursor(event->position().toPoint());
}

void TimelineView::mouseReleaseEvent(QMouseEvent* event) {
    if (drag_ && event->button() == Qt::LeftButton) {
        dragTo(timeX(event->position().x()), event->modifiers());
        // An edge pressed and let go where it was is a click on its step.
        const bool moved = drag_->now != drag_->before;
        const int step = drag_->grab.step;
        // Emits the new time if it moved, then reads the document's times back.
        endDrag(true);
        if (!moved) chooseStep(step, event->modifiers() & Qt::ShiftModifier);
        updateCursor(event->position().toPoint());
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// The dragged time goes into the scale alone, as a copy of every step's time with this one
// replaced; the document hears of it only when endDrag emits timesChosen.
void TimelineView::dragTo(double x, Qt::KeyboardModifiers modifiers) {
    const int step = drag_->grab.step;
    StepTime time = drag_->now;
    if (drag_->grab.grip == TimelineScale::Grip::Hold) {
        time.hold = scale_.holdAt(step, x, snapBeats(modifiers));
    } else {
        time.dim = scale_.dimAt(step, x, snapBeats(modifiers));
    }
    if (time == drag_->now) return;
    drag_->now = time;
    std::vector<StepTime> times;
    times.reserve(std::size_t(scale_.steps()));
    for (int s = 1; s <= scale_.steps(); ++s) times.push_back(s == step ? time : scale_.time(s));
    // The zoom stays while dragging: a drag must not move what the pointer holds.
    const double pixelsPerSecond = scale_.pixelsPerSecond();
    const double left = scale_.scrolled();
    takeTimes(std::move(times));
    // setTimes may clamp the zoom and the scroll for the new total. The old zoom, anchored at 0,
    // and the old scroll are set back, each still kept within the limits.
    scale_.setPixelsPerSecond(pixelsPerSecond, 0);
    scale_.scrollTo(left);
    syncScrollBars();
    viewport()->update();
}

void TimelineView::endDrag(bool keep) {
    const Drag drag = *drag_;
    // drag_ is empty before the signal goes out, so whatever the signal leads to sees no drag.
    // keep false, from Escape or lost focus, only puts back the document's times.
    drag_.reset();
    if (keep && drag.now != drag.before) {
        emit timesChosen(drag.grab.step, drag.now);
    }
    // What the document holds now, whether it took the drag or not.
    readTimes();
    viewport()->update();
}

void TimelineView::updateCursor(QPoint at) {
    // The resize cursor shows wherever a press would grab an edge.
    const bool onEdge = at.x() >= kLabelWidth && at.y() >= kRulerHeight && at.y() < lanesBottom() &&
                        scale_.grabAt(timeX(at.x())).grip != TimelineScale::Grip::None;
    if (onEdge) {
        viewport()->setCursor(Qt::SizeHorCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void TimelineView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const double x = timeX(event->position().x());
    if (event->modifiers() & Qt::ControlModifier) {
        // Each notch multiplies the zoom by kWheelZoom, or divides by it when turned back, keeping
        // the time under the pointer in place.
        if (delta.y() != 0) zoomAround(std::pow(kWheelZoom, delta.y() / double(kWheelUnit)), x);
    } else if (event->modifiers() & Qt::ShiftModifier) {
        QScrollBar* down = verticalScrollBar();
        // Three lanes a notch.
        down->setValue(down->value() - delta.y() * kLaneHeight * 3 / kWheelUnit);
    } else {
        // A horizontal wheel scrolls by its own delta and a vertical one scrolls across; each
        // notch moves 60 pixels, and a notch up or left moves towards the start.
        const int by = delta.x() != 0 ? delta.x() : delta.y();
        scale_.scrollBy(-by * kScrollWheelPixels / double(kWheelUnit));
        syncScrollBars();
        viewport()->update();
    }
    event->accept();
}

// The window's shortcuts on the same keys (Alt+Shift+Left and Right shift the channels) give way
// to the timeline's own while it has the keyboard.
bool TimelineView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers =
            key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
        const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
        // These are the combinations keyPressEvent answers; accepting the override sends the key
        // there instead of to the window's shortcut.
        if (arrow && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier ||
                      modifiers == (Qt::ShiftModifier | Qt::AltModifier))) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TimelineView::keyPressEvent(QKeyEvent* event) {
    // Only Shift, Alt and Ctrl count, so keypad or other modifier bits do not spoil a match.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    const int key = event->key();
    const int direction = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
    // Escape cancels a drag and puts the document's times back.
    if (drag_ && key == Qt::Key_Escape) {
        endDrag(false);
    } else if (direction != 0 && modifiers == Qt::NoModifier) {
        chooseStep(currentStep() + direction, false);
    } else if (direction != 0 && modifiers == Qt::ShiftModifier) {
        changeCurrentTimes(direction, 0);
    } else if (direction != 0 && modifiers == (Qt::ShiftModifier | Qt::AltModifier)) {
        changeCurrentTimes(0, direction);
    } else if (key == Qt::Key_Home && modifiers == Qt::NoModifier) {
        chooseStep(1, false);
    } else if (key == Qt::Key_End && modifiers == Qt::NoModifier) {
        chooseStep(scale_.steps(), false);
    } else if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
        zoomAround(kKeyZoom, keyZoomAnchor());
    } else if (key == Qt::Key_Minus) {
        zoomAround(1 / kKeyZoom, keyZoomAnchor());
    } else {
        return QAbstractScrollArea::keyPressEvent(event);
    }
    event->accept();
}

void TimelineView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Repaints for the dashed focus frame around the current block.
    viewport()->update();
}

void TimelineView::focusOutEvent(QFocusEvent* event) {
    // Losing focus cancels a drag as Escape does.
    if (drag_) endDrag(false);
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TimelineView::currentStepChanged() {
    const int step = currentStep();
    if (isVisible() && !stale_) {
        const double pixels = scale_.scrolled();
        scale_.keepInView(step);
        // If keeping the current step in view scrolled, everything is repainted; otherwise only
        // the old and the new current blocks are.
        if (scale_.scrolled() != pixels) {
            syncScrollBars();
            viewport()->update();
        } else {
            updateSteps(shownCurrent_, shownCurrent_);
            updateSteps(step, step);
        }
    }
    // shownCurrent_ is the step last painted as current, whose block needs repainting when the
    // current step changes. Accessibility hears of the change even while the view is hidden.
    shownCurrent_ = step;
    tellCurrentStep(this, step);
}

void TimelineView::playMoved(double seconds) {
    // A three-pixel column around the line. The old position is repainted without the line and the
    // new one with it; -1 means no line.
    const auto lineArea = [this](double x) {
        return QRect(viewportX(x) - 1, 0, 3, viewport()->height());
    };
    if (playedX_ >= 0) viewport()->update(lineArea(playedX_));
    playedX_ = seconds >= 0 ? scale_.x(seconds) : -1;
    if (playedX_ >= 0) viewport()->update(lineArea(playedX_));
}

void TimelineView::paintEvent(QPaintEvent* event) {
    // A change made while hidden is caught up before painting.
    if (stale_) rebuild();
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.setClipRect(area);
    const int from = std::max(area.left(), kLabelWidth);
    const int to = area.right() + 1;
    // Columns are filled only for the part of the time area being updated, in time-area x.
    fillColumns(from - kLabelWidth, to - kLabelWidth);
    painted_ = {from, to - 1};
    paintLanes(painter, area);
    paintStrip(painter, area);
    paintBoundaries(painter);
    paintRuler(painter);
    paintMusic(painter);
    // Labels paint last, so the left column lies over anything drawn into it before.
    paintLaneLabels(painter, area);
    if (source_.playPosition.playing()) {
        const int x = viewportX(scale_.x(source_.playPosition.seconds()));
        // The play line is kept out of the label column.
        painter.setClipRect(QRect(kLabelWidth, 0, viewport()->width(), viewport()->height()) &
                            area);
        painter.setPen(QPen(QColor(200, 30, 30), 2));
        painter.drawLine(x, 0, x, viewport()->height());
    }
}

// Which step and how far into its fade each column of the time area shows; a step of no time
// lies over the start of the next.
void TimelineView::fillColumns(int from, int to) {
    // One column per pixel of [from, to), with step 0 meaning none.
    columns_.assign(std::size_t(std::max(0, to - from)), Column{});
    if (columns_.empty() || scale_.steps() == 0) return;
    const auto [first, last] = scale_.stepsWithin(from, to);
    int step = first;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // Each column is sampled at its pixel's centre and the step only moves forward. Steps of
        // no time end where they start, so they are passed over here and painted by the loop
        // below.
        const double tenths = scale_.secondsAt(from + double(i) + 0.5) * 10;
        while (step < last && scale_.endTenths(step) <= tenths) ++step;
        if (step > last || tenths < scale_.startTenths(step) || tenths >= scale_.endTenths(step))
            continue;
        const double into = tenths - scale_.startTenths(step);
        const int dim = scale_.time(step).dim;
        // fade counts from 0 to kFull across the dim and stays kFull through the hold. 2.5 tenths
        // into a dim of 10 give kFull / 4, and a dim of 0 never divides.
        const int fade = into < dim ? static_cast<int>(into * kFull / dim) : kFull;
        columns_[i] = {step, fade};
    }
    for (int s = first; s <= last; ++s) {
        if (scale_.startTenths(s) != scale_.endTenths(s)) continue;
        const int left = std::max(from, static_cast<int>(std::floor(scale_.blockLeft(s))));
        const int right = std::min(to, static_cast<int>(std::ceil(scale_.blockRight(s))));
        // A step of no time takes the columns of its minimum-width block at full, over the step
        // whose start it covers.
        for (int x = left; x < right; ++x) columns_[std::size_t(x - from)] = {s, kFull};
    }
}

// Rows of a band, bottom up: a column of height h shows its colour in its lowest h rows. The
// background goes in row by row as a copy, the colours column by column over it.
void TimelineView::fillBand(QImage& image, int top, int rows, const QRgb* colour,
                            const std::int32_t* height, QRgb background) {
    const auto width = std::size_t(paddedWidth());
    // The cached background row is remade only when the width or the colour changes.
    if (backgroundRow_.size() != width || backgroundRow_.front() != background)
        backgroundRow_.assign(width, background);
    // The image is at least paddedWidth wide, as bandImage is asked for, so the padding columns
    // are copied too.
    for (int row = 0; row < rows; ++row)
        std::memcpy(image.scanLine(top + row), backgroundRow_.data(), width * sizeof(QRgb));
    const auto stride = std::size_t(image.bytesPerLine()) / sizeof(QRgb);
    QRgb* bottom = reinterpret_cast<QRgb*>(image.scanLine(top + rows - 1));
    for (std::size_t i = 0; i < width; ++i) {
        QRgb* pixel = bottom + i;
        // Heights run upwards from the band's bottom row, one scan line (stride in pixels) per
        // row.
        for (std::int32_t h = height[i]; h > 0; --h, pixel -= stride) *pixel = colour[i];
    }
}

// The image only grows, each side to the larger of old and needed, so it is reused across paints.
QImage& TimelineView::bandImage(QSize size) {
    if (bandImage_.width() < size.width() || bandImage_.height() < size.height())
        bandImage_ = QImage(size.expandedTo(bandImage_.size()), QImage::Format_RGB32);
    return bandImage_;
}

void TimelineView::paintLanes(QPainter& painter, const QRect& area) {
    const int top = std::max(area.top(), lanesTop());
    const int bottom = std::min(area.bottom() + 1, lanesBottom());
    const int from = std::max(area.left(), kLabelWidth);
    const int width = static_cast<int>(columns_.size());
    if (top >= bottom || width == 0) return;
    if (lanes_.laneCount() == 0) {
        painter.fillRect(QRect(QPoint(from, top), QPoint(area.right(), bottom - 1)),
                         QColor(kLaneBackground));
        return;
    }
    const int scrolledTop = verticalScrollBar()->value();
    // The lanes under the update area's first and last rows, counted with the vertical scroll; the
    // band image holds just these lanes.
    const int firstLane = std::max(0, (top - lanesTop() + scrolledTop) / kLaneHeight);
    const int lastLane =
        std::min(lanes_.laneCount() - 1, (bottom - 1 - lanesTop() + scrolledTop) / kLaneHeight);
    const QSize size(width, std::max(0, lastLane - firstLane + 1) * kLaneHeight);
    QImage& image = bandImage(QSize(paddedWidth(), size.height()));
    // Zeroed to the padded width, so columns past the area draw nothing.
    colours_.assign(std::size_t(paddedWidth()), 0);
    heights_.assign(std::size_t(paddedWidth()), 0);
    const int steps = scale_.steps();
    constexpr int kBand = kLaneHeight - 1;
    for (int lane = firstLane; lane <= lastLane; ++lane) {
        const LaneLight* lights = lanes_.laneLights(lane);
        for (int i = 0; i < width; ++i) {
            const Column column = columns_[std::size_t(i)];
            if (column.step == 0) {
                heights_[std::size_t(i)] = 0;
                continue;
            }
            const LaneLight own = lights[column.step - 1];
            // The light before step 1 is the last step's.
            const LaneLight previous = lights[column.step == 1 ? steps - 1 : column.step - 2];
            const int fade = column.fade;
            const int level = fade == kFull ? own.level : between(previous.level, own.level, fade);
            // The colour is the step's own once faded in or when coming from darkness, and the
            // previous one when fading to darkness, so only the height moves; otherwise it is a
            // blend. From level 200 to 0 at fade 64, the level is between(200, 0, 64) = 150.
            if (fade == kFull || previous.level == 0) {
                colours_[std::size_t(i)] = qRgb(own.red, own.green, own.blue);
            } else if (own.level == 0) {
                colours_[std::size_t(i)] = qRgb(previous.red, previous.green, previous.blue);
            } else {
                colours_[std::size_t(i)] = qRgb(between(previous.red, own.red, fade),
                                                between(previous.green, own.green, fade),
                                                between(previous.blue, own.blue, fade));
            }
            // Rounded up, so any light at all shows at least one row, and 255 fills kBand rows.
            heights_[std::size_t(i)] = level == 0 ? 0 : (level * kBand + 254) / 255;
        }
        const int y = (lane - firstLane) * kLaneHeight;
        fillBand(image, y, kBand, colours_.data(), heights_.data(),
                 lane % 2 == 0 ? kLaneBackground : kOtherLaneBackground);
        auto* separator = reinterpret_cast<QRgb*>(image.scanLine(y + kBand));
        // Each lane's last row is its separator.
        std::fill(separator, separator + width, kLaneSeparator);
    }
    painter.save();
    painter.setClipRect(QRect(QPoint(from, top), QPoint(area.right(), bottom - 1)));
    // The first lane may start above the update area, where the clip cuts it off; rows below the
    // last lane get the plain background.
    painter.drawImage(QPoint(from, laneTop(firstLane)), image, QRect(QPoint(0, 0), size));
    const int below = laneTop(lastLane + 1);
    if (below < bottom)
        painter.fillRect(QRect(QPoint(from, below), QPoint(area.right(), bottom - 1)),
                         QColor(kLaneBackground));
    painter.restore();
}

// Step boundaries over the strip and the lanes, where the steps are far enough apart to show.
void TimelineView::paintBoundaries(QPainter& painter) {
    const auto [from, to] = scale_.stepsWithin(0, scale_.width());
    // Example: 150 steps over 600 pixels average 4 pixels each, below kBoundaryGap, so no
    // boundaries are drawn.
    if (to < from || scale_.width() / double(to - from + 1) < kBoundaryGap) return;
    painter.save();
    painter.setClipRect(QRect(QPoint(kLabelWidth, kRulerHeight),
                              QPoint(viewport()->width() - 1, lanesBottom() - 1)),
                        Qt::IntersectClip);
    std::vector<QLine> lines;
    lines.reserve(std::size_t(to - from + 1));
    for (int step = from; step <= to; ++step) {
        const int x = viewportX(scale_.blockLeft(step));
        lines.emplace_back(x, kRulerHeight + 2, x, lanesBottom());
    }
    painter.setPen(QColor(0, 0, 0, 50));
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    painter.setPen(palette().color(QPalette::Text));
    for (int step = from; step <= to; ++step) {
        const QRect block = blockRect(step);
        // Numbers go only in blocks wide enough to hold them.
        if (block.width() < kNumberWidth) continue;
        painter.drawText(block.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignTop,
                         QString::number(step));
    }
    painter.restore();
}

// Each step's block: the dim a slope up to the hold, the selected steps lighter, the current
// step darker.
void TimelineView::paintStrip(QPainter& painter, const QRect& area) {
    const int from = std::max(area.left(), kLabelWidth);
    const int width = static_cast<int>(columns_.size());
    // Nothing to do unless the area reaches the strip's rows and the time area.
    if (width == 0 || area.bottom() < kRulerHeight || area.top() >= lanesTop()) return;
    constexpr int kBand = kStripHeight - 4;
    QImage& image = bandImage(QSize(paddedWidth(), kStripHeight));
    colours_.assign(std::size_t(paddedWidth()), 0);
    heights_.assign(std::size_t(paddedWidth()), 0);
    const int current = currentStep();
    for (int i = 0; i < width; ++i) {
        const Column column = columns_[std::size_t(i)];
        const bool selected = column.step >= selectedFirst_ && column.step <= selectedLast_;
        // The current step outranks a marked one and a marked one outranks a plain one; step 0
        // gets a colour but no height.
        colours_[std::size_t(i)] = column.step == current ? kCurrentBlock
                                   : selected             ? kSelectedBlock
                                                          : kStepBlock;
        // Heights rise from one row at the dim's start to kBand rows at full, so the dim shows as
        // a slope up to the hold.
        heights_[std::size_t(i)] = column.step == 0 ? 0 : 1 + column.fade * (kBand - 1) / kFull;
    }
    const QRgb background = qRgb(232, 234, 238);
    // The strip's four top rows are plain background above the band.
    for (int row = 0; row < 4; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        std::fill(line, line + width, background);
    }
    fillBand(image, 4, kBand, colours_.data(), heights_.data(), background);
    painter.drawImage(QPoint(from, kRulerHeight), image, QRect(0, 0, width, kStripHeight));
    const int steps = scale_.steps();
    // The dashed frame shows the current step only while the timeline has the keyboard.
    if (hasFocus() && current >= 1 && current <= steps) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        painter.drawRect(blockRect(current).adjusted(0, 0, -1, -1));
    }
    // While dragging, the value being dragged is written just right of the block.
    if (drag_) {
        const StepTime& time = drag_->now;
        const QString text = drag_->grab.grip == TimelineScale::Grip::Hold
                                 ? QStringLiteral("Haltezeit %1").arg(seconds(time.hold))
                                 : QStringLiteral("Dimmzeit %1").arg(seconds(time.dim));
        const QRect block = blockRect(drag_->grab.step);
        const QRect label(block.right() + 4, kRulerHeight, 140, kStripHeight);
        painter.fillRect(
            painter.fontMetrics().boundingRect(label, Qt::AlignVCenter, text).adjusted(-2, 0, 2, 0),
            QColor(255, 255, 225));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void TimelineView::paintRuler(QPainter& painter) {
    const QRect ruler(kLabelWidth, 0, viewport()->width() - kLabelWidth, kRulerHeight);
    painter.save();
    painter.setClipRect(ruler, Qt::IntersectClip);
    painter.fillRect(ruler, palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    const int every = scale_.rulerStepTenths(kRulerGap);
    // The first mark is the multiple of the interval at or left of the left edge. A left edge at
    // 123.4 tenths with marks every 10 tenths starts at 120, a mark left of the time area that the
    // clip hides and whose text is skipped.
    const int firstMark = static_cast<int>(std::floor(scale_.leftSeconds() * 10 / every)) * every;
    const double end = scale_.secondsAt(scale_.width()) * 10;
    for (int tenths = firstMark; tenths <= end; tenths += every) {
        const int x = viewportX(scale_.xOfTenths(tenths));
        painter.drawLine(x, kRulerHeight - 5, x, kRulerHeight - 1);
        // A mark left of the edge would show only the end of its text.
        if (x < kLabelWidth) continue;
        painter.drawText(QRect(x + 3, 0, kRulerGap, kRulerHeight - 2),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(TimelineScale::rulerText(tenths)));
    }
    painter.drawLine(ruler.left(), kRulerHeight - 1, ruler.right(), kRulerHeight - 1);
    painter.restore();
}

// The waveform as each column's loudest peak around the middle line, the beats as ticks.
void TimelineView::paintMusic(QPainter& painter) {
    if (musicHeight() == 0) return;
    const QRect band(kLabelWidth, lanesBottom(), viewport()->width() - kLabelWidth, musicHeight());
    painter.save();
    painter.setClipRect(band, Qt::IntersectClip);
    painter.fillRect(band, QColor(38, 42, 50));
    const MusicState::Peaks& peaks = source_.music.peaks();
    const double middle = band.center().y();
    // Half the band less a 2-pixel margin is how far a full peak reaches.
    const double half = band.height() / 2.0 - 2;
    if (peaks.seconds > 0 && !peaks.values.empty()) {
        std::vector<QLineF> lines;
        lines.reserve(std::size_t(band.width()));
        const auto count = static_cast<long>(peaks.values.size());
        for (int x = 0; x < band.width(); ++x) {
            // The peak bins a column spans, at least one. With bins of 0.01 s, 100 px/s gives one
            // bin a column and 10 px/s gives ten.
            const long from = static_cast<long>(scale_.secondsAt(x) / peaks.seconds);
            const long to =
                std::max(from + 1, static_cast<long>(scale_.secondsAt(x + 1) / peaks.seconds));
            // Columns before the first bin or past the last draw nothing.
            if (from >= count || to <= 0) continue;
            float loudest = 0;
            for (long i = std::max(0L, from); i < std::min(to, count); ++i)
                loudest = std::max(loudest, peaks.values[std::size_t(i)]);
            // The line reaches at least half a pixel each way, so silence still draws a line.
            const double reach = std::max(0.5, loudest * half);
            lines.emplace_back(kLabelWidth + x + 0.5, middle - reach, kLabelWidth + x + 0.5,
                               middle + reach);
        }
        painter.setPen(QColor(120, 200, 160));
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    const std::vector<double>& beats = source_.music.beats();
    // Beats are searched as ascending, from the first at or after the left edge until the first
    // past the width.
    const auto first = std::lower_bound(beats.begin(), beats.end(), scale_.leftSeconds());
    std::vector<QLineF> ticks;
    for (auto beat = first; beat != beats.end(); ++beat) {
        const double x = scale_.x(*beat);
        if (x > scale_.width()) break;
        // ticks.back().x1() is a viewport x; a beat within 3 pixels of the last tick gets no tick.
        if (!ticks.empty() && x - (ticks.back().x1() - kLabelWidth) < 3) continue;
        ticks.emplace_back(kLabelWidth + x, band.top(), kLabelWidth + x, band.top() + 8);
    }
    painter.setPen(QColor(250, 210, 90));
    painter.drawLines(ticks.data(), static_cast<int>(ticks.size()));
    painter.restore();
}

void TimelineView::paintLaneLabels(QPainter& painter, const QRect& area) {
    // Nothing to do unless the area reaches the label column.
    if (area.left() >= kLabelWidth) return;
    painter.save();
    const QRect column(0, 0, kLabelWidth, viewport()->height());
    painter.setClipRect(column & area);
    painter.fillRect(column, palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(4, 0, kLabelWidth - 6, kRulerHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Zeit"));
    painter.drawText(QRect(4, kRulerHeight, kLabelWidth - 6, kStripHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Schritte"));
    painter.setClipRect(QRect(QPoint(0, lanesTop()), QPoint(kLabelWidth - 1, lanesBottom() - 1)) &
                        area);
    const int scrolledTop = verticalScrollBar()->value();
    // Lanes from the first to the last at least partly shown, counted with the vertical scroll.
    const int firstLane = std::max(0, scrolledTop / kLaneHeight);
    const int lastLane =
        std::min(lanes_.laneCount() - 1, (lanesBottom() - lanesTop() + scrolledTop) / kLaneHeight);
    QFont small = font();
    // Names are set just smaller than a lane.
    small.setPixelSize(kLaneHeight - 3);
    painter.setFont(small);
    const QFontMetrics metrics(small);
    for (int lane = firstLane; lane <= lastLane; ++lane) {
        const QRect row(4, laneTop(lane), kLabelWidth - 6, kLaneHeight);
        const QString name = QString::fromStdString(lanes_.lanes()[std::size_t(lane)].name);
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(name, Qt::ElideRight, row.width()));
    }
    painter.restore();
    // The music's name stands beside its band.
    if (musicHeight() > 0) {
        painter.save();
        painter.setClipRect(area);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(4, lanesBottom(), kLabelWidth - 6, musicHeight()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(source_.music.name(), Qt::ElideRight, kLabelWidth - 6));
        painter.restore();
    }
}
