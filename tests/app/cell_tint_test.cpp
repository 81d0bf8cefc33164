/*
 * Checks the colour a channel cell gets for its value: cellTint itself, the pixels the grid
 * paints, the model's background role and the editor's style sheet. It also checks that the same
 * value reaches the preview and the saved file. Each test builds a fresh window through
 * FormFixture in init and destroys it in cleanup, then grabs the grid's viewport as an image and
 * reads one pixel per cell. The helpers at the top measure readability as a luminance contrast
 * ratio and colour difference as a distance in 8-bit RGB.
 */
#include "app/grid/cell_tint.h"

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "form_fixture.h"
#include "app/preview/preview_window.h"

namespace {

// Relative luminance of an sRGB colour, from 0 for black to 1 for white: each channel is turned
// back into linear light (a straight segment up to 0.04045, a 2.4 power curve above), then the
// three are weighted with green counting most.
double luminance(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The lighter luminance over the darker, each plus 0.05, so the order of a and b does not matter;
// equal colours give 1 and black on white gives (1 + 0.05) / (0 + 0.05) = 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Straight-line distance between two colours with channels 0 to 255; black to white gives sqrt(3 ×
// 255²), about 441.7.
double distance(const QColor& a, const QColor& b) {
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

}  // namespace

class CellTintTest : public QObject {
    Q_OBJECT

private:
    FormFixture f_;

    // The colour the grid shows in a corner of table cell (col, row), away from its text.
    QColor background(const QImage& picture, int col, int row) {
        // Fixture columns and rows count from 1 while model indexes count from 0, so (3, 1) is
        // model row 0, column 2.
        const QRect cell = f_.grid()->visualRect(f_.form->model().index(row - 1, col - 1));
        return picture.pixelColor(cell.right() - 3, cell.bottom() - 3);
    }
    // Grabs only the viewport, so pixel coordinates match visualRect with no header offset.
    QImage gridPicture() { return f_.grid()->viewport()->grab().toImage(); }

private slots:
    void init() {
        // Numbers are read and written in the C locale whatever the system's locale is.
        QLocale::setDefault(QLocale::c());
        f_.create();
    }
    void cleanup() { f_.destroy(); }

    void textIsReadableOnEveryTint() {
        const QColor text = f_.grid()->palette().color(QPalette::Text);
        // Value 0 maps exactly to white.
        QCOMPARE(cellTint(0), QColor(Qt::white));
        // Every one of the 256 values must keep a contrast of at least 4.5 against the grid's text
        // colour; the message names the value that fails.
        for (int value = 0; value <= 255; ++value)
            QVERIFY2(contrast(cellTint(std::uint8_t(value)), text) >= 4.5,
                     qPrintable(QString("value %1").arg(value)));
        // The strongest tint must still stand apart from white, not merely stay readable.
        QVERIFY(contrast(cellTint(255), QColor(Qt::white)) > 1.5);
    }

    void channelCellsShowTheirValueAndTimesStayWhite() {
        MainWindow& form = f_.shown();
        // Four channels, so columns 3 to 6 are channels 1 to 4 and columns 1 and 2 are the leading
        // non-channel columns.
        child<SpinControl>(form, "UpDown2")->setPosition(4);
        for (int col = 1; col <= 6; ++col) f_.put(col, 1, "255");
        f_.put(3, 2, "128");
        // 300 lies above the byte range and is drawn at full tint; -5 is drawn as cellTint(251),
        // that is -5 + 256; "abc" is no number and is left white.
        f_.put(4, 2, "300");
        f_.put(5, 2, "-5");
        f_.put(6, 2, "abc");
        // Moving the current cell to step 4 keeps rows 1 and 2 out of the selection colour.
        f_.grid()->selectCellQuietly(form.model().index(3, 0));
        const QImage picture = gridPicture();

        const QColor white = background(picture, 6, 2);
        const QColor full = background(picture, 3, 1);
        // White here means the palette's Base colour, the colour of an untinted cell.
        QCOMPARE(white, f_.grid()->palette().color(QPalette::Base));
        QCOMPARE(full, cellTint(255));
        QVERIFY(full != white);
        // 255 in the two leading columns leaves them white: only channel columns are tinted.
        QCOMPARE(background(picture, 1, 1), white);
        QCOMPARE(background(picture, 2, 1), white);
        QCOMPARE(background(picture, 3, 2), cellTint(128));
        QCOMPARE(background(picture, 4, 2), full);
        QCOMPARE(background(picture, 5, 2), cellTint(251));

        const QImage labels =
            child<StepGrid>(form, "StringGrid1")->verticalHeader()->viewport()->grab().toImage();
        const QImage headers =
            child<StepGrid>(form, "StringGrid1")->horizontalHeader()->viewport()->grab().toImage();
        // The corner of the first row label and a point inside the third column header must not
        // take the tint, so only body cells are coloured.
        const QRect label(0, 0, labels.width(), StepGrid::kRowHeight);
        QVERIFY(labels.pixelColor(label.right() - 3, label.bottom() - 3) != full);
        QVERIFY(headers.pixelColor(3 * StepGrid::kColumnWidth - 3, 3) != full);
    }

    // A cell stands for one value everywhere: the tint, the preview's lamps and the saved file
    // agree, for a negative value the refresh keeps and for a text above the limit that the
    // refresh has not reached yet (an undo can bring one back while the grid has no focus).
    void whatIsShownIsWhatIsSaved() {
        MainWindow& form = f_.shown();
        child<SpinControl>(form, "UpDown2")->setPosition(3);
        QTemporaryDir folder;
        f_.dialogs->saveName = folder.filePath("shown.dmx");
        // Typed into channel 1 of step 1 and committed with Tab; the cell keeps the text "-5"
        // rather than a rewritten one.
        QVERIFY(f_.focusCell(3, 1));
        QTest::keyClicks(f_.editor(), "-5");
        QTest::keyClick(f_.editor(), Qt::Key_Tab);
        QCOMPARE(f_.text(3, 1), QString("-5"));
        // Opens the preview, then gives the main window back its activation so the grid can lose
        // focus next.
        child<QAction>(form, "Vorschau1")->trigger();
        QVERIFY(openedPreview(form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The keyboard has left the grid, and nothing refreshes the table before the save.
        child<QPushButton>(form, "Button2")->setFocus();
        // 300 goes straight into channel 2 of step 2; the refresh has not clamped it, as the check
        // on f_.cell below shows.
        f_.put(4, 2, "300");
        child<StepGrid>(form, "StringGrid1")->selectCellQuietly(form.model().index(3, 0));
        const QImage picture = gridPicture();
        QCOMPARE(background(picture, 3, 1), cellTint(251));
        QCOMPARE(background(picture, 4, 2), cellTint(255));

        // The document still holds "300", yet the tint above is already full and the saved byte is
        // 255.
        QCOMPARE(f_.cell(4, 2), std::string("300"));
        QTest::mouseClick(child<QPushButton>(form, "Button2"), Qt::LeftButton);
        QFile saved(*f_.dialogs->saveName);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        // Four steps of 512 bytes each, with channel 1 of a step at byte 8 of its record: byte 8
        // is step 1's channel 1, byte 512 + 9 is step 2's channel 2.
        QCOMPARE(bytes.size(), 4 * 512);
        QCOMPARE(std::uint8_t(bytes[8]), std::uint8_t(251));
        QCOMPARE(std::uint8_t(bytes[512 + 9]), std::uint8_t(255));

        child<StepGrid>(form, "StringGrid1")->selectCellQuietly(form.model().index(0, 0));
        // The preview follows the current step and catches up later, hence the retrying compare;
        // index 0 is channel 1.
        QTRY_COMPARE(int(openedPreview(form)->shownValues()[0]), 251);
        child<StepGrid>(form, "StringGrid1")->selectCellQuietly(form.model().index(1, 0));
        QTRY_COMPARE(int(openedPreview(form)->shownValues()[1]), 255);
    }

    // A view that keeps what it painted repaints a cell's background only when told the
    // background changed: the change of an operation and a typed value both say so.
    void changedCellsAnnounceTheirTint() {
        MainWindow& form = f_.shown();
        child<SpinControl>(form, "UpDown2")->setPosition(3);
        // The spy starts after the four-channel setup, so only the changes made below are counted.
        QSignalSpy changed(&form.model(), &QAbstractItemModel::dataChanged);
        f_.put(3, 2, "255");
        child<StepGrid>(form, "StringGrid1")->selectCellQuietly(form.model().index(1, 0));
        // With step 2 current, SpeedButton2 moves its 255 from channel 1 to channel 2, as the
        // pixel checks below show.
        QTest::mouseClick(child<QToolButton>(form, "SpeedButton2"), Qt::LeftButton);
        QVERIFY(f_.focusCell(5, 3));
        QTest::keyClicks(f_.editor(), "7");
        // Each of the three announcements must name both the background and the display role, or a
        // view that keeps its painting would show the old colour.
        QCOMPARE(changed.size(), 3);
        for (const QList<QVariant>& args : changed) {
            const auto roles = args[2].value<QList<int>>();
            QVERIFY(roles.contains(Qt::BackgroundRole));
            QVERIFY(roles.contains(Qt::DisplayRole));
        }
        const QImage picture = gridPicture();
        QCOMPARE(background(picture, 3, 2),
                 child<StepGrid>(form, "StringGrid1")->palette().color(QPalette::Base));
        QCOMPARE(background(picture, 4, 2), cellTint(255));
        // Model index (2, 4) is fixture cell (5, 3), the one just typed into while its editor is
        // still open.
        QCOMPARE(form.model().data(form.model().index(2, 4), Qt::BackgroundRole).value<QBrush>(),
                 QBrush(cellTint(7)));
    }

    void selectionAndCurrentCellStandOutOnATint() {
        MainWindow& form = f_.shown();
        f_.put(3, 1, "255");
        f_.put(4, 1, "255");
        QVERIFY(f_.focusCell(3, 1));
        QLineEdit* editor = f_.editor();
        // The open editor paints the cell's tint itself, naming the colour in its style sheet.
        QVERIFY(editor->styleSheet().contains(cellTint(255).name()));
        // Shift-click extends the selection to channel 2 and makes that cell current, leaving
        // channel 1 selected but not current.
        QTest::mouseClick(child<StepGrid>(form, "StringGrid1")->viewport(), Qt::LeftButton,
                          Qt::ShiftModifier, f_.cellCentre(4, 1));
        const QImage picture = gridPicture();
        const QColor highlight =
            child<StepGrid>(form, "StringGrid1")->palette().color(QPalette::Highlight);
        // Step 1's channel 2 is current now, with the editor on it; channel 1 stays selected.
        QTRY_VERIFY(f_.editor() && f_.editor()->styleSheet().contains(cellTint(255).name()));
        // A selected cell that is not current shows the palette highlight, not its tint.
        QCOMPARE(background(picture, 3, 1), highlight);
        // Blue on amber: far apart in colour, whatever their lightness.
        for (int value = 0; value <= 255; ++value)
            QVERIFY(distance(highlight, cellTint(std::uint8_t(value))) > 150);
    }
};

QTEST_MAIN(CellTintTest)
#include "cell_tint_test.moc"
