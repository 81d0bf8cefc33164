#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

class QModelIndex;
class QPainter;
class QRect;
class QStyleOptionViewItem;

// Paints a plain grid cell (its background, its text on one line) as the style paints it, but
// with the text laid out once and kept: laying out the same few numbers again for every visible
// cell on every cell move would cost most of the repaint. Cells it cannot paint so (the focused
// one, a text wider than the cell) are left to the style.
class CellPainter {
public:
    // Paints the cell into `rect`, its part of option.rect; false when the style must paint it.
    bool paint(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
               const QModelIndex& index);
    // The grid lines along the right and the bottom edge of option.rect, in the style's colour.
    static void paintGridLines(QPainter* painter, const QStyleOptionViewItem& option);

private:
    [[nodiscard]] const QStaticText& laidOut(const QString& text, const QFont& font);

    QFont font_;
    QHash<QString, QStaticText> texts_;
};
