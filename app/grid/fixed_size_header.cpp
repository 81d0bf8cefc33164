#include "app/grid/fixed_size_header.h"

#include <QEvent>
#include <utility>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOptionHeader>

FixedSizeHeader::FixedSizeHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {}

QSize FixedSizeHeader::sizeHint() const {
    if (orientation() == Qt::Horizontal) {
        if (minimumHeight() != maximumHeight()) return QHeaderView::sizeHint();
        return {length(), minimumHeight()};
    }
    if (minimumWidth() != maximumWidth()) return QHeaderView::sizeHint();
    return {minimumWidth(), length()};
}

void FixedSizeHeader::setMarkedSection(int logicalIndex) {
    if (logicalIndex == marked_) return;
    const int before = std::exchange(marked_, logicalIndex);
    if (before >= 0) updateSection(before);
    if (marked_ >= 0) updateSection(marked_);
}

QString FixedSizeHeader::markedText(const QString& label) {
    return QString::fromUtf8("\u25B6 ") + label;
}

QFont FixedSizeHeader::markedFont() const {
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

void FixedSizeHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (logicalIndex == marked_) option->text = markedText(option->text);
}

void FixedSizeHeader::changeEvent(QEvent* event) {
    look_.clear();
    QHeaderView::changeEvent(event);
}

QString FixedSizeHeader::pictureKey(const QRect& rect, int logicalIndex) const {
    if (look_.isEmpty()) {
        look_ = QStringLiteral("varolux-header:%1:%2:%3:%4:")
                    .arg(int(orientation()))
                    .arg(int(isEnabled()) | int(isActiveWindow()) << 1)
                    .arg(palette().cacheKey())
                    .arg(font().key());
    }
    const int visual = visualIndex(logicalIndex);
    // The style draws the first and the last section with other edges.
    const int place = (visual == 0 ? 1 : 0) | (visual == count() - 1 ? 2 : 0);
    return look_ + (logicalIndex == marked_ ? u'>' : u'-') + QString::number(devicePixelRatioF()) +
           u':' + QString::number(rect.width()) + u'x' + QString::number(rect.height()) + u':' +
           QString::number(place) + u':' +
           model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
}

void FixedSizeHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid() || !model()) return;
    const QString key = pictureKey(rect, logicalIndex);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        const qreal ratio = devicePixelRatioF();
        picture = QPixmap(rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter section(&picture);
        section.setFont(logicalIndex == marked_ ? markedFont() : painter->font());
        section.setPen(painter->pen());
        QHeaderView::paintSection(&section, QRect(QPoint(0, 0), rect.size()), logicalIndex);
        section.end();
        QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(rect.topLeft(), picture);
}
