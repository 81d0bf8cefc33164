/*
 * Turns a buffer of channel values into lamps and paints them in one widget. setValues,
 * setGrouping and setPatch change the state; whenever the set of lamps may change, changeShape
 * rebuilds the lamp list with arrangeLamps, drops the cached stage picture and tells accessibility
 * tools to read the children again. paintEvent draws the cached stage with its labels, then fills
 * each lamp's square with its colour and lays the round edge image over it. The patch comes from a
 * LampPatchSource on the top-level widget. A press, move and release on a fixture's lamp keeps a
 * temporary place while dragging, writes it into the patch on release and reports it back through
 * the source.
 */
#include "app/preview/lamp_field.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "app/preview/accessible_factory.h"
#include "app/preview/lamp_patch_source.h"
#include "fixtures/lamp_mixing.h"
#include "table/step_limits.h"

namespace {

constexpr int kChannelsPerRgbLamp = 3;
constexpr int kLampDiameter = 24;
constexpr int kLabelGap = 2;
constexpr int kCellGap = 8;
constexpr int kMargin = 6;
constexpr int kHeadGap = 4;
// Over a patch the stage keeps room for this many rows of lamps, to put lamps in their places.
constexpr int kStageRows = 4;
const QColor kStage(28, 28, 30);
const QColor kLabelColour(200, 200, 200);
const QColor kLampOutline(96, 96, 100);
const QColor kLampOff(52, 48, 44);
const QColor kLampFull(255, 214, 140);

// Blends one colour component linearly from off to full, with value counted out of kMaxBrightness
// and rounded to the nearest whole number: value 0 gives off, kMaxBrightness gives full.
[[nodiscard]] int mix(int off, int full, int value) {
    return off + ((full - off) * value + kMaxBrightness / 2) / kMaxBrightness;
}

}  // namespace

LampField::LampField(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory();
    setObjectName(QStringLiteral("LampField"));
    setAccessibleName(QStringLiteral("Lampen"));
    // paintEvent covers every exposed pixel with the stage picture, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The scroll area asks the size policy, not hasHeightForWidth(), whether to scroll.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The cell size depends on the font and must be known before any size hint is asked for.
    measure();
}

void LampField::setValues(std::span<const std::uint8_t> values) {
    // A different channel count changes the lamp layout, so the list is rebuilt rather than
    // repainted; changeShape reports a reorder in place of per-lamp events.
    if (values.size() != values_.size()) {
        values_.assign(values.begin(), values.end());
        changeShape();
        return;
    }
    // Identical values cause no repaint and no accessibility events.
    if (std::equal(values_.begin(), values_.end(), values.begin())) return;
    // Must run before the copy, because it compares the new values with those still shown.
    if (QAccessible::isActive()) tellChangedLamps(values);
    std::copy(values.begin(), values.end(), values_.begin());
    update();
}

void LampField::setGrouping(LampGrouping grouping) {
    if (grouping == grouping_) return;
    grouping_ = grouping;
    changeShape();
}

void LampField::setPatch(const Patch& patch) {
    // The same patch is still applied during a drag, so a refresh from outside ends the drag and
    // drops the place not yet stored.
    if (patch == patch_ && dragged_ < 0) return;
    patch_ = patch;
    dragged_ = -1;
    dragPlace_.reset();
    changeShape();
}

// Without a patch and with Rgb grouping, 10 channels give lamps for channels 1–3, 4–6 and 7–9 and
// a single lamp for channel 10; with Single grouping each channel is a lamp.
void LampField::arrangeLamps() {
    lamps_.clear();
    const int channels = static_cast<int>(values_.size());
    if (patch_.empty()) {
        const bool rgb = grouping_ == LampGrouping::Rgb;
        const int triples = rgb ? channels / kChannelsPerRgbLamp : 0;
        for (int i = 0; i < triples; ++i)
            lamps_.push_back({-1, 0, i * kChannelsPerRgbLamp + 1, kChannelsPerRgbLamp, 0});
        for (int channel = triples * kChannelsPerRgbLamp + 1; channel <= channels; ++channel)
            lamps_.push_back({-1, 0, channel, 1, 0});
    } else {
        // With a patch, each channel outside any fixture is a lamp of its own; a fixture adds its
        // lamps only at its start channel, one per head, each spanning all the fixture's channels,
        // and its other channels add nothing.
        for (int channel = 1; channel <= channels; ++channel) {
            const int index = patch_.indexAt(channel);
            if (index < 0) {
                lamps_.push_back({-1, 0, channel, 1, 0});
                continue;
            }
            const Fixture& fixture = patch_.fixtures()[std::size_t(index)];
            if (channel != fixture.start) continue;
            for (int head = 0; head < fixture.lampCount(); ++head)
                lamps_.push_back({index, head, fixture.start, fixture.channelCount(), 0});
        }
    }
    // Only lamps without a stage place get consecutive row cells; lamps of a placed fixture get -1
    // and are drawn at their place, which during a drag is the temporary one.
    int cell = 0;
    for (Lamp& lamp : lamps_) lamp.cell = lamp.fixture >= 0 && placeOf(lamp.fixture) ? -1 : cell++;
}

