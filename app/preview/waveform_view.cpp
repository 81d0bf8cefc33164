/*
 * Draws the music as a waveform over the seconds the preview's loop spans, with the steps' starts,
 * the found beats and the playing position laid over it. The preview sets the span and boundaries
 * through setSpan() and the position through setPosition(); the peaks, beats, name and length come
 * from MusicState, whose signals repaint the view and renew its accessible description. xOf() and
 * shownLast() map file seconds to pixels for every layer.
 */
#include "app/preview/waveform_view.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "app/common/music_state.h"

namespace {

constexpr int kHeight = 64;
constexpr int kWidth = 400;

}  // namespace

QString musicClockText(double seconds) {
    // Negative times show as zero; 75.26 s rounds to 753 tenths, "1:15,3".
    const long long tenths = std::llround(std::max(0.0, seconds) * 10);
    return QStringLiteral("%1:%2,%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

WaveformView::WaveformView(const MusicState& music, QWidget* parent)
    : QWidget(parent), music_(music) {
    setObjectName(QStringLiteral("WaveformView"));
    setAccessibleName(QStringLiteral("Wellenform"));
    setMinimumHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const auto changed = [this] {
        describe();
        update();
    };
    connect(&music_, &MusicState::musicChanged, this, changed);
    connect(&music_, &MusicState::peaksChanged, this, changed);
    connect(&music_, &MusicState::beatsChanged, this, changed);
    describe();
}

QSize WaveformView::sizeHint() const { return {kWidth, kHeight}; }

void WaveformView::setSpan(double first, double last, std::vector<double> boundaries) {
    first_ = first;
    last_ = last;
    boundaries_ = std::move(boundaries);
    update();
}

void WaveformView::setPosition(double seconds) {
    // Called every frame while playing: an unchanged position saves the repaint.
    if (seconds == position_) return;
    position_ = seconds;
    update();
}

// Steps without time span nothing: the music is shown from the span's start to its end.
double WaveformView::shownLast() const {
    // With first and last both at 12 s, every step without time, the view runs from 12 s to the
    // music's end, or stays empty when the music is shorter.
    return last_ > first_ ? last_ : std::max(first_, music_.lengthSeconds());
}

void WaveformView::describe() {
    setAccessibleDescription(
        music_.hasMusic()
            ? QStringLiteral("%1, %2").arg(music_.name(), musicClockText(music_.lengthSeconds()))
            : QString());
}

double WaveformView::xOf(double seconds) const {
    const double length = shownLast() - first_;
    // A span without length maps everything to the left edge.
    if (length <= 0) return 0;
    // From 10 s to 20 s over 400 pixels, 15 s lies at 200.
    return (seconds - first_) / length * width();
}

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Base));
    const double last = shownLast();
    const double length = last - first_;
    const MusicState::Peaks& peaks = music_.peaks();
    const int middle = height() / 2;
    if (length > 0 && peaks.seconds > 0 && !peaks.values.empty()) {
        painter.setPen(colours.color(QPalette::Highlight));
        for (int x = 0; x < width(); ++x) {
            const double from = first_ + length * x / width();
            const double to = first_ + length * (x + 1) / width();
            // A column covers the seconds from "from" to "to"; the peaks it takes are those
            // indices, each peak standing for peaks.seconds of music.
            const auto a = std::size_t(std::max(0.0, from / peaks.seconds));
            const auto b =
                std::min(peaks.values.size(),
                         std::max(a + 1, std::size_t(std::max(0.0, to / peaks.seconds))));
            // The music ends before the span does: the rest stays empty.
            if (a >= peaks.values.size()) break;
            const float loudest = *std::max_element(peaks.values.begin() + std::ptrdiff_t(a),
                                                    peaks.values.begin() + std::ptrdiff_t(b));
            // The line runs from the middle up and down by the loudest value, scaled to one pixel
            // short of half the height.
            const int half = int(loudest * float(middle - 1));
            painter.drawLine(x, middle - half, x, middle + half);
        }
    }
    // Boundaries, beats and position need a span of time to be placed.
    if (length <= 0) return;
    painter.setPen(QPen(colours.color(QPalette::Mid), 1, Qt::DashLine));
    for (double boundary : boundaries_) {
        const int x = int(xOf(boundary));
        painter.drawLine(x, 0, x, height());
    }
    painter.setPen(QColor(0xd0, 0x80, 0x00));
    for (double beat : music_.beats()) {
        // Beats outside the shown seconds would fall off the view.
        if (beat < first_ || beat > last) continue;
        const int x = int(xOf(beat));
        // Beats are short marks at the top and bottom sixths, keeping the waveform's middle clear.
        painter.drawLine(x, 0, x, height() / 6);
        painter.drawLine(x, height() - height() / 6, x, height());
    }
    // The position line shows only while the position lies within the shown seconds.
    if (position_ >= first_ && position_ <= last) {
        painter.setPen(QPen(colours.color(QPalette::Text), 2));
        const int x = int(xOf(position_));
        painter.drawLine(x, 0, x, height());
    }
}
