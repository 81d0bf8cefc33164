/*
 * Tests the bar that, as the window starts, offers the unsaved work of a program that ended. Each
 * test first writes an ended session into the recovery folder the app reads, then creates and
 * shows the form. It checks the bar's text and place, that keyboard focus stays in the grid, and
 * what restoring, discarding or the menu entry do. The state folder is removed before and after
 * every test, so no session is carried from one test to the next.
 */
#include "app/recovery_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/panels/control_panel.h"
#include "file/recovery_folder.h"
#include "form_fixture.h"
#include "table/step_limits.h"
#include "table/step_table.h"

namespace {

// 17.12.2026, 10:42:30 UTC.
constexpr std::int64_t kWrittenAt = 1797504150;

// Builds the folder from the same environment values the app uses, so the test writes its session
// where the form will look for it.
std::string stateFolder() {
    return recoveryFolderPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

// The session of a program that ended with 6 steps of 3 channels unsaved, 77 in channel 2 of
// step 5; returns its recovery file.
std::string leaveEndedSession() {
    StepTable table;
    // Three channel columns on top of the grid's extra columns.
    table.setColumnCount(3 + kExtraCols);
    table.setRowCount(7);
    // The offset 1 from the first channel column is what makes this channel 2.
    table.setCell(kFirstChannelCol + 1, 5, "77");
    RecoverySession ended(stateFolder());
    ended.write({6, 3, kWrittenAt, table.snapshot(), {}});
    return ended.recoveryPath();
}

bool keyboardInGrid(const FormFixture& f) {
    const QWidget* focus = QApplication::focusWidget();
    // Counts focus on any widget inside the grid, such as its cell editor, and is false when no
    // widget has focus.
    return focus && (focus == f.grid() || f.grid()->isAncestorOf(focus));
}

}  // namespace

// The offer of an ended program's unsaved work above the grid, as the window starts.
class RecoveryBarTest : public QObject {
    Q_OBJECT

    FormFixture f_;

    RecoveryBar* bar() const { return f_.child<RecoveryBar>("RecoveryBar"); }
    void removeEverySession() {
        std::error_code ignored;
        // The error code keeps a missing folder from throwing.
        std::filesystem::remove_all(stateFolder(), ignored);
    }

private slots:
    void initTestCase() {
        // Makes the offer's date and time come out in UTC, so the label matches the time in
        // kWrittenAt's comment.
        qputenv("TZ", "UTC");
        tzset();
    }
    void init() { removeEverySession(); }
    void cleanup() {
        f_.destroy();
        removeEverySession();
    }

    void nothingToOfferShowsNoBar() {
        f_.create();
        f_.shown();
        QVERIFY(!bar()->isVisible());
        QVERIFY(keyboardInGrid(f_));
    }

    void offerStandsAboveTheGridAndLeavesTheKeyboardThere() {
        leaveEndedSession();
        f_.create();
        f_.shown();
        QVERIFY(bar()->isVisible());
        QCOMPARE(bar()->offerLabel->text(),
                 QString::fromUtf8("Ungesicherte Änderungen vom 17.12.2026, 10:42 (6 × 3) können "
                                   "wiederhergestellt werden."));
        QCOMPARE(bar()->restoreButton->text(), QString("Wiederherstellen"));
        QCOMPARE(bar()->discardButton->text(), QString("Verwerfen"));
        const QRect panel = f_.child<ControlPanel>("Panel1")->geometry();
        // The bar must lie below the control panel and end above the grid.
        QVERIFY(bar()->geometry().top() >= panel.bottom());
        QVERIFY(bar()->geometry().bottom() < f_.grid()->geometry().top());
        // The label gets at least its preferred width, so the offer text is not cut off.
        QVERIFY(bar()->offerLabel->width() >= bar()->offerLabel->sizeHint().width());
        QVERIFY(keyboardInGrid(f_));
        // What is typed goes into the grid, not to a button of the bar.
        QVERIFY(f_.focusCell(kFirstChannelCol, 1));
        QTest::keyClicks(f_.editor(), "42");
        QCOMPARE(f_.cell(kFirstChannelCol, 1), std::string("42"));
        QTest::keyClick(f_.editor(), Qt::Key_Tab);
        QVERIFY(keyboardInGrid(f_));
        QTest::mouseClick(bar()->discardButton, Qt::LeftButton);
        QVERIFY(keyboardInGrid(f_));
    }

    void restoreTakesTheSessionBack() {
        leaveEndedSession();
        f_.create();
        f_.shown();
        QVERIFY(f_.focusCell(kFirstChannelCol, 2));
        QTest::mouseClick(bar()->restoreButton, Qt::LeftButton);
        QCOMPARE(f_.form->document().steps(), 6);
        QCOMPARE(f_.form->document().channels(), 3);
        QCOMPARE(f_.cell(kFirstChannelCol + 1, 5), std::string("77"));
        QVERIFY(!bar()->isVisible());
        QVERIFY(keyboardInGrid(f_));
        // Fires the signal the menu sends before it opens, so the entry's enabled state is brought
        // up to date before it is checked.
        emit f_.child<QMenu>("Datei1")->aboutToShow();
        QVERIFY(!f_.child<QAction>("LetzteSitzungwiederherstellen1")->isEnabled());
    }

    void theMenuEntryTakesTheBarAlong() {
        leaveEndedSession();
        f_.create();
        f_.shown();
        f_.child<QAction>("LetzteSitzungwiederherstellen1")->trigger();
        QCOMPARE(f_.form->document().steps(), 6);
        QVERIFY(!bar()->isVisible());
    }

    void discardForgetsTheSessionAndChangesNothing() {
        const std::string path = leaveEndedSession();
        f_.create();
        f_.shown();
        QTest::mouseClick(bar()->discardButton, Qt::LeftButton);
        QVERIFY(!bar()->isVisible());
        // Discarding leaves the document at its initial size.
        QCOMPARE(f_.form->document().steps(), kInitialSteps);
        QCOMPARE(f_.form->document().channels(), kInitialChannels);
        QVERIFY(!std::filesystem::exists(path));
        emit f_.child<QMenu>("Datei1")->aboutToShow();
        QVERIFY(!f_.child<QAction>("LetzteSitzungwiederherstellen1")->isEnabled());
        // A fresh start after discarding finds no session, so no bar is offered.
        f_.create();
        f_.shown();
        QVERIFY(!bar()->isVisible());
    }
};

// Creates a full QApplication, since these tests show widgets and move keyboard focus.
QTEST_MAIN(RecoveryBarTest)
#include "recovery_bar_test.moc"