int LampField::lampCount() const noexcept { return static_cast<int>(lamps_.size()); }

int LampField::firstChannel(int lamp) const noexcept { return lamps_[std::size_t(lamp)].first; }

int LampField::channelCount(int lamp) const noexcept { return lamps_[std::size_t(lamp)].count; }

int LampField::fixtureOf(int lamp) const noexcept { return lamps_[std::size_t(lamp)].fixture; }

int LampField::headOf(int lamp) const noexcept { return lamps_[std::size_t(lamp)].head; }

std::optional<StagePlace> LampField::placeOf(int fixture) const {
    // While dragging, the dragged fixture reports its temporary place before the patch holds it.
    if (fixture == dragged_ && dragPlace_) return dragPlace_;
    if (fixture < 0 || fixture >= patch_.size()) return std::nullopt;
    return patch_.fixtures()[std::size_t(fixture)].stage;
}

QString LampField::label(int lamp) const {
    const Lamp& shown = lamps_[std::size_t(lamp)];
    if (shown.fixture >= 0) {
        const Fixture& fixture = patch_.fixtures()[std::size_t(shown.fixture)];
        QString name = QString::fromStdString(fixture.name);
        if (fixture.lampCount() > 1) name += u' ' + QString::number(shown.head + 1);
        // Fixture names are elided in the middle to fit within the cell less half a gap, because
        // measure() sizes cells for channel labels only.
        return fontMetrics().elidedText(name, Qt::ElideMiddle, cell_.width() - kCellGap / 2);
    }
    const int first = firstChannel(lamp);
    if (channelCount(lamp) == 1) return QString::number(first);
    // A three-channel lamp starting at channel 7 gives "7–9" with an en dash, the form measure()
    // sizes cells for.
    return QStringLiteral("%1\u2013%2").arg(first).arg(first + channelCount(lamp) - 1);
}

QString LampField::lampName(int lamp) const {
    const Lamp& shown = lamps_[std::size_t(lamp)];
    if (shown.fixture < 0) return QStringLiteral("Kanal ") + label(lamp);
    const Fixture& fixture = patch_.fixtures()[std::size_t(shown.fixture)];
    QString name = QString::fromStdString(fixture.name);
    if (fixture.lampCount() > 1) name += QStringLiteral(", Kopf %1").arg(shown.head + 1);
    return name;
}

QString LampField::lampDescription(int lamp) const {
    // Fixture lamps are described by their mixed colour in #rrggbb form; plain lamps list their
    // raw values separated by commas.
    if (fixtureOf(lamp) >= 0) return lampColour(lamp).name();
    QStringList parts;
    const int first = firstChannel(lamp);
    for (int channel = first; channel < first + channelCount(lamp); ++channel)
        parts << QString::number(values_[std::size_t(channel) - 1]);
    return parts.join(QStringLiteral(", "));
}

QColor LampField::lampColour(int lamp) const {
    const Lamp& shown = lamps_[std::size_t(lamp)];
    const std::size_t first = std::size_t(shown.first) - 1;
    if (shown.fixture >= 0) {
        // The fixture's channel range is clipped to values_: with 10 values, start 9 and 4
        // channels, the span holds only channels 9 and 10, and a fixture starting past the end
        // gets an empty span.
        const std::size_t available = values_.size() - std::min(first, values_.size());
        const auto values = std::span(values_).subspan(
            std::min(first, values_.size()), std::min(available, std::size_t(shown.count)));
        const LampColour colour =
            ::lampColour(patch_.fixtures()[std::size_t(shown.fixture)], shown.head, values);
        return QColor(colour.red, colour.green, colour.blue);
    }
    // A plain lamp of three channels arises only from Rgb grouping, so its values are taken
    // directly as red, green and blue.
    if (shown.count == kChannelsPerRgbLamp)
        return QColor(values_[first], values_[first + 1], values_[first + 2]);
    // A single channel is shown as warm white, blended between kLampOff and kLampFull.
    const int value = values_[first];
    return QColor(mix(kLampOff.red(), kLampFull.red(), value),
                  mix(kLampOff.green(), kLampFull.green(), value),
                  mix(kLampOff.blue(), kLampFull.blue(), value));
}

int LampField::columns(int width) const noexcept {
    // At least one column, even when the width is less than one cell plus the margins.
    return std::max(1, (width - 2 * kMargin) / cell_.width());
}

