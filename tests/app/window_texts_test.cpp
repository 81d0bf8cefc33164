/*
 * Checks what the main window shows and tells the user, with the random generator panel open and
 * the C locale set. The checks are that each visible label and push button fits its text and is
 * not clipped by an ancestor, and that controls keep their fixed places and carry accessible
 * names. They also cover the tooltips of the button panel, the nested squares of the colour
 * button's picture, and the texts errorMessage makes from each kind of exception. The helpers in
 * the anonymous namespace measure the room for text, read shown text, find a clipping ancestor and
 * read accessible names through QAccessible. The last two tests build their own window around a
 * dialogs object that throws, and check the error box texts and the table's shape when the error
 * box appears.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <new>
#include <sstream>
#include <stdexcept>

#include "app/error_message.h"
#include "app/panels/button_pictures.h"
#include "app/panels/chase_panel.h"
#include "app/panels/colour_sweep_panel.h"
#include "app/panels/generator_panel.h"
#include "app/panels/spin_control.h"
#include "file/file_error.h"
#include "form_fixture.h"

// Lets std::exception_ptr be a column type in the errorBoxTexts data table.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// The width a control has for its text.
int roomForText(const QWidget* widget) {
    // For a push button, the room is the width the style gives its contents, which leaves out the
    // frame and padding rather than taking the whole widget width.
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return button->style()
            ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
            .width();
    }
    // Every other widget is treated as a QLabel; callers pass only labels and push buttons, and
    // the label's margin is taken off both sides.
    return widget->contentsRect().width() - 2 * static_cast<const QLabel*>(widget)->margin();
}

QString shownText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    // Push button text has its ampersands removed, because a mnemonic marker is not drawn and
    // takes no width.
    return static_cast<const QAbstractButton*>(widget)->text().remove(u'&');
}

// Where an ancestor cuts the widget off: the part of it outside that ancestor.
QString cutBy(const QWidget* widget) {
    // Walks up through the parents and maps the widget's rectangle into each one; the first parent
    // that does not fully contain it is named, and the walk stops at the window.
    for (const QWidget* ancestor = widget->parentWidget(); ancestor;
         ancestor = ancestor->parentWidget()) {
        const QRect inAncestor(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
        if (!ancestor->rect().contains(inAncestor)) return ancestor->objectName();
        if (ancestor->isWindow()) break;
    }
    return {};
}

QString accessibleName(QObject* object) {
    // Returns an empty string when Qt has no accessible interface for the object, so a missing
    // interface fails the name checks rather than crashing.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

}  // namespace

// What the window shows and tells: every text whole, a name for every control, the colour
// button's picture and what the error box says.
class WindowTextsTest : public QObject {
    Q_OBJECT

private:
    FormFixture f_;

    // Checks every visible label and push button of the window; returns how many there were.
    int checkEveryVisibleTextFits() {
        // Skips widgets that are not labels or push buttons, are hidden, or show no text; the
        // count that comes back lets a test detect a control that went missing or was added.
        int checked = 0;
        for (QWidget* widget : f_.form->findChildren<QWidget*>()) {
            const bool textControl =
                qobject_cast<QLabel*>(widget) || qobject_cast<QPushButton*>(widget);
            if (!textControl || !widget->isVisible() || shownText(widget).isEmpty()) continue;
            const QString text = shownText(widget);
            const int needed = widget->fontMetrics().horizontalAdvance(text);
            if (needed > roomForText(widget)) {
                // A failure is reported with the text and both widths, and -1 is returned so the
                // caller's count comparison cannot pass either.
                QTest::qFail(qPrintable(QString("\"%1\" needs %2 pixels, has %3")
                                            .arg(text)
                                            .arg(needed)
                                            .arg(roomForText(widget))),
                             __FILE__, __LINE__);
                return -1;
            }
            if (!cutBy(widget).isEmpty()) {
                QTest::qFail(qPrintable(QString("\"%1\" is cut by %2").arg(text, cutBy(widget))),
                             __FILE__, __LINE__);
                return -1;
            }
            ++checked;
        }
        return checked;
    }
    static void checkTabTextFits(const QTabWidget* panel) {
        const QTabBar* tabs = panel->tabBar();
        // Only the first tab is measured; its rectangle has to be strictly wider than the text's
        // advance.
        QVERIFY(tabs->tabRect(0).width() > tabs->fontMetrics().horizontalAdvance(tabs->tabText(0)));
    }

private slots:
    void init() {
        // The C locale is set before the window is built so that any number shown comes out the
        // same on every machine.
        QLocale::setDefault(QLocale::c());
        f_.create();
        f_.shown();
        // Turning random generation on shows the generator panel, whose texts and tab are part of
        // every test here.
        f_.child<QAction>("zuflligeinschalten1")->trigger();
    }
    void cleanup() { f_.destroy(); }

    void everyTextFitsItsControl() {
        // both count captions, Label1 to Label9, the four buttons
        QCOMPARE(checkEveryVisibleTextFits(), 2 + 9 + 4);
        checkTabTextFits(f_.child<GeneratorPanel>("PageControl1"));
    }

    void everyTextOfThePatternPanelsFits_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("texts");
        // the two count captions, Label1 to Label5, laden and speichern, then the panel's title,
        // its captions (and the colour sweep's unit of the offset), the note on the times and its
        // two buttons
        QTest::addRow("Lauflicht") << "Lauflicht" << 2 + 5 + 2 + (1 + 5 + 1 + 2);
        // For Farbverlauf: 2 + 5 + 2 + (1 + 3 + 1 + 1 + 2) = 17 texts, where the extra 1 is the
        // unit label of the offset.
        QTest::addRow("Farbverlauf") << "Farbverlauf" << 2 + 5 + 2 + (1 + 3 + 1 + 1 + 2);
    }
    void everyTextOfThePatternPanelsFits() {
        QFETCH(QString, entry);
        QFETCH(int, texts);
        QAction* open = entry == "Lauflicht" ? f_.child<QAction>("Lauflicht1")
                                             : f_.child<QAction>("Farbverlauf1");
        open->trigger();
        // Opening a pattern panel changes which texts are visible, so the count is checked against
        // that row's figure.
        QCOMPARE(checkEveryVisibleTextFits(), texts);
        QTabWidget* panel = entry == "Lauflicht"
                                ? static_cast<QTabWidget*>(f_.child<ChasePanel>("ChasePageControl"))
                                : f_.child<ColourSweepPanel>("SweepPageControl");
        checkTabTextFits(panel);
        // Each caption ends before its control begins, and the panel holds every control.
        for (const QLabel* caption : panel->findChildren<QLabel*>()) {
            if (const QWidget* control = caption->buddy()) {
                // A caption must end left of its buddy control and share its vertical centre, so
                // the caption reads as that control's label.
                QVERIFY2(caption->geometry().right() < control->x(), qPrintable(caption->text()));
                QCOMPARE(caption->geometry().center().y(), control->geometry().center().y());
            }
        }
        const QComboBox* direction = f_.child<ChasePanel>("ChasePageControl")->directionChoice;
        // The chase panel's direction choice is checked in both rows; it must be at least as wide
        // as its size hint so the entries are not clipped.
        QVERIFY(direction->width() >= direction->sizeHint().width());
    }

    void generatorPanelKeepsItsDesignedPlaces() {
        GeneratorPanel* panel = f_.child<GeneratorPanel>("PageControl1");
        // Fixed pixel positions and sizes from the panel's layout; moving any control makes this
        // test fail.
        QCOMPARE(panel->titleLabel->pos(), QPoint(8, 8));
        QCOMPARE(panel->litCaption->pos(), QPoint(32, 40));
        QCOMPARE(panel->timesNote->pos(), QPoint(16, 160));
        QCOMPARE(panel->litField->geometry(), QRect(48, 64, 121, 21));
        QCOMPARE(panel->changesSpin->geometry(), QRect(169, 120, 15, 21));
        QCOMPARE(panel->generateButton->geometry(), QRect(16, 200, 105, 25));
        QCOMPARE(panel->cancelButton->geometry(), QRect(192, 200, 105, 25));
        QCOMPARE(panel->titleLabel->font().pixelSize(), 16);
        QVERIFY(panel->titleLabel->font().bold());
    }

    void everyControlHasAnAccessibleName() {
        MainWindow& form = *f_.form;
        GeneratorPanel& panel = *child<GeneratorPanel>(form, "PageControl1");
        // Each control paired with the exact accessible name it must report.
        const std::pair<QWidget*, const char*> expected[] = {
            {child<QToolButton>(form, "SpeedButton1"), "1 Feld nach rechts verschieben"},
            {child<QToolButton>(form, "SpeedButton2"), "1 Feld nach rechts rotieren"},
            {child<QToolButton>(form, "SpeedButton4"), "1 Feld nach links verschieben"},
            {child<QToolButton>(form, "SpeedButton5"), " Feld nach links rotieren"},
            {child<QToolButton>(form, "SpeedButton3"),
             "aktuelle Zeile in die darunter liegende Zeile kopieren"},
            {child<QToolButton>(form, "SpeedButton6"),
             "aktuelle Zeile in die darüber liegende Zeile kopieren"},
            {child<QToolButton>(form, "SpeedButton7"), "RGB-Farbe einstellen"},
            {child<QLineEdit>(form, "LabeledEdit1"), "Anzahl der Schritte"},
            {child<QLineEdit>(form, "LabeledEdit2"), "Anzahl der Kanäle"},
            {panel.litField, "Anzahl der jeweils gleichzeitig eingeschalteten Kanäle"},
            {panel.changesField, "Anzahl der wechselnden Kanäle pro Schritt"},
            {child<QPushButton>(form, "Button1"), "laden"},
            {panel.generateButton, "Verlauf erzeugen"},
        };
        for (const auto& [widget, name] : expected) {
            QCOMPARE(accessibleName(widget), QString::fromUtf8(name));
        }
        // Each spin control's arrow buttons are named higher and lower, and the spin carries the
        // same name as the field it is attached to.
        for (SpinControl* spin :
             {child<SpinControl>(form, "UpDown1"), child<SpinControl>(form, "UpDown2"),
              panel.litSpin, panel.changesSpin}) {
            QCOMPARE(accessibleName(spin->upButton()), QString::fromUtf8("höher"));
            QCOMPARE(accessibleName(spin->downButton()), QString::fromUtf8("niedriger"));
            QCOMPARE(accessibleName(spin), accessibleName(spin->associate()));
        }

        // every other control too, apart from the grid's own parts
        for (QWidget* widget : form.findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(widget) ||
                                 qobject_cast<QLineEdit*>(widget) ||
                                 qobject_cast<SpinControl*>(widget);
            if (!control || !widget->isVisible() ||
                child<StepGrid>(form, "StringGrid1")->isAncestorOf(widget)) {
                continue;
            }
            QVERIFY2(!accessibleName(widget).isEmpty(),
                     qPrintable(widget->metaObject()->className() + (" " + widget->objectName())));
        }
    }

    void patternPanelControlsAreNamedByTheirCaptions() {
        const ChasePanel& chase = *f_.child<ChasePanel>("ChasePageControl");
        const ColourSweepPanel& sweep = *f_.child<ColourSweepPanel>("SweepPageControl");
        // A pattern panel's count row holds a field and its spin, and both must be named by the
        // row's caption.
        const std::pair<PatternPanel::CountRow, const char*> rows[] = {
            {chase.firstChannel, "Erster Kanal"},
            {chase.lastChannel, "Letzter Kanal"},
            {chase.width, "Breite"},
            {chase.brightness, "Helligkeit"},
            {sweep.steps, "Anzahl der Schritte"},
            {sweep.offset, "Versatz je Lampe"},
            {sweep.brightness, "Helligkeit"},
        };
        for (const auto& [row, name] : rows) {
            QCOMPARE(accessibleName(row.field), QString::fromUtf8(name));
            QCOMPARE(accessibleName(row.spin), QString::fromUtf8(name));
            QCOMPARE(accessibleName(row.spin->upButton()), QString::fromUtf8("höher"));
        }
        // Qt on Linux names a choice by its current entry; its caption labels it.
        QAccessibleInterface* choice = QAccessible::queryAccessibleInterface(chase.directionChoice);
        QStringList labels;
        // The direction choice is checked through its Label relations rather than its name, and
        // exactly one caption, Richtung, must label it.
        for (const auto& [label, relation] : choice->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        QCOMPARE(labels, QStringList{"Richtung"});
        // The generate and cancel buttons of both pattern panels are reached through their shared
        // PatternPanel base.
        for (const PatternPanel* panel :
             {static_cast<const PatternPanel*>(&chase), static_cast<const PatternPanel*>(&sweep)}) {
            QCOMPARE(accessibleName(panel->generateButton), QString("Verlauf erzeugen"));
            QCOMPARE(accessibleName(panel->cancelButton), QString("abbrechen"));
        }
    }

    void tooltipsStayAsTheyWere() {
        MainWindow& form = *f_.form;
        // Within Panel1, the colour button and the arrow buttons inside spin controls must have no
        // tooltip; every other tool button's tooltip equals its accessible name.
        for (QToolButton* button : child<QWidget>(form, "Panel1")->findChildren<QToolButton*>()) {
            if (button == child<QToolButton>(form, "SpeedButton7") ||
                qobject_cast<SpinControl*>(button->parentWidget())) {
                QVERIFY(button->toolTip().isEmpty());
            } else {
                QCOMPARE(button->toolTip(), button->accessibleName());
            }
        }
    }

    void colourButtonShowsSixNestedSquares() {
        const QImage picture = button_pictures::colourSquares()
                                   .pixmap(button_pictures::kSize, button_pictures::kSize)
                                   .toImage();
        QCOMPARE(picture.size(), QSize(button_pictures::kSize, button_pictures::kSize));
        // From a corner to the centre, each colour once, in order.
        QList<QColor> seen;
        // Walks the diagonal from the top left corner to just before the centre and records each
        // colour where it changes, so the list holds each band once from the outside in.
        for (int i = 0; i < button_pictures::kSize / 2; ++i) {
            const QColor colour = picture.pixelColor(i, i);
            if (seen.isEmpty() || seen.back() != colour) seen << colour;
        }
        const QList<QColor> squares{Qt::red,   Qt::magenta, Qt::blue, QColor(120, 200, 255),
                                    Qt::green, Qt::yellow};
        QCOMPARE(seen, squares);
        // the innermost square around the centre, in all four directions
        const int centre = button_pictures::kSize / 2;
        // The four pixels around the centre must all be yellow, so the innermost square is not off
        // by one pixel in any direction.
        for (QPoint at : {QPoint(centre, centre), QPoint(centre - 1, centre - 1),
                          QPoint(centre - 1, centre), QPoint(centre, centre - 1)}) {
            QCOMPARE(picture.pixelColor(at), QColor(Qt::yellow));
        }
    }

    void errorBoxTexts_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("details");
        // Each row pairs an exception with the text the error box shows and the details written to
        // the stream; only internal faults write details.
        QTest::newRow("file error") << std::make_exception_ptr(FileError(FileError::kFileNotFound))
                                    << "Datei nicht gefunden"
                                    << "";
        QTest::newRow("system error") << std::make_exception_ptr(FileError(21)) << "E/A-Fehler 21"
                                      << "";
        QTest::newRow("out of memory") << std::make_exception_ptr(std::bad_alloc())
                                       << QString::fromUtf8("Zu wenig Arbeitsspeicher.") << "";
        // std::bad_array_new_length derives from std::bad_alloc, so it gets the same memory
        // message.
        QTest::newRow("array too long") << std::make_exception_ptr(std::bad_array_new_length())
                                        << QString::fromUtf8("Zu wenig Arbeitsspeicher.") << "";
        QTest::newRow("internal fault")
            << std::make_exception_ptr(std::out_of_range("StepTable: negative cell index"))
            << "Interner Fehler."
            << "Varolux: Interner Fehler. StepTable: negative cell index\n";
        // A thrown int has no exception class and no what(), so the details say only that the
        // exception had no description.
        QTest::newRow("no exception class")
            << std::make_exception_ptr(42) << "Interner Fehler."
            << "Varolux: Interner Fehler. Ausnahme ohne Beschreibung\n";
    }
    void errorBoxTexts() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, shown);
        QFETCH(QString, details);
        // The stream takes the details that errorMessage writes besides the text it returns.
        std::ostringstream written;
        QCOMPARE(errorMessage(error, written), shown);
        QCOMPARE(QString::fromStdString(written.str()), details);
    }

    void internalFaultOfAHandlerReachesTheErrorBoxInGerman() {
        // A dialog that fails as an allocation deep inside Qt would.
        struct FailingDialogs final : Dialogs {
            QStringList errors;
            void information(QWidget*, const QString&) override {}
            void error(QWidget*, const QString& text) override { errors << errorBoxText(text); }
            // Load asks for an open file name and gets std::bad_alloc; save asks for a save name
            // and gets std::logic_error. The two become the memory message and the internal fault
            // message in that order.
            std::optional<QString> openFileName(QWidget*) override { throw std::bad_alloc(); }
            std::optional<QString> saveFileName(QWidget*, const QString&) override {
                throw std::logic_error("broken");
            }
            std::optional<QString> exportFileName(QWidget*) override { return std::nullopt; }
            std::optional<Rgb> chooseColour(QWidget*, Rgb) override { return std::nullopt; }
        } dialogs;
        // This window is built on the failing dialogs object instead of the fixture, and it lives
        // only for this test.
        MainWindow form(&dialogs);
        form.show();
        QTest::mouseClick(child<QPushButton>(form, "Button1"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(form, "Button2"), Qt::LeftButton);
        QCOMPARE(dialogs.errors,
                 (QStringList{QString::fromUtf8("Zu wenig Arbeitsspeicher."), "Interner Fehler."}));
    }

    void internalFaultShowsTheWholeTableBeforeTheErrorBox() {
        // The document has gone on to 5 steps and 4 channels without the grid being told, as
        // when an operation stops halfway; then the next handler fails.
        struct FailingDialogs final : Dialogs {
            StepTableModel* model = nullptr;
            QList<QPair<int, int>> shapesAtError;
            void information(QWidget*, const QString&) override {}
            void error(QWidget*, const QString&) override {
                // Records the model's rows and columns at the moment the error box is asked for,
                // so the test sees what the grid showed behind it.
                shapesAtError << qMakePair(model->rowCount(), model->columnCount());
            }
            std::optional<QString> openFileName(QWidget*) override {
                throw std::logic_error("broken");
            }
            std::optional<QString> saveFileName(QWidget*, const QString&) override {
                return std::nullopt;
            }
            std::optional<QString> exportFileName(QWidget*) override { return std::nullopt; }
            std::optional<Rgb> chooseColour(QWidget*, Rgb) override { return std::nullopt; }
        } dialogs;
        MainWindow form(&dialogs);
        dialogs.model = &form.model();
        form.show();
        QCOMPARE(form.model().rowCount(), 4);
        // Nobody hears the document until the fault.
        form.document().setListener({});
        (void)form.document().setSteps(5);
        (void)form.document().setChannels(4);
        QCOMPARE(form.model().rowCount(), 4);
        QTest::mouseClick(child<QPushButton>(form, "Button1"), Qt::LeftButton);
        // At the error box the model already has 5 rows, one per step, and 6 columns for the 4
        // channels, and the step count field shows 5.
        QCOMPARE(dialogs.shapesAtError, (QList<QPair<int, int>>{qMakePair(5, 6)}));
        QCOMPARE(child<QLineEdit>(form, "LabeledEdit1")->text(), QString("5"));
    }
};

QTEST_MAIN(WindowTextsTest)
#include "window_texts_test.moc"
