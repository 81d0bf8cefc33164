/*
 * Checks that keys alone select blocks in a table of four channels, starting from the cell editor
 * of channel 2 at step 2. Each data row types an optional text, presses its keys and compares the
 * block. Other tests check that a click ends such a block and that a ramp can be run by keys.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <vector>

#include "app/block_editing.h"
#include "form_fixture.h"
#include "table/step_limits.h"

// Lets CellBlock serve as a column of the test data and be read by QFETCH.
Q_DECLARE_METATYPE(CellBlock)

char* toString(const CellBlock& block) {
    // QCOMPARE prints a mismatched CellBlock with this, as its two ranges.
    return QTest::toString(QStringLiteral("columns %1 to %2, steps %3 to %4")
                               .arg(block.columns.first)
                               .arg(block.columns.last)
                               .arg(block.rows.first)
                               .arg(block.rows.last));
}

// Blocks selected by keys alone, from the cell editor as from the grid, as in spreadsheets.
class BlockKeysTest : public QObject {
    Q_OBJECT

    FormFixture f_;
    static constexpr int kChannels = 4;
    static constexpr int kLastCol = kFirstChannelCol + kChannels - 1;

    // A key as the window system delivers it: to the open menu, else to the focus widget.
    static void key(QKeyCombination pressed) {
        // An open menu takes keys before the focus widget, so a letter meant for a menu reaches
        // it.
        QWidget* target = QApplication::activePopupWidget();
        if (!target) target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, pressed.key(), pressed.keyboardModifiers());
        // The wait lets the events a key posts be handled before the next key.
        QTest::qWait(10);
    }
    CellBlock block() const { return f_.form->findChild<BlockEditing*>()->selectedBlock(); }
    static CellBlock cells(int firstCol, int lastCol, int firstStep, int lastStep) {
        return {{firstCol, lastCol}, {firstStep, lastStep}};
    }

private slots:
    void init() {
        QLocale::setDefault(QLocale::c());
        f_.create();
        f_.shown();
        f_.child<SpinControl>("UpDown2")->setPosition(kChannels);
        QVERIFY(f_.focusCell(kFirstChannelCol + 1, 2));
    }
    void cleanup() {
        // A menu left open would take the next test's keys, since key() sends to it first.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        f_.destroy();
    }

    void keysSelectTheBlock_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::vector<QKeyCombination>>("keys");
        QTest::addColumn<CellBlock>("expected");
        const int ch2 = kFirstChannelCol + 1;
        const auto shift = [](Qt::Key k) { return Qt::SHIFT | k; };
        QTest::newRow("Shift+Right twice")
            << QString() << std::vector{shift(Qt::Key_Right), shift(Qt::Key_Right)}
            << cells(ch2, ch2 + 2, 2, 2);
        QTest::newRow("Shift+Left")
            << QString() << std::vector{shift(Qt::Key_Left)} << cells(ch2 - 1, ch2, 2, 2);
        // With "12" and the cursor before the 2, the first Shift+Right selects that character, and
        // the second, at the end of the text, adds the next column.
        QTest::newRow("Shift+Right inside the text selects text, at its end the next column")
            << "12"
            << std::vector{QKeyCombination(Qt::Key_Left), shift(Qt::Key_Right),
                           shift(Qt::Key_Right)}
            << cells(ch2, ch2 + 1, 2, 2);
        // From the end of "12", Shift+Left selects text only, and the block stays one cell.
        QTest::newRow("Shift+Left inside the text selects text")
            << "12" << std::vector{shift(Qt::Key_Left)} << cells(ch2, ch2, 2, 2);
        QTest::newRow("Shift+Left at the start of the text")
            << "12" << std::vector{QKeyCombination(Qt::Key_Home), shift(Qt::Key_Left)}
            << cells(ch2 - 1, ch2, 2, 2);
        // Shift+Home and Shift+End stretch to the first and last column of the block area,
        // kHoldCol and kLastCol.
        QTest::newRow("Shift+Home")
            << QString() << std::vector{shift(Qt::Key_Home)} << cells(kHoldCol, ch2, 2, 2);
        QTest::newRow("Shift+End")
            << QString() << std::vector{shift(Qt::Key_End)} << cells(ch2, kLastCol, 2, 2);
        // Shift+Space takes the whole step, and Shift+Down then adds the next whole step.
        QTest::newRow("Shift+Space")
            << QString() << std::vector{shift(Qt::Key_Space)} << cells(kHoldCol, kLastCol, 2, 2);
        QTest::newRow("Shift+Space, Shift+Down: whole steps")
            << QString() << std::vector{shift(Qt::Key_Space), shift(Qt::Key_Down)}
            << cells(kHoldCol, kLastCol, 2, 3);
        // Ctrl+Space takes the whole column, and Shift+Right then adds the next whole column.
        QTest::newRow("Ctrl+Space") << QString() << std::vector{Qt::CTRL | Qt::Key_Space}
                                    << cells(ch2, ch2, 1, kInitialSteps);
        QTest::newRow("Ctrl+Space, Shift+Right: whole columns")
            << QString() << std::vector{Qt::CTRL | Qt::Key_Space, shift(Qt::Key_Right)}
            << cells(ch2, ch2 + 1, 1, kInitialSteps);
        QTest::newRow("Ctrl+A") << QString() << std::vector{Qt::CTRL | Qt::Key_A}
                                << cells(kHoldCol, kLastCol, 1, kInitialSteps);
    }
    void keysSelectTheBlock() {
        QFETCH(QString, typed);
        QFETCH(std::vector<QKeyCombination>, keys);
        QFETCH(CellBlock, expected);
        if (!typed.isEmpty()) QTest::keyClicks(f_.editor(), typed);
        for (const QKeyCombination& pressed : keys) key(pressed);
        QCOMPARE(block(), expected);
        // The text stays as typed: no key of a block reached it as a character.
        QCOMPARE(QString::fromStdString(f_.cell(kFirstChannelCol + 1, 2)),
                 typed.isEmpty() ? QStringLiteral("0") : typed);
    }

    // A block selected by keys is a block like any other: a plain click on a cell ends it.
    void aClickEndsABlockSelectedByKeys_data() {
        QTest::addColumn<QKeyCombination>("pressed");
        QTest::newRow("Ctrl+A") << (Qt::CTRL | Qt::Key_A);
        QTest::newRow("Ctrl+Space") << (Qt::CTRL | Qt::Key_Space);
        QTest::newRow("Shift+Space") << (Qt::SHIFT | Qt::Key_Space);
    }
    void aClickEndsABlockSelectedByKeys() {
        QFETCH(QKeyCombination, pressed);
        key(pressed);
        // Each key must select more than one cell, or the click would prove nothing.
        QVERIFY(block().cellCount() > 1);
        f_.click(kFirstChannelCol + 2, 3);
        QCOMPARE(block(), cells(kFirstChannelCol + 2, kFirstChannelCol + 2, 3, 3));
        f_.click(kFirstChannelCol, 1);
        QCOMPARE(block(), cells(kFirstChannelCol, kFirstChannelCol, 1, 1));
    }

    void aRampOverTheChannelsByKeysAlone() {
        f_.put(kFirstChannelCol, 2, "0");
        f_.put(kLastCol, 2, "90");
        // Shift+Space selects step 2 across the table; Alt+B opens a menu and D picks the ramp
        // over the channels from it.
        key(Qt::SHIFT | Qt::Key_Space);
        key(Qt::ALT | Qt::Key_B);
        key(QKeyCombination(Qt::Key_D));
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // The ramp runs from 0 in the first channel to 90 in the fourth, which is 30 per channel.
        QCOMPARE(f_.cell(kFirstChannelCol + 1, 2), std::string("30"));
        QCOMPARE(f_.cell(kFirstChannelCol + 2, 2), std::string("60"));
    }
};

// QTEST_MAIN runs each private slot as a test, fed by its _data slot's rows where one exists.
QTEST_MAIN(BlockKeysTest)
#include "block_keys_test.moc"