QRect LampField::cellRect(int lamp) const {
    const int perRow = columns(width());
    // Cells fill row by row: with 5 columns, cell 7 is in row 1, column 2, both counted from 0.
    return QRect(kMargin + lamp % perRow * cell_.width(), kMargin + lamp / perRow * cell_.height(),
                 cell_.width(), cell_.height());
}

QRect LampField::lampRect(int lamp) const {
    const Lamp& shown = lamps_[std::size_t(lamp)];
    // Stage places are fractions of the widget size, and the heads of one fixture sit side by side
    // to the right: at width 400 and x 0.5, head 2 is centred at 200 + 2 × (kLampDiameter +
    // kHeadGap).
    if (shown.cell < 0) {
        const StagePlace place = placeOf(shown.fixture).value_or(StagePlace{});
        const int x = static_cast<int>(place.x * width()) + shown.head * (kLampDiameter + kHeadGap);
        const int y = static_cast<int>(place.y * height());
        return QRect(x - kLampDiameter / 2, y - kLampDiameter / 2, kLampDiameter, kLampDiameter);
    }
    // A lamp in the rows is centred horizontally at the top of its cell, half a gap down, leaving
    // the rest of the cell for its label.
    const QRect cell = cellRect(shown.cell);
    return QRect(cell.center().x() - kLampDiameter / 2, cell.top() + kCellGap / 2, kLampDiameter,
                 kLampDiameter);
}

int LampField::heightForWidth(int width) const {
    const int perRow = columns(width);
    int inRows = 0;
    // Only lamps in rows need rows; placed lamps lie over them.
    for (const Lamp& lamp : lamps_) inRows += lamp.cell >= 0 ? 1 : 0;
    int rows = (inRows + perRow - 1) / perRow;
    // Over a patch at least kStageRows rows are kept so there is room to place lamps; the max with
    // 1 keeps one row when there are no lamps at all.
    if (!patch_.empty()) rows = std::max(rows, kStageRows);
    return 2 * kMargin + std::max(1, rows) * cell_.height();
}

QSize LampField::sizeHint() const {
    // The preferred width is sixteen cells plus the margins.
    const int width = 2 * kMargin + 16 * cell_.width();
    return {width, heightForWidth(width)};
}

QSize LampField::minimumSizeHint() const {
    return {2 * kMargin + cell_.width(), 2 * kMargin + cell_.height()};
}

void LampField::measure() {
    const QFontMetrics metrics = fontMetrics();
    // Sized for a label with kMaxChannels at both ends of a range, so every channel label fits its
    // cell.
    const QString widest = QStringLiteral("%1\u2013%1").arg(kMaxChannels);
    cell_ = QSize(std::max(kLampDiameter, metrics.horizontalAdvance(widest)) + kCellGap,
                  kCellGap / 2 + kLampDiameter + kLabelGap + metrics.height() + kCellGap / 2);
    // Both cached pictures depend on the font and are rebuilt on the next paint.
    stage_ = {};
    lampEdge_ = {};
    updateGeometry();
    update();
}

void LampField::changeShape() {
    arrangeLamps();
    stage_ = {};
    updateGeometry();
    update();
    // The reorder event makes accessibility tools read the lamps again, since indices may now
    // stand for other lamps.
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
        // Only lamps whose own channels changed get a description event; every head of a fixture
        // shares its channels, so all of them are reported together.
        if (std::equal(next.begin() + first, next.begin() + first + count, values_.begin() + first))
            continue;
        // child() creates the lamp's interface the first time it is asked for.
        if (QAccessibleInterface* child = field->child(lamp)) {
            QAccessibleEvent event(child, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void LampField::changeEvent(QEvent* event) {
    // A font change changes the cell size and with it the whole layout.
    if (event->type() == QEvent::FontChange) measure();
    QWidget::changeEvent(event);
}

void LampField::resizeEvent(QResizeEvent* event) {
    // Rows and stage places depend on the size, so the stage picture is dropped; the edge image
    // does not depend on it and is kept.
    stage_ = {};
    QWidget::resizeEvent(event);
}

void LampField::paintStage() {
    // Drawn at the device pixel ratio so the labels stay sharp on high-density screens.
    const qreal ratio = devicePixelRatioF();
    stage_ = QPixmap(size() * ratio);
    stage_.setDevicePixelRatio(ratio);
    stage_.fill(kStage);
    QPainter painter(&stage_);
    painter.setPen(kLabelColour);
    for (int lamp = 0; lamp < lampCount(); ++lamp) {
        const Lamp& shown = lamps_[std::size_t(lamp)];
        const QRect circle = lampRect(lamp);
        const int top = circle.bottom() + 1 + kLabelGap;
        // A lamp in the rows gets the rest of its cell below the circle for its label; a placed
        // lamp gets one text line, a cell wide, centred under its circle.
        if (shown.cell >= 0) {
            const QRect cell = cellRect(shown.cell);
            painter.drawText(QRect(cell.left(), top, cell.width(), cell.bottom() + 1 - top),
                             Qt::AlignHCenter | Qt::AlignTop, label(lamp));
        } else {
            const int left = circle.center().x() - cell_.width() / 2;
            painter.drawText(QRect(left, top, cell_.width(), fontMetrics().height()),
                             Qt::AlignHCenter | Qt::AlignTop, label(lamp));
        }
    }
}

// Fills the image with the stage colour, punches out an antialiased transparent disc with Source
// composition, then strokes the outline over it; laid on a filled square it leaves only a round
// lamp.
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
    // Only the exposed part of the stage is copied, with the source rectangle scaled to device
    // pixels.
    painter.drawPixmap(exposed, stage_,
                       QRectF(QPointF(exposed.topLeft()) * stage_.devicePixelRatio(),
                              QSizeF(exposed.size()) * stage_.devicePixelRatio()));
    const int count = lampCount();
    for (int lamp = 0; lamp < count; ++lamp) {
        const QRect circle = lampRect(lamp);
        // Lamps outside the exposed area are skipped; each remaining one is a square of its
        // colour, rounded by the edge image drawn over it.
        if (!circle.intersects(exposed)) continue;
        painter.fillRect(circle, lampColour(lamp));
        painter.drawImage(circle.topLeft(), lampEdge_);
    }
}

void LampField::showEvent(QShowEvent* event) {
    // The source may appear only after construction, so it is looked for again whenever the field
    // is shown or gets a new parent.
    findPatchSource();
    QWidget::showEvent(event);
}

bool LampField::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) findPatchSource();
    return QWidget::event(event);
}

