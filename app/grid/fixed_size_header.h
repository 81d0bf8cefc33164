#pragma once

#include <QHeaderView>

// A header whose thickness the grid fixes. Over a patch the channels' header has a second line,
// its fixture's name and the channel's role, on a band shaded fixture by fixture; a click on that
// line tells which sections the fixture's columns are. Its size hint is that thickness: the plain
// header would lay out the text of every label to find its widest, and the grid asks for the hint
// on every change of its model. Each section is painted once and kept as a picture while its label,
// size and look stay the same: laying out the labels again on every repaint cost a fifth of it.
class FixedSizeHeader : public QHeaderView {
    Q_OBJECT
public:
    FixedSizeHeader(Qt::Orientation orientation, QWidget* parent);

    [[nodiscard]] QSize sizeHint() const override;
    // The section drawn in bold with a play sign before its label; -1 for none.
    void setMarkedSection(int logicalIndex);
    [[nodiscard]] int markedSection() const noexcept { return marked_; }
    // A label as the marked section shows it.
    [[nodiscard]] static QString markedText(const QString& label);
    [[nodiscard]] QFont markedFont() const;
    // The height of one line of labels; the header is one line high, two over a patch.
    void setLineThickness(int thickness);
    [[nodiscard]] int lines() const noexcept { return lines_; }
    void setModel(QAbstractItemModel* model) override;

signals:
    void fixtureLineClicked(int firstSection, int lastSection);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void changeEvent(QEvent* event) override;
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] QString pictureKey(const QRect& rect, int logicalIndex) const;

    // What every section's look depends on besides its label and size; made again after a change
    // of font, palette, style or activation.
    mutable QString look_;
    int marked_ = -1;
    int thickness_ = 0;
    int lines_ = 1;
    void updateLines();
    [[nodiscard]] QString fixtureLine(int logicalIndex) const;
    [[nodiscard]] int fixtureIndex(int logicalIndex) const;
};
