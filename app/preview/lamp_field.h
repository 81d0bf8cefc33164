#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <span>
#include <vector>

// How channels become lamps: one lamp each, or one coloured lamp for each three channels in the
// order the colour fill writes them (red, green, blue), the remainder as single lamps.
enum class LampGrouping { Single, Rgb };

// The lamps of the preview, in rows that fill the width, each labelled with its channel number
// and lit in proportion to its value. One widget paints them all; accessibility tools see each
// lamp as an element of its own.
class LampField : public QWidget {
    Q_OBJECT
public:
    explicit LampField(QWidget* parent = nullptr);

    void setValues(std::span<const std::uint8_t> values);
    void setGrouping(LampGrouping grouping);
    [[nodiscard]] LampGrouping grouping() const noexcept { return grouping_; }

    [[nodiscard]] int lampCount() const noexcept;
    // Channels first ... first + count - 1 (counted from 1) that lamp i shows.
    [[nodiscard]] int firstChannel(int lamp) const noexcept;
    [[nodiscard]] int channelCount(int lamp) const noexcept;
    [[nodiscard]] QString lampName(int lamp) const;
    [[nodiscard]] QString lampDescription(int lamp) const;
    [[nodiscard]] QColor lampColour(int lamp) const;
    [[nodiscard]] QRect lampRect(int lamp) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] int columns(int width) const noexcept;
    [[nodiscard]] QRect cellRect(int lamp) const;
    [[nodiscard]] QString label(int lamp) const;
    void measure();
    // What does not change from frame to frame is painted once: the stage with the labels, and
    // the lamp's round edge, a square of stage colour with a hole, laid over the lamp's colour.
    void paintStage();
    void paintLampEdge();
    void changeShape();
    // Before the new values replace the shown ones.
    void tellChangedLamps(std::span<const std::uint8_t> next);

    std::vector<std::uint8_t> values_;
    LampGrouping grouping_ = LampGrouping::Single;
    QSize cell_;
    QPixmap stage_;
    QImage lampEdge_;
};
