#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A spin control attached to a text field. It holds a position within its range and writes it
// into the field whenever the position is set; what is typed into the field becomes the
// position only when the position is next read, and only if it is a whole number in range.
class SpinControl : public QWidget {
    Q_OBJECT
public:
    SpinControl(QLineEdit* associate, int min, int max, int position, QWidget* parent);

    // Reads the field first, as the position is always read.
    [[nodiscard]] int position() const;
    // Clamps to the range; setting the position it already has does nothing.
    void setPosition(int position);
    [[nodiscard]] int minimum() const noexcept { return min_; }
    [[nodiscard]] int maximum() const noexcept { return max_; }

    QLineEdit* associate() const noexcept { return associate_; }
    QToolButton* upButton() const noexcept { return up_; }
    QToolButton* downButton() const noexcept { return down_; }

    // Writes the initial position into the field, as the control does when it first comes up.
    void writePosition();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void step(int delta);

    QLineEdit* associate_;
    QToolButton* up_;
    QToolButton* down_;
    int min_;
    int max_;
    mutable int position_;
};
