/*
 * Paints grid cells from a per-font cache of prepared static texts, so unchanged numbers are not
 * laid out again on each repaint. paint fills the highlight or the cell's background role and
 * draws the text left-aligned and vertically centred. It returns false, leaving the cell to the
 * style, for the focused cell, for a text longer than 16 characters, and for a text wider than the
 * cell's text room. paintGridLines draws the one-pixel lines as filled rectangles.
 */
#include "app/grid/cell_painter.h"

#include <QApplication>
#include <QBrush>
#include <QModelIndex>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

[[nodiscard]] const QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

// Numbers and short labels; longer texts are rare and may need eliding.
constexpr qsizetype kLongestKeptText = 16;
constexpr qsizetype kMostKeptTexts = 8192;

}  // namespace

// The whole cache is dropped when the font changes or when it reaches 8192 texts. The returned
// reference lasts only until the next call, which may clear or grow the hash.
const QStaticText& CellPainter::laidOut(const QString& text, const QFont& font) {
    if (font != font_ || texts_.size() >= kMostKeptTexts) {
        texts_.clear();
        font_ = font;
    }
    auto kept = texts_.find(text);
    if (kept == texts_.end()) {
        QStaticText layout(text);
        layout.setTextFormat(Qt::PlainText);
        layout.setPerformanceHint(QStaticText::AggressiveCaching);
        layout.prepare(QTransform(), font);
        kept = texts_.insert(text, layout);
    }
    return *kept;
}

bool CellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                        const QModelIndex& index) {
    if (option.state & QStyle::State_HasFocus) return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.size() > kLongestKeptText) return false;
    // With a focus-frame margin of 2 the margin is 3, so a 60-pixel cell leaves 54 pixels for the
    // text.
    const int margin =
        styleOf(option)->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, option.widget) + 1;
    const QRect textRect = rect.adjusted(margin, 0, -margin, 0);
    const QStaticText& layout = laidOut(text, option.font);
    if (layout.size().width() > textRect.width()) return false;

    QPalette::ColorGroup group =
        option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        painter->fillRect(rect, option.palette.brush(group, QPalette::Highlight));
    } else if (const QVariant background = index.data(Qt::BackgroundRole); background.isValid()) {
        painter->fillRect(rect, qvariant_cast<QBrush>(background));
    }
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // For a 20-pixel-high room and a 14-pixel-high text, the text starts 3 pixels below the top.
    const int top = textRect.top() + (textRect.height() - int(layout.size().height())) / 2;
    painter->drawStaticText(textRect.left(), top, layout);
    return true;
}

void CellPainter::paintGridLines(QPainter* painter, const QStyleOptionViewItem& option) {
    const QColor colour = QColor::fromRgba(
        QRgb(styleOf(option)->styleHint(QStyle::SH_Table_GridLineColor, &option, option.widget)));
    const QRect& cell = option.rect;
    painter->fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), colour);
    // The bottom line stops one pixel short, so the corner pixel already covered by the right line
    // is not blended twice.
    painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width() - 1, 1), colour);
}
