#pragma once

#include <QTabWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SpinControl;

// A panel of a pattern generator, made as the random switching sequence's panel is: it lies over
// the grid at the same place and size, hidden until asked for, with one page, a bold title, the
// note on the times and the two buttons "Verlauf erzeugen" and "abbrechen". Its settings stand in
// rows, each a caption on the left and its control on the right.
class PatternPanel : public QTabWidget {
    Q_OBJECT
public:
    // One setting: its caption, its field and its spin control.
    struct CountRow {
        QLabel* caption;
        QLineEdit* field;
        SpinControl* spin;
    };

    QWidget* page;
    QLabel* titleLabel;
    QLabel* timesNote;
    QPushButton* generateButton;
    QPushButton* cancelButton;
    // "über Kanäle" and "über Geräte", beside the settings while a patch exists.
    QRadioButton* overChannelsButton;
    QRadioButton* overFixturesButton;

    // Offers the pattern over the patch's fixtures; without the offer it runs over channels.
    void offerFixtures(bool offered);
    [[nodiscard]] bool overFixtures() const;

protected:
    // `names` prefixes the object names of the panel's parts.
    PatternPanel(QWidget* parent, const char* names, const char* title);

    // The top of the settings' row `index` (0 is the first).
    [[nodiscard]] static int rowTop(int index);
    // The place of a row's control.
    [[nodiscard]] static QRect controlGeometry(int index);
    QLabel* addCaption(int index, const char* text, const char* objectName, QWidget* control);
    CountRow addCountRow(int index, const char* caption, const char* names, int min, int max,
                         int initial);
    // The unit after a row's control, such as "°".
    QLabel* addUnit(int index, const char* unit, const char* objectName);
    // Puts the note and the buttons below `rows` rows, names them and makes the panel as wide
    // as its texts need.
    void finish(int rows, const char* names);

private:
    // Beside the settings, so that none of them moves; the panel widens for it while offered.
    void addSpreadChoice(const char* names);

    int plainWidth_ = 0;
    int plainPageWidth_ = 0;
    int offeredPageWidth_ = 0;
};
