#include "app/panels/button_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <iterator>

namespace button_pictures {
namespace {

const QColor kBlue(0, 0, 200);
const QColor kLightBlue(120, 180, 255);

QIcon draw(const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    return QIcon(pixmap);
}

// A straight arrow across the picture; `right` points it to the right.
void straightArrow(QPainter& p, bool right) {
    p.save();
    if (!right) {
        p.translate(kSize, 0);
        p.scale(-1, 1);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(2, 8, 10, 4));
    p.drawPolygon(QPolygonF({QPointF(11, 3), QPointF(18, 10), QPointF(11, 17)}));
    p.restore();
}

// An arrow that starts at one side, curves back over the top and ends pointing to the right
// (or the left).
void curvedArrow(QPainter& p, bool right) {
    p.save();
    if (!right) {
        p.translate(kSize, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(13, 7);
    path.cubicTo(13, 1, 3, 1, 3, 8);
    path.lineTo(3, 14);
    path.lineTo(11, 14);
    p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(11, 9), QPointF(18, 14), QPointF(11, 19)}));
    p.restore();
}

void downArrow(QPainter& p, qreal x) {
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(x, 6), QPointF(x, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF({QPointF(x - 3, 11), QPointF(x + 3, 11), QPointF(x, 15)}));
}

// Two black arrows pointing down from a blue bar to a light blue bar; `up` mirrors it vertically,
// so the arrows then point up from a blue bar below to a light blue bar above.
void copyPicture(QPainter& p, bool up) {
    p.save();
    if (up) {
        p.translate(0, kSize);
        p.scale(1, -1);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(1, 1, 18, 4));
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(1, 15, 18, 4));
    downArrow(p, 6);
    downArrow(p, 14);
    p.restore();
}

}  // namespace

QIcon shiftRight() {
    return draw([](QPainter& p) { straightArrow(p, true); });
}
QIcon rotateRight() {
    return draw([](QPainter& p) { curvedArrow(p, true); });
}
QIcon shiftLeft() {
    return draw([](QPainter& p) { straightArrow(p, false); });
}
QIcon rotateLeft() {
    return draw([](QPainter& p) { curvedArrow(p, false); });
}
QIcon copyDown() {
    return draw([](QPainter& p) { copyPicture(p, false); });
}
QIcon copyUp() {
    return draw([](QPainter& p) { copyPicture(p, true); });
}

QIcon colourSquares() {
    return draw([](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        const QColor squares[] = {Qt::red,   Qt::magenta, Qt::blue, QColor(120, 200, 255),
                                  Qt::green, Qt::yellow};
        constexpr int kSquares = std::size(squares);
        // The insets spread evenly over half the picture, so the innermost square keeps room of
        // its own instead of shrinking to nothing.
        for (int i = 0; i < kSquares; ++i) {
            const int inset = (i * kSize + kSquares) / (2 * kSquares);
            p.fillRect(inset, inset, kSize - 2 * inset, kSize - 2 * inset, squares[i]);
        }
    });
}

}  // namespace button_pictures
