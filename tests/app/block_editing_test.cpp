/*
 * Drives the edit menu's block operations as a user would, through keys in the grid or the open
 * cell editor, the menu's actions, header clicks and mouse drags. Each test starts from a shown
 * form of four steps whose cells hold known numbers. It then selects a block and acts on it. Last
 * it checks the cell texts, the clipboard, the model's signals, the recorded dialogs and the undo
 * text.
 */
#include "app/block_editing.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <string>

#include "form_fixture.h"
#include "table/step_limits.h"

// The edit menu's block operations as a user reaches them: the keys in the cell editor, the menu,
// the dialog, and the ways of selecting a block.
class BlockEditingTest : public QObject {
    Q_OBJECT

    FormFixture f_;

    BlockEditing& blocks() { return *f_.child<BlockEditing>("blockEditing"); }
    CellBlock selected() { return blocks().selectedBlock(); }
    // Corners are given column then step, and the CellBlock holds a column range and a step range:
    // block(2, 1, 3, 2) is columns 2 to 3 of steps 1 to 2.
    static CellBlock block(int firstCol, int firstRow, int lastCol, int lastRow) {
        return {{firstCol, lastCol}, {firstRow, lastRow}};
    }
    // Channel 1 of step r holds 10 r, channel 2 holds 10 r + 1, the times r and 100 + r.
    void putSteps() {
        for (int r = 1; r <= f_.form->document().steps(); ++r) {
            f_.put(1, r, std::to_string(r).c_str());
            f_.put(2, r, std::to_string(100 + r).c_str());
            f_.put(3, r, std::to_string(10 * r).c_str());
            f_.put(4, r, std::to_string(10 * r + 1).c_str());
        }
        // Clearing the history after the refresh lets a test expect undo to be disabled until its
        // own action.
        f_.form->document().refresh();
        f_.form->document().clearHistory();
    }
    // Joins columns 1 to 4 with spaces and steps with '|': rows(1, 2) starts as "1 101 10 11|2 102
    // 20 21".
    QString rows(int firstRow, int lastRow) const {
        QString text;
        for (int r = firstRow; r <= lastRow; ++r) {
            for (int c = 1; c <= 4; ++c) text += f_.text(c, r) + (c < 4 ? " " : "");
            text += r < lastRow ? "|" : "";
        }
        return text;
    }
    // Goes to the focused widget, which is the grid or the open cell editor, with Ctrl unless
    // another modifier is given.
    static void key(int k, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(k), modifiers);
    }
    QString undoText() const { return f_.child<QAction>("Rckgngig1")->text().remove('&'); }

