/*
 * A header view that keeps a fixed size, marks one section, and, for a model with a patch, adds a
 * second line naming each column's fixture. Its height is the line count times the line thickness,
 * recomputed when the model is set or reset or its setup changes. Each section is painted once
 * into a pixmap kept in QPixmapCache under a key built from everything that changes its look, then
 * copied onto the header. A left click on the second line of a fixture column emits
 * fixtureLineClicked.
 */
#include "app/grid/fixed_size_header.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOptionHeader>
#include <utility>

#include "app/grid/step_table_model.h"

namespace {

// Alternating shades over the fixture line, so that neighbouring fixtures stay apart.
const QColor kFixtureBands[] = {QColor(40, 110, 220, 48), QColor(230, 140, 20, 56)};
// Height of the stronger edge drawn along the bottom of each fixture band.
constexpr int kBandEdge = 3;

}  // namespace

FixedSizeHeader::FixedSizeHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {}

// Where the minimum and maximum match, the hint is that fixed thickness with the sections' total
// length, instead of a size computed from the contents.
QSize FixedSizeHeader::sizeHint() const {
    if (orientation() == Qt::Horizontal) {
        if (minimumHeight() != maximumHeight()) return QHeaderView::sizeHint();
        return {length(), minimumHeight()};
    }
    if (minimumWidth() != maximumWidth()) return QHeaderView::sizeHint();
    return {minimumWidth(), length()};
}

// A negative index marks no section; both the old and the new marked section are repainted.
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
    if (lines_ > 1) {
        const QString line = fixtureLine(logicalIndex);
        // A narrow column shows where its line goes on; the screen reader reads it whole.
        const int room = sectionSize(logicalIndex) -
                         2 * style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
        if (!line.isEmpty())
            option->text += u'\n' + fontMetrics().elidedText(line, Qt::ElideRight, room);
    }
}

void FixedSizeHeader::setLineThickness(int thickness) {
    thickness_ = thickness;
    updateLines();
}

// Connections to the previous model are dropped, so a replaced model no longer triggers
// updateLines.
void FixedSizeHeader::setModel(QAbstractItemModel* model) {
    if (auto* before = qobject_cast<StepTableModel*>(this->model()))
        disconnect(before, nullptr, this, nullptr);
    QHeaderView::setModel(model);
    if (auto* steps = qobject_cast<StepTableModel*>(model)) {
        connect(steps, &StepTableModel::setupChanged, this, &FixedSizeHeader::updateLines);
        connect(steps, &QAbstractItemModel::modelReset, this, &FixedSizeHeader::updateLines);
    }
    updateLines();
}

void FixedSizeHeader::updateLines() {
    // Nothing changes until a positive thickness is set; with thickness 18 and a patch, the header
    // becomes 36 pixels high.
    if (orientation() != Qt::Horizontal || thickness_ <= 0) return;
    const auto* steps = qobject_cast<const StepTableModel*>(model());
    lines_ = steps && steps->hasPatch() ? 2 : 1;
    setFixedHeight(lines_ * thickness_);
}

QString FixedSizeHeader::fixtureLine(int logicalIndex) const {
    if (orientation() != Qt::Horizontal || !model()) return {};
    return model()
        ->headerData(logicalIndex, Qt::Horizontal, StepTableModel::kFixtureLineRole)
        .toString();
}

int FixedSizeHeader::fixtureIndex(int logicalIndex) const {
    if (orientation() != Qt::Horizontal || !model() || lines_ < 2) return -1;
    const QVariant index =
        model()->headerData(logicalIndex, Qt::Horizontal, StepTableModel::kFixtureIndexRole);
    return index.isValid() ? index.toInt() : -1;
}

void FixedSizeHeader::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Only the lower line reacts, because a y at or past thickness_ lies in the fixture line. The
    // emitted pair is the two values of kFixtureSectionsRole, read as a point's x and y.
    if (event->button() == Qt::LeftButton && lines_ > 1 && at.y() >= thickness_) {
        const int section = logicalIndexAt(at);
        if (fixtureIndex(section) >= 0) {
            const QPoint sections =
                model()
                    ->headerData(section, Qt::Horizontal, StepTableModel::kFixtureSectionsRole)
                    .toPoint();
            event->accept();
            emit fixtureLineClicked(sections.x(), sections.y());
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}

// Font, palette, enabled and activation changes arrive here; clearing the prefix makes pictureKey
// rebuild it from the new state.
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
    const int fixture = fixtureIndex(logicalIndex);
    // The key also holds the mark, the band parity, the fixture line, the pixel ratio, the size,
    // the place and the label, so any change to these selects another picture.
    return look_ + (logicalIndex == marked_ ? u'>' : u'-') +
           (fixture < 0        ? u'.'
            : fixture % 2 == 0 ? u'e'
                               : u'o') +
           fixtureLine(logicalIndex) + u':' + QString::number(devicePixelRatioF()) + u':' +
           QString::number(rect.width()) + u'x' + QString::number(rect.height()) + u':' +
           QString::number(place) + u':' +
           model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
}

void FixedSizeHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid() || !model()) return;
    const QString key = pictureKey(rect, logicalIndex);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        const qreal ratio = devicePixelRatioF();
        // An 80 by 20 section at ratio 2 gets a 160 by 40 pixmap, drawn as 80 by 20 logical
        // pixels.
        picture = QPixmap(rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter section(&picture);
        section.setFont(logicalIndex == marked_ ? markedFont() : painter->font());
        section.setPen(painter->pen());
        QHeaderView::paintSection(&section, QRect(QPoint(0, 0), rect.size()), logicalIndex);
        const int fixture = fixtureIndex(logicalIndex);
        if (fixture >= 0) {
            // The style gives back an empty clip region where it found none, hiding the rest.
            section.setClipping(false);
            const QColor band = kFixtureBands[fixture % 2];
            // The band tints everything below the first line; the edge then overlays its last 3
            // pixels at alpha 200.
            section.fillRect(QRect(0, thickness_, rect.width(), rect.height() - thickness_), band);
            QColor edge = band;
            edge.setAlpha(200);
            section.fillRect(QRect(0, rect.height() - kBandEdge, rect.width(), kBandEdge), edge);
        }
        section.end();
        QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(rect.topLeft(), picture);
}
