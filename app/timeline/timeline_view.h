#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/timeline/timeline_lanes.h"
#include "app/timeline/timeline_scale.h"

class CurrentStep;
class MusicState;
class PlayPosition;
class StepDocument;
struct TableChange;

// What the timeline shows and follows: the document, the current step, the music and the
// played position.
struct TimelineSource {
    const StepDocument& document;
    CurrentStep& currentStep;
    const MusicState& music;
    const PlayPosition& playPosition;
};

// The animation in time, left to right: a ruler in seconds, a strip with every step's block as
// wide as its dim and hold (the dim a slope up to its hold), a lane of light per fixture or plain
// channel under it, and the music's waveform and beats at the bottom. The lanes scroll up and
// down, time to the side; Ctrl+wheel and Plus/Minus zoom. A click picks a step, Shift+click a
// range, and dragging a step's right edge (the end of its slope) sets its hold (its dim). The
// view changes nothing itself: it says what the user chose, and the window does it.
class TimelineView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 100;
    static constexpr int kRulerHeight = 18;
    static constexpr int kStripHeight = 24;
    static constexpr int kLaneHeight = 14;
    static constexpr int kMusicHeight = 40;
    static constexpr double kWheelZoom = 1.25;
    static constexpr double kKeyZoom = 1.5;

    TimelineView(TimelineSource source, QWidget* parent = nullptr);
    ~TimelineView() override;

    // The document announced a change.
    void showChange(const TableChange& change);
    // The steps selected in the grid, first to last.
    void markSelected(int first, int last);
    // "Alles zeigen": the whole animation in the width.
    void showAll();

    [[nodiscard]] const TimelineScale& scale() const noexcept { return scale_; }
    [[nodiscard]] const TimelineLanes& lanes() const noexcept { return lanes_; }
    [[nodiscard]] int selectedFirst() const noexcept { return selectedFirst_; }
    [[nodiscard]] int selectedLast() const noexcept { return selectedLast_; }
    [[nodiscard]] int currentStep() const;
    // The step's block in the strip, in viewport coordinates; where a lane is.
    [[nodiscard]] QRect blockRect(int step) const;
    [[nodiscard]] int laneTop(int lane) const;
    // What accessibility tools read of a step: "Schritt 3, 1,5 s", and its hold and dim.
    [[nodiscard]] QString stepName(int step) const;
    [[nodiscard]] QString stepDescription(int step) const;
    // The columns of the time area the last paint drew the lanes of, in viewport x.
    [[nodiscard]] std::pair<int, int> lastPaintedColumns() const noexcept { return painted_; }

signals:
    // The user picked the steps first ... last, `step` among them the one clicked.
    void stepsChosen(int first, int last, int step);
    // The user set a step's times: a drag ended, or a key changed them.
    void timesChosen(int step, StepTime time);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Drag {
        TimelineScale::Grab grab;
        StepTime before;
        StepTime now;
    };
    // The fade under each column of the time area: the step shown there (0 for none) and how
    // far its fade has come, 0 to kFull.
    struct Column {
        int step = 0;
        int fade = 0;
    };
    static constexpr int kFull = 256;
    static constexpr std::size_t kBlock = 16;

    void rebuild();
    void readTimes();
    void takeTimes(std::vector<StepTime> times);
    void syncScrollBars();
    [[nodiscard]] int lanesTop() const noexcept { return kRulerHeight + kStripHeight; }
    [[nodiscard]] int lanesBottom() const;
    [[nodiscard]] int musicHeight() const;
    [[nodiscard]] double timeX(int viewportX) const noexcept { return viewportX - kLabelWidth; }
    [[nodiscard]] int viewportX(double timeX) const noexcept;
    void updateSteps(int first, int last);
    void zoomAround(double factor, double anchor);
    [[nodiscard]] double keyZoomAnchor() const;
    void chooseStep(int step, bool extend);
    void changeCurrentTimes(int holdBy, int dimBy);
    [[nodiscard]] std::span<const double> snapBeats(Qt::KeyboardModifiers modifiers) const;
    void dragTo(double x, Qt::KeyboardModifiers modifiers);
    void endDrag(bool keep);
    void updateCursor(QPoint at);
    void currentStepChanged();
    void playMoved(double seconds);

    void fillColumns(int from, int to);
    void fillBand(QImage& image, int top, int rows, const QRgb* colour, const std::int32_t* height,
                  QRgb background);
    // The columns rounded up to whole blocks of kBlock.
    [[nodiscard]] int paddedWidth() const noexcept;
    QImage& bandImage(QSize size);
    void paintLanes(QPainter& painter, const QRect& area);
    void paintLaneLabels(QPainter& painter, const QRect& area);
    void paintStrip(QPainter& painter, const QRect& area);
    void paintBoundaries(QPainter& painter);
    void paintRuler(QPainter& painter);
    void paintMusic(QPainter& painter);

    TimelineSource source_;
    TimelineScale scale_;
    TimelineLanes lanes_;
    std::vector<Column> columns_;
    QImage bandImage_;
    std::vector<QRgb> colours_;
    std::vector<std::int32_t> heights_;
    std::vector<QRgb> backgroundRow_;
    bool stale_ = true;
    int selectedFirst_ = 1;
    int selectedLast_ = 1;
    int anchor_ = 1;
    // The current step as last painted.
    int shownCurrent_ = 1;
    std::optional<Drag> drag_;
    bool syncing_ = false;
    double playedX_ = -1;
    std::pair<int, int> painted_{0, -1};
};