private slots:
    void init() {
        QLocale::setDefault(QLocale::c());
        f_.create();
        f_.shown();
        putSteps();
    }
    void cleanup() { f_.destroy(); }

    void menuListsTheBlockOperationsAfterUndo() {
        QStringList entries;
        // Separators become "-" and other entries their text, a space and the shortcut, so an
        // entry without a shortcut ends in a space.
        for (const QAction* action : f_.child<QMenu>("Bearbeiten1")->actions())
            entries << (action->isSeparator()
                            ? QString("-")
                            : action->text().remove('&') + " " + action->shortcut().toString());
        // The check skips the menu's first two entries.
        QCOMPARE(
            entries.mid(2),
            (QStringList{"-", "Ausschneiden Ctrl+X", "Kopieren Ctrl+C",
                         QString::fromUtf8("Einfügen Ctrl+V"), QString::fromUtf8("Löschen Del"),
                         "-", QString::fromUtf8("Werte setzen … "),
                         QString::fromUtf8("Verlauf über die Schritte "),
                         QString::fromUtf8("Verlauf über die Kanäle "), "-",
                         "Schritte nach oben Alt+Up", "Schritte nach unten Alt+Down"}));
    }

    void copyAndPasteWithTheKeysInTheEditor() {
        QVERIFY(f_.focusCell(2, 1));
        f_.click(3, 2, Qt::ShiftModifier);
        QCOMPARE(selected(), block(2, 1, 3, 2));
        QVERIFY(f_.editor());
        // Ctrl+C in the open editor copies the block, not the editor's text: tabs go between
        // values and a newline after each step.
        key(Qt::Key_C);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("101\t10\n102\t20\n"));

        QVERIFY(f_.focusCell(3, 3));
        QSignalSpy changed(&f_.form->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&f_.form->model(), &QAbstractItemModel::modelReset);
        // The 2 by 2 block lands with its top left corner at the focused cell, column 3 of step 3.
        key(Qt::Key_V);
        QCOMPARE(rows(3, 4), QString("3 103 101 10|4 104 102 20"));
        QCOMPARE(reset.count(), 0);
        // The paste sends one dataChanged covering just the pasted cells, and no reset. Model
        // indexes are one less than the fixture's column and step, so (2, 2) to (3, 3) is that
        // block.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toModelIndex(), f_.form->model().index(2, 2));
        QCOMPARE(changed[0][1].toModelIndex(), f_.form->model().index(3, 3));
        QCOMPARE(undoText(), QString::fromUtf8("Rückgängig: Einfügen"));
        key(Qt::Key_Z);
        QCOMPARE(rows(3, 4), QString("3 103 30 31|4 104 40 41"));
    }

    void cutTakesTheBlockAndLeavesZeros() {
        QVERIFY(f_.focusCell(3, 2));
        key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(selected(), block(3, 2, 3, 3));
        // The current cell moved on, with its editor; the block started where it was.
        QCOMPARE(f_.grid()->currentIndex(), f_.form->model().index(2, 2));
        // The editor reaches its new cell only after pending events run, hence the waiting check.
        QTRY_VERIFY(f_.editor());
        QCOMPARE(f_.editor()->geometry().center(), f_.cellCentre(3, 3));
        key(Qt::Key_X);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("20\n30\n"));
        // Cut leaves 0 in each cut cell rather than empty text.
        QCOMPARE(rows(2, 3), QString("2 102 0 21|3 103 0 31"));
        QCOMPARE(undoText(), QString::fromUtf8("Rückgängig: Ausschneiden"));
    }

    void deleteKeyClearsABlockButStaysTheEditorsInOneCell() {
        QVERIFY(f_.focusCell(3, 2));
        // In a single cell, Home and Delete edit the editor's text: deleting the first character
        // of "20" leaves "0", and it is undone as typing.
        key(Qt::Key_Home, {});
        key(Qt::Key_Delete, {});
        QCOMPARE(f_.editor()->text(), QString("0"));
        QCOMPARE(f_.cell(3, 2), std::string("0"));
        QCOMPARE(undoText(), QString::fromUtf8("Rückgängig: Eingabe"));

        QVERIFY(f_.focusCell(1, 3));
        key(Qt::Key_Down, Qt::ShiftModifier);
        // Shift+PageDown cannot pass step 4, the last step, so the block is unchanged.
        key(Qt::Key_PageDown, Qt::ShiftModifier);
        QCOMPARE(selected(), block(1, 3, 1, 4));
        // Shift+PageUp keeps step 3, where the block began, and stretches up to step 1.
        key(Qt::Key_PageUp, Qt::ShiftModifier);
        QCOMPARE(selected(), block(1, 1, 1, 3));
        key(Qt::Key_Delete, {});
        // Delete on a block writes 0 in each cell; column 3 of step 2 is already 0 from the edit
        // above.
        QCOMPARE(rows(1, 3), QString("0 101 10 11|0 102 0 21|0 103 30 31"));
        QCOMPARE(undoText(), QString::fromUtf8("Rückgängig: Löschen"));
    }

    void pasteOfOneValueFillsTheSelection() {
        QVERIFY(f_.focusCell(2, 2));
        f_.click(4, 3, Qt::ShiftModifier);
        // One value, even with a CRLF ending, fills every cell of the block of columns 2 to 4,
        // steps 2 to 3.
        QGuiApplication::clipboard()->setText("300\r\n");
        blocks().pasteAction->trigger();
        // The channel cells show 255 where the time column keeps 300.
        QCOMPARE(rows(1, 4), QString("1 101 10 11|2 300 255 255|3 300 255 255|4 104 40 41"));
    }

    // Copy offers the block as an HTML table too, which spreadsheets paste as cells; a clipboard
    // that offers only HTML is read through its table, and a block over a whole multiple of it
    // repeats.
    void copyOffersAnHtmlTableAndPasteReadsOne() {
        QVERIFY(f_.focusCell(3, 1));
        f_.click(4, 2, Qt::ShiftModifier);
        key(Qt::Key_C);
        const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
        QVERIFY(offered->hasHtml());
        QCOMPARE(offered->text(), QString("10\t11\n20\t21\n"));
        QVERIFY2(offered->html().contains("<tr><td>10</td><td>11</td></tr>"),
                 qPrintable(offered->html()));

        auto* htmlOnly = new QMimeData;
        htmlOnly->setHtml(offered->html());
        QGuiApplication::clipboard()->setMimeData(htmlOnly);
        // The clipboard now offers HTML and no text, so the paste has to read the table.
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasText());
        QVERIFY(f_.focusCell(1, 3));
        key(Qt::Key_V);
        QCOMPARE(rows(3, 4), QString("10 11 30 31|20 21 40 41"));

        // Text outside the table, bold markup and a cell spanning two columns: the table reads as
        // 7, 8, empty over 9, 1, 2.
        auto* page = new QMimeData;
        page->setHtml(
            "<p>Werte</p><table border=1><tr><td><b>7</b></td><td colspan=2>8</td>"
            "</tr><tr><td>9</td><td>1</td><td>2</td></tr></table>");
        QGuiApplication::clipboard()->setMimeData(page);
        QVERIFY(f_.focusCell(1, 1));
        f_.click(3, 4, Qt::ShiftModifier);
        key(Qt::Key_V);
        // The empty cell pastes as 0, and the four steps take the two-step table twice. Column 4
        // lies outside the block and keeps its values.
        QCOMPARE(rows(1, 4), QString("7 8 0 11|9 1 2 21|7 8 0 31|9 1 2 41"));
        QCOMPARE(undoText(), QString::fromUtf8("Rückgängig: Einfügen"));
    }

    void pasteGrowsTheTableOrTellsWhatDidNotFit() {
        // Pasting 2 by 2 at the last step's second channel needs a fifth step and a third channel.
        QVERIFY(f_.focusCell(4, 4));
        QGuiApplication::clipboard()->setText("1\t2\n3\t4\n");
        key(Qt::Key_V);
        // The step and channel counts show 5 and 3, and no message was needed.
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit1")->text(), QString("5"));
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit2")->text(), QString("3"));
        QCOMPARE(f_.text(5, 5), QString("4"));
        QCOMPARE(f_.text(5, 0), QString("Kanal 3"));
        QVERIFY(f_.dialogs->informations.isEmpty());

        f_.grid()->selectCellQuietly(f_.form->model().index(4, 4));
        // kMaxChannels sevens starting at channel 3 reach past the last channel that can exist.
        // The table grows to kMaxChannels channels, the last channel gets a 7, and one message
        // reports the rest.
        QGuiApplication::clipboard()->setText(QString("7\t").repeated(kMaxChannels) + "\n");
        blocks().pasteAction->trigger();
        QCOMPARE(f_.form->document().channels(), kMaxChannels);
        QCOMPARE(f_.text(kMaxChannels + 2, 5), QString("7"));
        QCOMPARE(
            f_.dialogs->informations,
            QStringList{QString::fromUtf8("Achtung: Nicht alle Werte passten in die Tabelle.")});
    }

    void tooMuchClipboardTextIsRefused() {
        QVERIFY(f_.focusCell(3, 1));
        // One character over kMaxPasteBytes refuses the whole paste with a message and makes no
        // undo entry.
        QGuiApplication::clipboard()->setText(QString(int(kMaxPasteBytes) + 1, QChar('5')));
        blocks().pasteAction->trigger();
        QCOMPARE(f_.dialogs->informations,
                 QStringList{QString::fromUtf8("Die Zwischenablage enthält zu viel Text.")});
        QCOMPARE(f_.text(3, 1), QString("10"));
        QVERIFY(!f_.child<QAction>("Rckgngig1")->isEnabled());
    }

    void setValuesAsksThroughTheDialog() {
        QVERIFY(f_.focusCell(2, 1));
        // A click on step 2's row header selects that whole step, from column 1 to the last of the
        // kInitialChannels channels.
        QHeaderView* labels = f_.grid()->verticalHeader();
        QTest::mouseClick(labels->viewport(), Qt::LeftButton, {},
                          QPoint(labels->width() / 2, labels->sectionViewportPosition(1) + 5));
        QCOMPARE(selected(), block(1, 2, 3 + kInitialChannels - 1, 2));
        // No value from the dialog means it was cancelled: it was asked once, nothing changed, so
        // there is no undo entry.
        f_.dialogs->value = std::nullopt;
        blocks().setValuesAction->trigger();
        QCOMPARE(f_.dialogs->valuesAsked, 1);
        QVERIFY(!f_.child<QAction>("Rckgngig1")->isEnabled());
        f_.dialogs->value = QString("300");
        blocks().setValuesAction->trigger();
        // Every cell of step 2 takes 300, and the channels again show 255.
        QCOMPARE(rows(1, 3), QString("1 101 10 11|300 300 255 255|3 103 30 31"));
        QCOMPARE(undoText(), QString::fromUtf8("Rückgängig: Werte setzen"));
    }

    void rampsNeedThreeStepsOrChannels() {
        QHeaderView* header = f_.grid()->horizontalHeader();
        // A click on column 3's header selects that column in every step.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        QCOMPARE(selected(), block(3, 1, 3, 4));
        f_.put(3, 1, "0");
        f_.put(3, 4, "255");
        blocks().rampStepsAction->trigger();
        // The ramp keeps both ends and spaces the inner values evenly: 255 over three gaps is 85
        // per step.
        QCOMPARE(rows(1, 4), QString("1 101 0 11|2 102 85 21|3 103 170 31|4 104 255 41"));
        QCOMPARE(undoText(), QString::fromUtf8("Rückgängig: Verlauf über die Schritte"));
        // A block one column wide has too few channels for a ramp across them.
        blocks().rampChannelsAction->trigger();
        QCOMPARE(
            f_.dialogs->informations,
            QStringList{QString::fromUtf8("Für einen Verlauf mindestens drei Kanäle markieren.")});
        QVERIFY(f_.focusCell(1, 1));
        // One focused cell is a single step, too few for a ramp.
        blocks().rampStepsAction->trigger();
        QCOMPARE(f_.dialogs->informations.last(),
                 QString::fromUtf8("Für einen Verlauf mindestens drei Schritte markieren."));
    }

    void altArrowsMoveTheStepsAndTheSelection() {
        QVERIFY(f_.focusCell(3, 2));
        key(Qt::Key_Down, Qt::ShiftModifier);
        // Alt+Up moves steps 2 and 3 up as one, with step 1 going below them, and the block and
        // the current cell move along.
        key(Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(rows(1, 4), QString("2 102 20 21|3 103 30 31|1 101 10 11|4 104 40 41"));
        QCOMPARE(selected(), block(3, 1, 3, 2));
        QCOMPARE(f_.grid()->currentIndex(), f_.form->model().index(1, 2));
        QCOMPARE(undoText(), QString::fromUtf8("Rückgängig: Schritte nach oben"));
        // At the top nothing moves and no undo entry is added, since the one undo below restores
        // the start.
        key(Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(rows(1, 2), QString("2 102 20 21|3 103 30 31"));
        f_.child<QAction>("Rckgngig1")->trigger();
        QVERIFY(!f_.child<QAction>("Rckgngig1")->isEnabled());
        QCOMPARE(rows(1, 4), QString("1 101 10 11|2 102 20 21|3 103 30 31|4 104 40 41"));
    }

    // The press lands on a cell that is not the current one, as when the user starts a drag
    // anywhere in the table.
    void dragFromAnotherCellSelectsABlock() {
        QVERIFY(f_.focusCell(1, 1));
        QWidget* viewport = f_.grid()->viewport();
        // The press makes the pressed cell's step current at once.
        QTest::mousePress(viewport, Qt::LeftButton, {}, f_.cellCentre(3, 2));
        QCOMPARE(f_.form->currentStep(), 2);
        // A small move within the pressed cell, then one into another cell, each carrying the held
        // left button as a drag does.
        for (const QPoint& at : {f_.cellCentre(3, 2) + QPoint(5, 0), f_.cellCentre(4, 3)}) {
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, f_.cellCentre(4, 3));
        // The block runs from the pressed cell to the released one, while the current step stays
        // at the press.
        QCOMPARE(selected(), block(3, 2, 4, 3));
        QCOMPARE(f_.form->currentStep(), 2);
        key(Qt::Key_C);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("20\t21\n30\t31\n"));
    }

    void dragOutOfTheEditorSelectsABlock() {
        QVERIFY(f_.focusCell(2, 2));
        QLineEdit* editor = f_.editor();
        // The press starts inside the open editor; the first move stays there, and the second
        // lands on a cell of another column and step.
        QTest::mousePress(editor, Qt::LeftButton, {}, editor->rect().center());
        const QPoint inside = editor->rect().center() + QPoint(3, 0);
        const QPoint far = editor->mapFrom(f_.grid()->viewport(), f_.cellCentre(4, 3));
        for (const QPoint& at : {inside, far}) {
            QMouseEvent move(QEvent::MouseMove, at, editor->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(editor, &move);
        }
        QTest::mouseRelease(editor, Qt::LeftButton, {}, far);
        // Leaving the editor during the drag turns it into a block selection.
        QCOMPARE(selected(), block(2, 2, 4, 3));
        QCOMPARE(f_.form->currentStep(), 2);
        key(Qt::Key_C);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("102\t20\t21\n103\t30\t31\n"));
    }
};

// The .moc include supplies the meta-object code of the Q_OBJECT class declared in this file.
QTEST_MAIN(BlockEditingTest)
#include "block_editing_test.moc"
