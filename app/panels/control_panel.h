#pragma once

#include <QWidget>

#include "table/channel_shift.h"

class CountField;
class QIcon;
class QLabel;
class QPushButton;
class QToolButton;

// Where a step is copied to: the step below the current one or the one above it.
enum class CopyDirection { Down, Up };

// The panel above the grid: "laden" and "speichern", the two count fields, the hints and the
// picture buttons that shift, rotate, copy and colour the current step. It runs nothing itself:
// a click becomes a request, and a count the user enters arrives as stepsEdited() or
// channelsEdited(). Tab goes through it line by line, each from the left; the picture buttons
// never take the keyboard.
class ControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit ControlPanel(QWidget* parent = nullptr);

    // Puts the document's counts into the fields without any signal.
    void showCounts(int steps, int channels);
    // Writes the initial counts into the fields, as the spin controls do when they first come
    // up: stepsEdited() and channelsEdited() follow.
    void comeUp();
    // The buttons that take the keyboard ("laden", "speichern").
    [[nodiscard]] bool isKeyboardButton(const QWidget* widget) const;
    [[nodiscard]] bool isCountField(const QWidget* widget) const;
    // The area the controls cover, in the panel's coordinates.
    [[nodiscard]] QRect controlsRect() const { return childrenRect(); }

signals:
    void loadRequested();
    void saveRequested();
    void shiftRequested(ShiftDirection direction, ShiftKind kind);
    void copyRequested(CopyDirection direction);
    void colourRequested();
    void stepsEdited(int steps);
    void channelsEdited(int channels);

private:
    void buildCountFields();
    void buildHints();
    void buildFileButtons();
    void buildPictureButtons();
    QToolButton* pictureButton(int left, int top, const QIcon& picture, const char* hint,
                               const char* objectName);

    CountField* stepCountField_ = nullptr;
    CountField* channelCountField_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};
