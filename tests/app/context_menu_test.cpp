/*
 * Checks the grid's context menu, and the undo and redo keys while the cell editor is open. Right
 * clicks go to the window handle at the mapped point, so Qt picks the widget under the pointer and
 * turns the press into that widget's context menu event. A timer closes any other popup, so its
 * own event loop cannot hold the test. Each test starts from a shown window with four steps whose
 * first channel holds 11, 22, 33 and 44, and focuses channel 1 of step 2 before acting.
 */
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <array>

#include "form_fixture.h"

// Where a right click lands; target maps each place to a widget and a point in that widget's
// coordinates.
enum class Place { CurrentCellEditor, OtherCell, RowLabel, ColumnHeader, EmptyArea };
Q_DECLARE_METATYPE(Place)

// Right clicks and undo keys in the grid, sent to the window as the window system sends them,
// so that Qt itself turns a right press into the context menu event of the widget under it.
class ContextMenuTest : public QObject {
    Q_OBJECT

private:
    FormFixture f_;

    void putSteps() {
        // Steps A, B, C, D, told apart by their first channel.
        const std::array steps{"11", "22", "33", "44"};
        // Column 3 is channel 1.
        for (int r = 1; r <= 4; ++r) f_.form->document().setCell(3, r, steps[r - 1]);
    }
    QStringList channelOne() const {
        QStringList texts;
        // Table row 0 holds the headers, so steps run from 1 to rowCount − 1.
        for (int r = 1; r < f_.form->table().rowCount(); ++r) {
            texts << QString::fromStdString(f_.cell(3, r));
        }
        return texts;
    }
    // The widget under the place and the point in it.
    std::pair<QWidget*, QPoint> target(Place place) const {
        StepGrid* grid = f_.grid();
        switch (place) {
            case Place::CurrentCellEditor:
                // The editor focusCell opened on the current cell, hit at its centre.
                return {f_.editor(), f_.editor()->rect().center()};
            case Place::OtherCell:
                return {grid->viewport(), f_.cellCentre(4, 4)};
            case Place::RowLabel: {
                QHeaderView* labels = grid->verticalHeader();
                // Section 2 is the label of step 3, not of the current step 2.
                const int y = labels->sectionViewportPosition(2) + labels->sectionSize(2) / 2;
                return {labels->viewport(), QPoint(labels->width() / 2, y)};
            }
            case Place::ColumnHeader: {
                QHeaderView* header = grid->horizontalHeader();
                // Section 2 is the first channel column.
                const int x = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
                return {header->viewport(), QPoint(x, header->height() / 2)};
            }
            case Place::EmptyArea:
                // 20 pixels in from the viewport's bottom-right corner, past the last cells.
                return {grid->viewport(), grid->viewport()->rect().bottomRight() - QPoint(20, 20)};
        }
        // Reached for no listed Place; the null widget fails the caller's QVERIFY.
        return {};
    }
    // Right-clicks as a user does and names the popup that opened. A menu other than the
    // grid's is closed at once, so that its own event loop cannot hold the test.
    QString rightClick(QWidget* widget, QPoint at) {
        QString other;
        QTimer closeOthers;
        // Polls every 10 ms: a popup other than the grid's menu has its class name recorded and is
        // closed.
        connect(&closeOthers, &QTimer::timeout, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (popup && popup != f_.child<QMenu>("popup_liste")) {
                other = QString::fromLatin1(popup->metaObject()->className());
                popup->close();
            }
        });
        closeOthers.start(10);
        QTest::mouseClick(f_.form->windowHandle(), Qt::RightButton, {},
                          widget->mapTo(f_.form.get(), at));
        // 30 ms lets the menu open and the poll run at least twice.
        QTest::qWait(30);
        closeOthers.stop();
        // A foreign popup's class name comes first; otherwise the open popup's object name, or
        // empty when none is open.
        if (!other.isEmpty()) return other;
        const QWidget* popup = QApplication::activePopupWidget();
        return popup ? popup->objectName() : QString();
    }
    void choose(QAction* item) {
        QMenu* menu = f_.child<QMenu>("popup_liste");
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }

