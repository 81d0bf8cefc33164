#pragma once

#include <QObject>
#include <QRect>

class QLabel;
class QLineEdit;
class QWidget;
class SpinControl;

// One count of the animation as the user sees it: a caption, a text field and its spin control,
// placed on the parent. The field shows the document's count: show() puts a count into it
// without any signal. What the user types or steps with the arrows arrives as countEdited(), once
// for every change of the text, with the count the spin control then holds.
class CountField : public QObject {
    Q_OBJECT
public:
    struct Range {
        int minimum;
        int maximum;
        int initial;
    };

    CountField(QWidget* parent, const char* caption, QRect fieldGeometry, Range range);

    [[nodiscard]] QLineEdit* edit() const noexcept { return edit_; }
    [[nodiscard]] SpinControl* spin() const noexcept { return spin_; }
    [[nodiscard]] QLabel* caption() const noexcept { return caption_; }
    [[nodiscard]] int count() const;

    void show(int count);
    // Sets the count as the arrows do: countEdited() follows.
    void enter(int count);
    // Writes the initial count into the field, as the spin control does when it first comes up.
    void comeUp();

signals:
    void countEdited(int count);

private:
    QLineEdit* edit_;
    QLabel* caption_;
    SpinControl* spin_;
};
