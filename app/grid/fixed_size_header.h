#pragma once

#include <QHeaderView>

// A header whose thickness the grid fixes. Its size hint is that thickness: the plain header
// would lay out the text of every label to find its widest, and the grid asks for the hint on
// every change of its model. Each section is painted once and kept as a picture while its label,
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

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void changeEvent(QEvent* event) override;
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;

private:
    [[nodiscard]] QString pictureKey(const QRect& rect, int logicalIndex) const;

    // What every section's look depends on besides its label and size; made again after a change
    // of font, palette, style or activation.
    mutable QString look_;
    int marked_ = -1;
};
