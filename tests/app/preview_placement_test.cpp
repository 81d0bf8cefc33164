#include "app/preview/preview_placement.h"

#include <QTest>

Q_DECLARE_METATYPE(PreviewSide)

namespace {

// The main window's frame at its first size with a title bar and a thin border, the preview
// docked at its first width at the right or its height at the bottom.
constexpr QSize kMainFrame(783 + 2, 540 + 22);
constexpr int kPreviewWidth = 560;
constexpr int kPreviewHeight = 230;

QRect centred(QSize screen) {
    const QSize room = screen - kMainFrame;
    return QRect(QPoint(room.width() / 2, room.height() / 2), kMainFrame);
}

}  // namespace

// Where the preview docks when it first opens, and how the window grows to hold it, on the
// screens the program meets.
class PreviewPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void docksWhereTheScreenHasRoomAndTheWindowGrows_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<PreviewSide>("side");
        QTest::addColumn<QRect>("grown");
        const QRect small(0, 0, 1024, 768);
        const QRect laptop(0, 0, 1280, 800);
        const QRect wide(0, 0, 1920, 1080);
        QTest::newRow("1024 x 768: below, as high as the screen")
            << small << centred(small.size()) << PreviewSide::Bottom
            << QRect(centred(small.size()).left(), 0, kMainFrame.width(), 768);
        QTest::newRow("1280 x 800: below, moved up to hold it")
            << laptop << centred(laptop.size()) << PreviewSide::Bottom
            << QRect(centred(laptop.size()).left(), 800 - kMainFrame.height() - kPreviewHeight,
                     kMainFrame.width(), kMainFrame.height() + kPreviewHeight);
        QTest::newRow("1920 x 1080: beside, on the right")
            << wide << centred(wide.size()) << PreviewSide::Right
            << QRect(centred(wide.size()).topLeft(),
                     QSize(kMainFrame.width() + kPreviewWidth, kMainFrame.height()));
        QTest::newRow("1920 x 1080, window at the right edge: moved left")
            << wide << QRect(QPoint(1920 - kMainFrame.width(), 100), kMainFrame)
            << PreviewSide::Right
            << QRect(1920 - kMainFrame.width() - kPreviewWidth, 100,
                     kMainFrame.width() + kPreviewWidth, kMainFrame.height());
        QTest::newRow("1920 x 1080 below a panel of 40: beside, within the free area")
            << QRect(0, 40, 1920, 1040) << QRect(QPoint(1200, 40), kMainFrame) << PreviewSide::Right
            << QRect(1920 - kMainFrame.width() - kPreviewWidth, 40,
                     kMainFrame.width() + kPreviewWidth, kMainFrame.height());
        QTest::newRow("a window that fills the screen stays as it is")
            << laptop << laptop << PreviewSide::Bottom << laptop;
    }
    void docksWhereTheScreenHasRoomAndTheWindowGrows() {
        QFETCH(QRect, screen);
        QFETCH(QRect, window);
        QFETCH(PreviewSide, side);
        QFETCH(QRect, grown);
        QCOMPARE(previewSide(screen, window, kPreviewWidth), side);
        const QRect result = grownWindow(
            screen, window, side, side == PreviewSide::Right ? kPreviewWidth : kPreviewHeight);
        QCOMPARE(result, grown);
        QVERIFY(screen.contains(result));
    }

    // A window already larger than the screen is not made smaller, and grows no further.
    void aWindowLargerThanTheScreenKeepsItsSize() {
        const QRect screen(0, 0, 800, 600);
        const QRect window(0, 0, 900, 700);
        QCOMPARE(grownWindow(screen, window, PreviewSide::Bottom, kPreviewHeight).size(),
                 window.size());
        QCOMPARE(grownWindow(screen, window, PreviewSide::Right, kPreviewWidth).size(),
                 window.size());
    }
};

QTEST_MAIN(PreviewPlacementTest)
#include "preview_placement_test.moc"