// Looks for a LampPatchSource that is a direct child of the top-level widget. A new source
// replaces the old one's connection and its patch is applied at once; with no source found, the
// patch already shown stays.
void LampField::findPatchSource() {
    QWidget* root = this;
    while (root->parentWidget()) root = root->parentWidget();
    auto* source = root->findChild<LampPatchSource*>(QString(), Qt::FindDirectChildrenOnly);
    if (source == source_) return;
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (!source_) return;
    connect(source_, &LampPatchSource::patchChanged, this, [this] { setPatch(source_->patch()); });
    setPatch(source_->patch());
}

int LampField::lampAt(QPoint position) const {
    // Searched from the last lamp backwards, so where lamps overlap the one painted on top wins.
    for (int lamp = lampCount() - 1; lamp >= 0; --lamp) {
        if (lampRect(lamp).contains(position)) return lamp;
    }
    return -1;
}

StagePlace LampField::placeAt(QPoint centre) const {
    // Clamped to 0 to 1 so a lamp dragged outside the widget stays on the stage; the max with 1
    // avoids dividing by a zero size.
    return {std::clamp(double(centre.x()) / std::max(1, width()), 0.0, 1.0),
            std::clamp(double(centre.y()) / std::max(1, height()), 0.0, 1.0)};
}

void LampField::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Only a left press on a fixture's lamp starts a drag; any other press goes to QWidget.
    const int lamp = event->button() == Qt::LeftButton ? lampAt(at) : -1;
    if (lamp < 0 || fixtureOf(lamp) < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragged_ = fixtureOf(lamp);
    // The offset is taken from the first head's centre, so any head can be grabbed and the fixture
    // moves as a whole.
    dragOffset_ =
        at - (lampRect(lamp).center() - QPoint(headOf(lamp) * (kLampDiameter + kHeadGap), 0));
    pressAt_ = at;
    dragPlace_.reset();
    event->accept();
}

void LampField::mouseMoveEvent(QMouseEvent* event) {
    if (dragged_ < 0) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint centre = event->position().toPoint() - dragOffset_;
    // Until the drag has begun, movement below the platform's drag distance is ignored, so a plain
    // click does not move the fixture.
    if (!dragPlace_ && (event->position().toPoint() - pressAt_).manhattanLength() <
                           QApplication::startDragDistance())
        return;
    dragPlace_ = placeAt(centre);
    // changeShape takes the fixture's lamps out of the rows at once, because placeOf now returns
    // the drag place.
    changeShape();
}

void LampField::mouseReleaseEvent(QMouseEvent* event) {
    if (dragged_ < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int fixture = std::exchange(dragged_, -1);
    const std::optional<StagePlace> place = std::exchange(dragPlace_, std::nullopt);
    // A press that never moved far enough changes nothing.
    if (!place) return;
    std::vector<Fixture> fixtures = patch_.fixtures();
    fixtures[std::size_t(fixture)].stage = *place;
    // The field stores the place in its own patch before telling the source, so the lamps stay
    // where they were dropped.
    patch_ = Patch(std::move(fixtures));
    changeShape();
    if (source_) source_->place(fixture, *place);
}
