/*
 * Tests the main window through FormFixture: its caption, first table, object names, layout, count
 * fields, cell editing and model, plus two text helpers for error boxes and save names. init
 * builds a fresh window without showing it, and tests that need a shown window call shownForm
 * first. form_ is a reference into the fixture, so it always sees the current window. Text
 * coordinates put headers in row 0 and column 0, so the table has one row more than the model.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <unordered_set>
#include <vector>

#include "app/app_texts.h"
#include "app/grid/step_grid.h"
#include "app/grid/step_table_model.h"
#include "app/panels/generator_panel.h"
#include "app/panels/spin_control.h"
#include "form_fixture.h"

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    FormFixture f_;
    // Bound to the fixture's pointer, so a window recreated by the fixture is seen here as well.
    std::unique_ptr<MainWindow>& form_ = f_.form;

    MainWindow& shownForm() { return f_.shown(); }
    QString shown(int col, int row) { return f_.text(col, row); }
    QLineEdit* cellEditor() { return f_.editor(); }
    void focusCell(int col, int row) { QVERIFY(f_.focusCell(col, row)); }
    static void retype(QLineEdit* field, const QString& text) { FormFixture::retype(field, text); }

private slots:
    void init() {
        QLocale::setDefault(QLocale::c());
        f_.create();
    }
    void cleanup() { f_.destroy(); }

    void captionBeforeAndAfterActivation() {
        // The caption changes once the window is shown.
        QCOMPARE(form_->windowTitle(), QString::fromUtf8("Varolux 1.02"));
        shownForm();
        QCOMPARE(form_->windowTitle(), QString::fromUtf8("Varolux Version 1.02"));
    }

    void firstTableBeforeItIsShown() {
        // Before showing, the table has four steps and four columns: two times and two channels,
        // every cell 0.
        QCOMPARE(form_->model().rowCount(), 4);
        QCOMPARE(form_->model().columnCount(), 4);
        QCOMPARE(shown(1, 0), QString("Haltezeit"));
        QCOMPARE(shown(2, 0), QString("Dimmzeit"));
        QCOMPARE(shown(3, 0), QString("Kanal 1"));
        QCOMPARE(shown(4, 0), QString("Kanal 2"));
        for (int r = 1; r <= 4; ++r) {
            QCOMPARE(shown(0, r), QString("Schritt %1").arg(r));
            for (int c = 1; c <= 4; ++c) QCOMPARE(shown(c, r), QString("0"));
        }
        QCOMPARE(child<QLineEdit>(*form_, "LabeledEdit1")->text(), QString("4"));
        QCOMPARE(child<QLineEdit>(*form_, "LabeledEdit2")->text(), QString("2"));
    }

    // Automation and the tests find a control by its object name, so no name may stand for two
    // objects. Qt names some parts itself (qt_…, a tab bar's scroll buttons): not the program's.
    void everyObjectNameNamesOneObject() {
        shownForm();
        // Opening the preview creates its widgets, so their names are checked too.
        child<QAction>(*form_, "Vorschau1")->trigger();
        QVERIFY(f_.preview());
        QMap<QString, int> uses;
        for (const QObject* object : form_->findChildren<QObject*>()) {
            if (qobject_cast<const QTabBar*>(object->parent())) continue;
            const QString name = object->objectName();
            if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) ++uses[name];
        }
        QStringList shared;
        for (auto use = uses.cbegin(); use != uses.cend(); ++use)
            if (use.value() > 1) shared << use.key();
        QCOMPARE(shared, QStringList());
        // These spot checks show the walk reached named program widgets, so an empty map cannot
        // pass.
        QVERIFY(uses.contains(QStringLiteral("Panel1")));
        QVERIFY(uses.contains(QStringLiteral("PlayButton")));
    }

    void layoutAsDesigned() {
        shownForm();
        // Exact rectangles pin the designed layout, so any change of size or place fails here.
        QCOMPARE(child<QLineEdit>(*form_, "LabeledEdit1")->geometry(), QRect(104, 32, 121, 21));
        QCOMPARE(child<SpinControl>(*form_, "UpDown2")->geometry(), QRect(377, 32, 15, 21));
        QCOMPARE(child<QWidget>(*form_, "Panel1")->height(), 121);
        QCOMPARE(child<StepGrid>(*form_, "StringGrid1")->horizontalHeader()->defaultSectionSize(),
                 64);
        QCOMPARE(child<StepGrid>(*form_, "StringGrid1")->verticalHeader()->defaultSectionSize(),
                 24);
        QCOMPARE(child<QLabel>(*form_, "LabeledEdit1Label")->text(),
                 QString::fromUtf8("Anzahl der Schritte"));
        QCOMPARE(child<QLabel>(*form_, "LabeledEdit2Label")->text(),
                 QString::fromUtf8("Anzahl der Kanäle"));
        QVERIFY(!child<GeneratorPanel>(*form_, "PageControl1")->isVisible());
    }

    void typingTheStepCountResizesAtEveryDigit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("12") << QString("12") << QList<int>{1, 12};
        // Each keystroke resizes at once: 2, 20, 200, and the fourth digit leaves 200, the top.
        QTest::newRow("2000 stops at 200") << QString("2000") << QList<int>{2, 20, 200, 200};
        // The x after 7 leaves the count at 7.
        QTest::newRow("garbage keeps the count") << QString("7x") << QList<int>{7, 7};
    }
    void typingTheStepCountResizesAtEveryDigit() {
        QFETCH(QString, typed);
        QFETCH(QList<int>, steps);
        shownForm();
        // Emptying the field keeps the previous 4 steps.
        retype(child<QLineEdit>(*form_, "LabeledEdit1"), {});
        QCOMPARE(form_->model().rowCount(), 4);
        for (int i = 0; i < typed.size(); ++i) {
            QTest::keyClick(child<QLineEdit>(*form_, "LabeledEdit1"), typed[i].toLatin1());
            // The table holds the header row on top of the model's rows.
            QCOMPARE(form_->table().rowCount(), steps[i] + 1);
            QCOMPARE(form_->model().rowCount(), steps[i]);
        }
        QCOMPARE(shown(0, steps.back()), QString("Schritt %1").arg(steps.back()));
    }

    void arrowsStopAtTheRange() {
        shownForm();
        retype(child<QLineEdit>(*form_, "LabeledEdit1"), "1");
        // At 1 step neither the spin button nor the Down key goes lower; Up goes to 2.
        QTest::mouseClick(child<SpinControl>(*form_, "UpDown1")->downButton(), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(*form_, "LabeledEdit1")->text(), QString("1"));
        QCOMPARE(form_->document().steps(), 1);
        QTest::keyClick(child<QLineEdit>(*form_, "LabeledEdit1"), Qt::Key_Down);
        QCOMPARE(form_->document().steps(), 1);
        QTest::keyClick(child<QLineEdit>(*form_, "LabeledEdit1"), Qt::Key_Up);
        QCOMPARE(form_->document().steps(), 2);
        QCOMPARE(form_->model().rowCount(), 2);

        // 504 channels is the top, so the up button keeps 504. The model then has 506 columns: two
        // times plus 504 channels.
        retype(child<QLineEdit>(*form_, "LabeledEdit2"), "504");
        QTest::mouseClick(child<SpinControl>(*form_, "UpDown2")->upButton(), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(*form_, "LabeledEdit2")->text(), QString("504"));
        QCOMPARE(form_->model().columnCount(), 506);
    }

    void germanThousandsSeparator() {
        // The locale is set before the fixture rebuilds the window, so the new window uses it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        f_.create();
        shownForm();
        retype(child<QLineEdit>(*form_, "LabeledEdit1"), "999");
        QTest::keyClick(child<QLineEdit>(*form_, "LabeledEdit1"), Qt::Key_Up);
        // 999 plus one shows as 1.000 with the German separator, and the step count is 1000.
        QCOMPARE(child<QLineEdit>(*form_, "LabeledEdit1")->text(), QString("1.000"));
        QCOMPARE(form_->document().steps(), 1000);
        QCOMPARE(form_->table().rowCount(), 1001);
        QTest::keyClick(child<QLineEdit>(*form_, "LabeledEdit1"), Qt::Key_Up);
        // A further Up keeps 1.000, so 1000 is the top step count.
        QCOMPARE(child<QLineEdit>(*form_, "LabeledEdit1")->text(), QString("1.000"));
        // The grouped text parses back to 1000, and Down from there gives 999 without a separator.
        retype(child<QLineEdit>(*form_, "LabeledEdit1"), "1.000");
        QCOMPARE(form_->document().steps(), 1000);
        QTest::keyClick(child<QLineEdit>(*form_, "LabeledEdit1"), Qt::Key_Down);
        QCOMPARE(child<QLineEdit>(*form_, "LabeledEdit1")->text(), QString("999"));
    }

    void typingIntoACellChangesItAtEveryKeystroke() {
        shownForm();
        focusCell(3, 2);
        // Each keystroke writes the raw text to the table at once.
        QTest::keyClicks(cellEditor(), "30");
        QCOMPARE(form_->table().cell(3, 2), std::string("30"));
        QTest::keyClick(cellEditor(), '0');
        QCOMPARE(form_->table().cell(3, 2), std::string("300"));
        // Tab refreshes 300 to 255 and moves one column right, to model row 1, column 3.
        QTest::keyClick(cellEditor(), Qt::Key_Tab);
        QCOMPARE(shown(3, 2), QString("255"));
        QTRY_VERIFY(cellEditor());
        QCOMPARE(child<StepGrid>(*form_, "StringGrid1")->currentIndex(),
                 form_->model().index(1, 3));
    }

    void movingWithTheArrowKeysRefreshes() {
        shownForm();
        focusCell(1, 1);
        // Down clamps 70000 to 65535 and moves to step 2.
        QTest::keyClicks(cellEditor(), "70000");
        QTest::keyClick(cellEditor(), Qt::Key_Down);
        QCOMPARE(shown(1, 1), QString("65535"));
        QCOMPARE(form_->currentStep(), 2);
        QTRY_VERIFY(cellEditor());
        // abc stays raw while the caret moves inside it.
        QTest::keyClicks(cellEditor(), "abc");
        // Left and Right move the caret inside the text, and leave the cell only at its ends.
        QTest::keyClick(cellEditor(), Qt::Key_Left);
        QTest::keyClick(cellEditor(), Qt::Key_Right);
        QCOMPARE(child<StepGrid>(*form_, "StringGrid1")->currentIndex(),
                 form_->model().index(1, 0));
        QCOMPARE(form_->table().cell(1, 2), std::string("abc"));
        // Right at the end of the text leaves the cell, which refreshes abc to 0 and moves to
        // model column 1.
        QTest::keyClick(cellEditor(), Qt::Key_Right);
        QCOMPARE(shown(1, 2), QString("0"));
        QCOMPARE(child<StepGrid>(*form_, "StringGrid1")->currentIndex(),
                 form_->model().index(1, 1));
    }

    void editorStaysOpenAfterEnterAndEscape() {
        shownForm();
        focusCell(3, 1);
        QTest::keyClicks(cellEditor(), "12");
        QLineEdit* editor = cellEditor();
        // Neither Return nor Escape closes the editor or reverts the text.
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(cellEditor(), editor);
        QCOMPARE(editor->text(), QString("12"));
        QCOMPARE(form_->table().cell(3, 1), std::string("12"));
        // The next key replaces the whole text, so the cell holds 7 and not 127.
        QTest::keyClick(editor, '7');
        QCOMPARE(form_->table().cell(3, 1), std::string("7"));
    }

    void leavingTheGridRefreshes() {
        shownForm();
        focusCell(4, 3);
        // The leading space is kept while editing, and moving focus to the channel field refreshes
        // the cell to 7.
        QTest::keyClicks(cellEditor(), " 7");
        QCOMPARE(form_->table().cell(4, 3), std::string(" 7"));
        child<QLineEdit>(*form_, "LabeledEdit2")->setFocus();
        QTRY_COMPARE(shown(4, 3), QString("7"));
    }

    void modelPassesTheModelTester() {
        // The tester checks the model's signals and answers on every change made below.
        QAbstractItemModelTester tester(&form_->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        child<SpinControl>(*form_, "UpDown1")->setPosition(30);
        child<SpinControl>(*form_, "UpDown2")->setPosition(40);
        // The current cell goes with the removed rows and columns: the grid moves it, which must
        // not refresh or resize in the middle of the removal.
        shownForm();
        child<StepGrid>(*form_, "StringGrid1")->setFocus();
        // The current cell is at model row 25, column 35 before the shrink to 3 steps, which moves
        // it to row 2.
        child<StepGrid>(*form_, "StringGrid1")->setCurrentIndex(form_->model().index(25, 35));
        QTRY_VERIFY(cellEditor());
        child<SpinControl>(*form_, "UpDown1")->setPosition(3);
        QCOMPARE(child<StepGrid>(*form_, "StringGrid1")->currentIndex().row(), 2);
        QCOMPARE(shown(0, 3), QString("Schritt 3"));
        child<SpinControl>(*form_, "UpDown2")->setPosition(1);
        // One channel leaves three columns: two times and one channel.
        QCOMPARE(form_->model().columnCount(), 3);
    }

    // A screen reader that has read cells holds a persistent index of each, and Qt keeps them in
    // a hash of the index's row, column and id. Cells that share hash values make every removal
    // of rows, and closing the window, run through all the others (minutes for 20 000 cells).
    void readCellsHashApartAndFollowTheRows() {
        child<SpinControl>(*form_, "UpDown1")->setPosition(1000);
        child<SpinControl>(*form_, "UpDown2")->setPosition(504);
        const StepTableModel& model = form_->model();
        constexpr int kReadRows = 40;
        constexpr int kReadColumns = 500;
        // The mask with kBuckets - 1 keeps the low 15 bits, the slot in a table of that size.
        constexpr std::size_t kBuckets = 32768;  // QHash's table for 20 000 entries
        std::vector<QPersistentModelIndex> read;
        std::unordered_set<std::size_t> hashes;
        std::unordered_set<std::size_t> buckets;
        // Each of the 40 × 500 = 20 000 cells is kept as a persistent index, and both its hash and
        // its slot are recorded.
        for (int row = 0; row < kReadRows; ++row) {
            for (int column = 0; column < kReadColumns; ++column) {
                const QModelIndex index = model.index(row, column);
                read.emplace_back(index);
                hashes.insert(qHash(index, 0));
                buckets.insert(qHash(index, 0) & (kBuckets - 1));
            }
        }
        // No two indexes share a hash.
        QCOMPARE(hashes.size(), read.size());
        // Spread as random numbers would be: about 15 000 buckets in use, not 1 100.
        QVERIFY2(buckets.size() > 12000, qPrintable(QString::number(buckets.size())));

        // This index is row 3, column 7. Shrinking to 4 steps keeps rows 0 to 3, so it survives in
        // place while every index on row 4 becomes invalid.
        const QPersistentModelIndex kept = read[3 * kReadColumns + 7];
        child<SpinControl>(*form_, "UpDown1")->setPosition(4);
        QCOMPARE(kept.row(), 3);
        QCOMPARE(kept.column(), 7);
        QCOMPARE(QModelIndex(kept), model.index(3, 7));
        QVERIFY(!read[4 * kReadColumns].isValid());
        QVERIFY(read[3 * kReadColumns].isValid());
    }

    void errorBoxAddsAFullStop_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // A full stop is added after a letter or a digit; texts ending in other punctuation, and
        // empty text, stay as they are.
        QTest::newRow("letter") << "Datei nicht gefunden"
                                << "Datei nicht gefunden.";
        QTest::newRow("digit") << "E/A-Fehler 21"
                               << "E/A-Fehler 21.";
        QTest::newRow("full stop") << "Fertig."
                                   << "Fertig.";
        QTest::newRow("below it") << "Fertig!"
                                  << "Fertig!";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorBoxAddsAFullStop() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(text), shown);
    }

    void saveNameGetsTheExtension_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        // The .dmx extension is added only when the file name itself has none, so a dot in a
        // folder name does not count.
        QTest::newRow("plain") << "/tmp/show"
                               << "/tmp/show.dmx";
        QTest::newRow("own extension") << "/tmp/show.bin"
                                       << "/tmp/show.bin";
        QTest::newRow("dotted folder") << "/tmp/a.b/show"
                                       << "/tmp/a.b/show.dmx";
    }
    void saveNameGetsTheExtension() {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QCOMPARE(withAnimationExtension(typed), name);
    }
};

// Creates the QApplication and runs MainWindowTest.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
