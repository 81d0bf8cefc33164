#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fixtures/patch.h"

class LampPatchSource;

// How channels become lamps: one lamp each, or one coloured lamp for each three channels in the
// order the colour fill writes them (red, green, blue), the remainder as single lamps.
enum class LampGrouping { Single, Rgb };

// The lamps of the preview, in rows that fill the width, each labelled with its channel number
// and lit in proportion to its value. One widget paints them all; accessibility tools see each
// lamp as an element of its own. Over a patch each head of a fixture is a lamp in the fixture's
// mixed colour, labelled with the fixture's name, and the channels in no fixture a lamp each; a
// fixture's lamps can be dragged to their place on the stage, where they stay.
class LampField : public QWidget {
    Q_OBJECT
public:
    explicit LampField(QWidget* parent = nullptr);

    void setValues(std::span<const std::uint8_t> values);
    void setGrouping(LampGrouping grouping);
    void setPatch(const Patch& patch);
    [[nodiscard]] const Patch& patch() const noexcept { return patch_; }
    // The fixture lamp i shows, or -1 for a plain channel; its head among the fixture's.
    [[nodiscard]] int fixtureOf(int lamp) const noexcept;
    [[nodiscard]] int headOf(int lamp) const noexcept;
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
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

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
    void arrangeLamps();
    void findPatchSource();
    [[nodiscard]] int lampAt(QPoint position) const;
    [[nodiscard]] std::optional<StagePlace> placeOf(int fixture) const;
    [[nodiscard]] StagePlace placeAt(QPoint centre) const;

    struct Lamp {
        int fixture = -1;
        int head = 0;
        int first = 1;
        int count = 1;
        // Among the lamps in rows, or -1 for a lamp at its place on the stage.
        int cell = 0;
    };

    std::vector<std::uint8_t> values_;
    LampGrouping grouping_ = LampGrouping::Single;
    Patch patch_;
    std::vector<Lamp> lamps_;
    QPointer<LampPatchSource> source_;
    // The fixture being dragged, where it is now and where the press caught its first lamp.
    int dragged_ = -1;
    QPoint dragOffset_;
    QPoint pressAt_;
    std::optional<StagePlace> dragPlace_;
    QSize cell_;
    QPixmap stage_;
    QImage lampEdge_;
};
