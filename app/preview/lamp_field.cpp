#include "app/preview/lamp_field.h"

#include <QAccessible>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "app/preview/accessible_factory.h"
#include "table/step_limits.h"

namespace {

constexpr int kChannelsPerRgbLamp = 3;
constexpr int kLampDiameter = 24;
constexpr int kLabelGap = 2;
constexpr int kCellGap = 8;
constexpr int kMargin = 6;
const QColor kStage(28, 28, 30);
const QColor kLabelColour(200, 200, 200);
const QColor kLampOutline(96, 96, 100);
const QColor kLampOff(52, 48, 44);
const QColor kLampFull(255, 214, 140);

[[nodiscard]] int mix(int off, int full, int value) {
    return off + ((full - off) * value + kMaxBrightness / 2) / kMaxBrightness;
}

}  // namespace

LampField::LampField(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory();
    setObjectName(QStringLiteral("LampField"));
    setAccessibleName(QStringLiteral("Lampen"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The scroll area asks the size policy, not hasHeightForWidth(), whether to scroll.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    measure();
}

void LampField::setValues(std::span<const std::uint8_t> values) {
    if (values.size() != values_.size()) {
        values_.assign(values.begin(), values.end());
        changeShape();
        return;
    }
    if (std::equal(values_.begin(), values_.end(), values.begin())) return;
    if (QAccessible::isActive()) tellChangedLamps(values);
    std::copy(values.begin(), values.end(), values_.begin());
    update();
}

void LampField::setGrouping(LampGrouping grouping) {
    if (grouping == grouping_) return;
    grouping_ = grouping;
    changeShape();
}

int LampField::lampCount() const noexcept {
    const int channels = static_cast<int>(values_.size());
    if (grouping_ == LampGrouping::Single) return channels;
    return channels / kChannelsPerRgbLamp + channels % kChannelsPerRgbLamp;
}

int LampField::firstChannel(int lamp) const noexcept {
    if (grouping_ == LampGrouping::Single) return lamp + 1;
    const int triples = static_cast<int>(values_.size()) / kChannelsPerRgbLamp;
    if (lamp < triples) return lamp * kChannelsPerRgbLamp + 1;
    return triples * kChannelsPerRgbLamp + (lamp - triples) + 1;
}

int LampField::channelCount(int lamp) const noexcept {
    if (grouping_ == LampGrouping::Single) return 1;
    const int triples = static_cast<int>(values_.size()) / kChannelsPerRgbLamp;
    return lamp < triples ? kChannelsPerRgbLamp : 1;
}

QString LampField::label(int lamp) const {
    const int first = firstChannel(lamp);
    if (channelCount(lamp) == 1) return QString::number(first);
    return QStringLiteral("%1\u2013%2").arg(first).arg(first + channelCount(lamp) - 1);
}

QString LampField::lampName(int lamp) const { return QStringLiteral("Kanal ") + label(lamp); }

QString LampField::lampDescription(int lamp) const {
    QStringList parts;
    const int first = firstChannel(lamp);
    for (int channel = first; channel < first + channelCount(lamp); ++channel)
        parts << QString::number(values_[std::size_t(channel) - 1]);
    return parts.join(QStringLiteral(", "));
}

QColor LampField::lampColour(int lamp) const {
    const std::size_t first = std::size_t(firstChannel(lamp)) - 1;
    if (channelCount(lamp) == kChannelsPerRgbLamp)
        return QColor(values_[first], values_[first + 1], values_[first + 2]);
    const int value = values_[first];
    return QColor(mix(kLampOff.red(), kLampFull.red(), value),
                  mix(kLampOff.green(), kLampFull.green(), value),
                  mix(kLampOff.blue(), kLampFull.blue(), value));
}

int LampField::columns(int width) const noexcept {
    return std::max(1, (width - 2 * kMargin) / cell_.width());
}

QRect LampField::cellRect(int lamp) const {
    const int perRow = columns(width());
    return QRect(kMargin + lamp % perRow * cell_.width(), kMargin + lamp / perRow * cell_.height(),
                 cell_.width(), cell_.height());
}

QRect LampField::lampRect(int lamp) const {
    const QRect cell = cellRect(lamp);
    return QRect(cell.center().x() - kLampDiameter / 2, cell.top() + kCellGap / 2, kLampDiameter,
                 kLampDiameter);
}

int LampField::heightForWidth(int width) const {
    const int perRow = columns(width);
    const int rows = (lampCount() + perRow - 1) / perRow;
    return 2 * kMargin + std::max(1, rows) * cell_.height();
}

QSize LampField::sizeHint() const {
    const int width = 2 * kMargin + 16 * cell_.width();
    return {width, heightForWidth(width)};
}

QSize LampField::minimumSizeHint() const {
    return {2 * kMargin + cell_.width(), 2 * kMargin + cell_.height()};
}

void LampField::measure() {
    const QFontMetrics metrics = fontMetrics();
    const QString widest = QStringLiteral("%1\u2013%1").arg(kMaxChannels);
    cell_ = QSize(std::max(kLampDiameter, metrics.horizontalAdvance(widest)) + kCellGap,
                  kCellGap / 2 + kLampDiameter + kLabelGap + metrics.height() + kCellGap / 2);
    stage_ = {};
    lampEdge_ = {};
    updateGeometry();
    update();
}

void LampField::changeShape() {
    stage_ = {};
    updateGeometry();
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

void LampField::tellChangedLamps(std::span<const std::uint8_t> next) {
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(this);
    if (!field) return;
    for (int lamp = 0; lamp < lampCount(); ++lamp) {
        const auto first = std::size_t(firstChannel(lamp)) - 1;
        const auto count = std::size_t(channelCount(lamp));
        if (std::equal(next.begin() + first, next.begin() + first + count, values_.begin() + first))
            continue;
        if (QAccessibleInterface* child = field->child(lamp)) {
            QAccessibleEvent event(child, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void LampField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) measure();
    QWidget::changeEvent(event);
}

void LampField::resizeEvent(QResizeEvent* event) {
    stage_ = {};
    QWidget::resizeEvent(event);
}

void LampField::paintStage() {
    const qreal ratio = devicePixelRatioF();
    stage_ = QPixmap(size() * ratio);
    stage_.setDevicePixelRatio(ratio);
    stage_.fill(kStage);
    QPainter painter(&stage_);
    painter.setPen(kLabelColour);
    for (int lamp = 0; lamp < lampCount(); ++lamp) {
        const QRect cell = cellRect(lamp);
        const int top = lampRect(lamp).bottom() + 1 + kLabelGap;
        painter.drawText(QRect(cell.left(), top, cell.width(), cell.bottom() + 1 - top),
                         Qt::AlignHCenter | Qt::AlignTop, label(lamp));
    }
}

void LampField::paintLampEdge() {
    const qreal ratio = devicePixelRatioF();
    lampEdge_ =
        QImage(QSize(kLampDiameter, kLampDiameter) * ratio, QImage::Format_ARGB32_Premultiplied);
    lampEdge_.setDevicePixelRatio(ratio);
    lampEdge_.fill(kStage);
    QPainter painter(&lampEdge_);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0.5, 0.5, kLampDiameter - 1, kLampDiameter - 1);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::transparent);
    painter.drawEllipse(circle);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(kLampOutline);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
}

void LampField::paintEvent(QPaintEvent* event) {
    if (stage_.isNull()) paintStage();
    if (lampEdge_.isNull()) paintLampEdge();
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.drawPixmap(exposed, stage_,
                       QRectF(QPointF(exposed.topLeft()) * stage_.devicePixelRatio(),
                              QSizeF(exposed.size()) * stage_.devicePixelRatio()));
    const int count = lampCount();
    for (int lamp = 0; lamp < count; ++lamp) {
        const QRect circle = lampRect(lamp);
        if (!circle.intersects(exposed)) continue;
        painter.fillRect(circle, lampColour(lamp));
        painter.drawImage(circle.topLeft(), lampEdge_);
    }
}