private slots:
    void init() {
        QLocale::setDefault(QLocale::c());
        f_.create();
        f_.shown();
        putSteps();
    }
    void cleanup() {
        // Closes any popup still open before the window is destroyed.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        f_.destroy();
    }

    void rightClickAnywhereOpensTheGridMenu_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QStringList>("after");
        // The menu acts on the current step 2 wherever it was opened, so a delete removes "22".
        const QStringList deleted{"11", "33", "44"};
        QTest::newRow("current cell, editor open") << Place::CurrentCellEditor << false << deleted;
        QTest::newRow("other cell") << Place::OtherCell << false << deleted;
        QTest::newRow("label of step 3") << Place::RowLabel << false << deleted;
        QTest::newRow("column header") << Place::ColumnHeader << false << deleted;
        QTest::newRow("empty area") << Place::EmptyArea << false << deleted;
        // Insert from step 3's label still works on step 2 and puts a copy of "22" after it.
        QTest::newRow("insert from step 3's label")
            << Place::RowLabel << true << QStringList{"11", "22", "22", "33", "44"};
    }
    void rightClickAnywhereOpensTheGridMenu() {
        QFETCH(Place, place);
        QFETCH(bool, insert);
        QFETCH(QStringList, after);
        QVERIFY(f_.focusCell(3, 2));
        StepGrid* grid = f_.grid();
        const QModelIndex current = grid->currentIndex();
        const QModelIndexList selected = grid->selectionModel()->selectedIndexes();

        const auto [widget, at] = target(place);
        QVERIFY(widget);
        QCOMPARE(rightClick(widget, at), QString("popup_liste"));
        // The right click may move neither the current cell, the selection nor the current step.
        QCOMPARE(grid->currentIndex(), current);
        QCOMPARE(grid->selectionModel()->selectedIndexes(), selected);
        QCOMPARE(f_.form->currentStep(), 2);

        choose(insert ? f_.child<QAction>("Zeileeinfgen") : f_.child<QAction>("Zeilelschen2"));
        QVERIFY(!f_.child<QMenu>("popup_liste")->isVisible());
        QCOMPARE(channelOne(), after);
    }

    void editorLeavesUndoKeysToTheWindow_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("undo") << QKeySequence(QKeySequence::Undo);
        QTest::newRow("redo") << QKeySequence(QKeySequence::Redo);
    }
    void editorLeavesUndoKeysToTheWindow() {
        QFETCH(QKeySequence, keys);
        const bool undo = keys == QKeySequence(QKeySequence::Undo);
        QAction* windowAction =
            undo ? f_.child<QAction>("Rckgngig1") : f_.child<QAction>("Wiederherstellen1");
        // Counts only the action under test; for redo, the undo sent first reaches the other
        // action.
        QSignalSpy reached(windowAction, &QAction::triggered);

        QVERIFY(f_.focusCell(3, 2));
        const QString before = QString::fromStdString(f_.cell(3, 2));
        QTest::keyClicks(f_.editor(), "12");
        // Redo needs something to redo, so an undo is sent first.
        if (!undo) QTest::keySequence(f_.editor(), QKeySequence(QKeySequence::Undo));
        QTest::keySequence(f_.editor(), keys);
        QCOMPARE(reached.count(), 1);
        // The window's undo takes the typing back as a whole; the editor's own would leave "1".
        const QString shown = undo ? before : QString("12");
        // Retries until the editor shows the text the window's action restored.
        QTRY_COMPARE(f_.editor()->text(), shown);
        QCOMPARE(f_.cell(3, 2), shown.toStdString());

        // With the window's actions off the keys still leave the text alone.
        QTest::keyClicks(f_.editor(), "5");
        const QString typed = f_.editor()->text();
        // With both actions disabled, the editor must still not run its own undo or redo on the
        // typed "5".
        f_.child<QAction>("Rckgngig1")->setEnabled(false);
        f_.child<QAction>("Wiederherstellen1")->setEnabled(false);
        QTest::keySequence(f_.editor(), keys);
        QCOMPARE(f_.editor()->text(), typed);
    }
};

QTEST_MAIN(ContextMenuTest)
#include "context_menu_test.moc"
