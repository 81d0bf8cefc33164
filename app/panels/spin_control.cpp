/*
 * Ties the two auto-repeating arrow buttons and the field's Up and Down keys to step(). position_
 * is mutable because position() first re-reads the field and adopts typed text that parses as a
 * locale integer in range. Each change goes through setPosition(), which clamps and writes the
 * field only when the value differs.
 */
#include "app/panels/spin_control.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <algorithm>

SpinControl::SpinControl(QLineEdit* associate, int min, int max, int position, QWidget* parent)
    : QWidget(parent),
      associate_(associate),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)),
      min_(min),
      max_(max),
      position_(std::clamp(position, min, max)) {
    for (QToolButton* button : {up_, down_}) {
        // The arrows never take focus, so clicking them leaves the cursor in the field.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setAccessibleName(QString::fromUtf8("höher"));
    down_->setAccessibleName(QStringLiteral("niedriger"));
    connect(up_, &QToolButton::clicked, this, [this] { step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    associate_->installEventFilter(this);
}

int SpinControl::position() const {
    bool ok = false;
    const int typed = QLocale().toInt(associate_->text(), &ok);
    // Text that is no number or out of range leaves the last valid position: with range 1 to 10,
    // typing 12 keeps the earlier value.
    if (ok && typed >= min_ && typed <= max_) position_ = typed;
    return position_;
}

void SpinControl::setPosition(int position) {
    position = std::clamp(position, min_, max_);
    // Compared with position(), which adopts typed text first: after typing 5, setPosition(5)
    // writes nothing, and step(+1) builds on the typed 5 to give 6.
    if (position == this->position()) return;
    position_ = position;
    writePosition();
}

void SpinControl::writePosition() { associate_->setText(QLocale().toString(position_)); }

void SpinControl::step(int delta) { setPosition(position() + delta); }

bool SpinControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == associate_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? +1 : -1);
            // The key is consumed so the line edit does not also handle it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SpinControl::resizeEvent(QResizeEvent*) {
    // An odd height gives the extra pixel to the lower arrow: 21 splits into 10 and 11.
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}
