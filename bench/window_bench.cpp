#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLocale>
#include <QTest>
#include <array>
#include <cstdint>

#include "form1.h"
#include "lamp_field.h"
#include "preview_window.h"
#include "step_grid.h"
#include "step_table_model.h"
#include "up_down.h"

// How long the window takes, at 1000 steps x 504 channels, from a user's action to the end of
// the repaint that shows its result.
class WindowBench : public QObject {
    Q_OBJECT

private:
    static void fill(TForm1& form) {
        form.counts().setSteps(1000);
        form.counts().setChannels(504);
    }
    static void shownAndActive(TForm1& form) {
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    // Every channel cell a different brightness, so every visible cell is painted with a tint.
    static void fillWithBrightness(TForm1& form) {
        fill(form);
        TStepTable& table = form.table();
        for (int r = 1; r < table.RowCount(); ++r)
            for (int c = kFirstChannelCol; c < table.ColCount(); ++c)
                table.writeCell(c, r, (r * 7 + c * 13) % 256);
        form.model().sync();
    }
    static void repaintGrid(TStepGrid* grid) {
        grid->viewport()->repaint();
        grid->horizontalHeader()->viewport()->repaint();
        grid->verticalHeader()->viewport()->repaint();
    }

private slots:
    void cellMoveAtFullSize() {
        TForm1 form;
        fill(form);
        shownAndActive(form);
        TStepGrid* grid = form.StringGrid1;
        grid->setFocus();
        grid->setCurrentIndex(form.model().index(10, 10));
        QApplication::processEvents();
        bool down = true;
        QBENCHMARK {
            QWidget* target = grid->editorWidget() ? grid->editorWidget() : grid;
            QTest::keyClick(target, down ? Qt::Key_Down : Qt::Key_Up);
            down = !down;
            grid->viewport()->repaint();
            grid->horizontalHeader()->viewport()->repaint();
            grid->verticalHeader()->viewport()->repaint();
        }
        QCOMPARE(form.table().RowCount(), 1001);
    }

    void tintedCellMoveAtFullSizeIn1920x1080() {
        TForm1 form;
        fillWithBrightness(form);
        form.resize(1920, 1080);
        shownAndActive(form);
        TStepGrid* grid = form.StringGrid1;
        grid->setFocus();
        grid->setCurrentIndex(form.model().index(10, 10));
        QApplication::processEvents();
        bool down = true;
        QBENCHMARK {
            QWidget* target = grid->editorWidget() ? grid->editorWidget() : grid;
            QTest::keyClick(target, down ? Qt::Key_Down : Qt::Key_Up);
            down = !down;
            repaintGrid(grid);
        }
        QVERIFY(grid->viewport()->width() > 1700);
        QCOMPARE(form.table().RowCount(), 1001);
    }

    // A frame of the playing preview: 504 new values, every lamp visible and repainted.
    void previewFrameWith504Lamps() {
        TForm1 form;
        fill(form);
        shownAndActive(form);
        form.Vorschau1->trigger();
        TPreviewWindow& preview = *form.PreviewWindow;
        preview.resize(1600, 1400);
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        LampField& lamps = *preview.LampField1;
        QApplication::processEvents();
        QCOMPARE(lamps.lampCount(), 504);
        QVERIFY(lamps.visibleRegion().boundingRect().contains(lamps.lampRect(503)));
        std::array<std::array<std::uint8_t, 504>, 2> frames{};
        for (int i = 0; i < 504; ++i) {
            frames[0][std::size_t(i)] = std::uint8_t(i % 256);
            frames[1][std::size_t(i)] = std::uint8_t(255 - i % 256);
        }
        int frame = 0;
        QBENCHMARK {
            lamps.setValues(frames[std::size_t(frame)]);
            frame ^= 1;
            lamps.repaint();
        }
    }

    void channelCountFrom2To504() {
        TForm1 form;
        form.counts().setSteps(1000);
        shownAndActive(form);
        constexpr int kRounds = 20;
        qint64 nanoseconds = 0;
        for (int i = 0; i < kRounds; ++i) {
            form.counts().setChannels(2);
            form.StringGrid1->viewport()->repaint();
            QElapsedTimer timer;
            timer.start();
            form.counts().setChannels(504);
            form.StringGrid1->viewport()->repaint();
            form.StringGrid1->horizontalHeader()->viewport()->repaint();
            nanoseconds += timer.nsecsElapsed();
        }
        QTest::setBenchmarkResult(double(nanoseconds) / kRounds / 1e6, QTest::WalltimeMilliseconds);
        QCOMPARE(form.model().columnCount(), 506);
    }
};

QTEST_MAIN(WindowBench)
#include "window_bench.moc"
