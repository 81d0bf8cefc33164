#pragma once

#include <QWidget>
#include <vector>

class MusicState;

// The music's waveform over the span the preview plays, with the steps' boundaries, the beats
// once known and the played position. Times are seconds of the music, which are seconds from the
// start of step 1.
class WaveformView : public QWidget {
    Q_OBJECT
public:
    explicit WaveformView(const MusicState& music, QWidget* parent = nullptr);

    // The seconds shown, and where the shown steps start within them.
    void setSpan(double first, double last, std::vector<double> boundaries);
    // The played position; negative hides it.
    void setPosition(double seconds);
    [[nodiscard]] double spanFirst() const noexcept { return first_; }
    [[nodiscard]] double spanLast() const noexcept { return last_; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();
    [[nodiscard]] double xOf(double seconds) const;
    [[nodiscard]] double shownLast() const;

    const MusicState& music_;
    double first_ = 0;
    double last_ = 0;
    std::vector<double> boundaries_;
    double position_ = -1;
};

// "m:ss,t" of a length in seconds, the minutes as many as there are.
[[nodiscard]] QString musicClockText(double seconds);
