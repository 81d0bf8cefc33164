#include "app/preview/preview_placement.h"

#include <QTest>
#include <optional>

Q_DECLARE_METATYPE(PreviewPlacementInput)

namespace {

// The main window at its first size with a title bar and a thin border, the preview's frame at
// its first size, the controls as the window lays them out: the menu bar over the whole width,
// the panel's buttons and fields to x = 760 and y = 121 below it.
constexpr QSize kMainFrame(783 + 2, 540 + 22);
constexpr QSize kPreviewFrame(560 + 2, 420 + 22);
constexpr int kPreviewMinimumHeight = 160;
constexpr int kMenuBarHeight = 21;
constexpr QSize kPanelControls(760, 121);

PreviewPlacementInput layout(QSize screenSize, QPoint mainAt) {
    const QRect screen(QPoint(0, 0), screenSize);
    const QRect main(mainAt, kMainFrame);
    const QPoint client = main.topLeft() + QPoint(1, 21);
    const QRect controls(client,
                         QSize(kMainFrame.width() - 2, kMenuBarHeight + kPanelControls.height()));
    return {screen, main, controls, kPreviewFrame, kPreviewMinimumHeight};
}

PreviewPlacementInput centred(QSize screenSize) {
    const QSize room = screenSize - kMainFrame;
    return layout(screenSize, QPoint(room.width() / 2, room.height() / 2));
}

// The least the preview at this size can cover of the main window anywhere on the screen
// without hiding a control; none when every place hides one.
std::optional<long long> leastCover(const PreviewPlacementInput& in, QSize size) {
    std::optional<long long> least;
    for (int y = in.screen.top(); y + size.height() <= in.screen.bottom() + 1; ++y) {
        for (int x = in.screen.left(); x + size.width() <= in.screen.right() + 1; ++x) {
            const QRect frame(QPoint(x, y), size);
            if (frame.intersects(in.controls)) continue;
            const long long cover = overlapArea(frame, in.mainWindow);
            if (!least || cover < *least) least = cover;
        }
    }
    return least;
}

}  // namespace

// Where the preview opens, against every place it could have opened.
class PreviewPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void coversTheMainWindowLeastAndNoControl_data() {
        QTest::addColumn<PreviewPlacementInput>("input");
        QTest::addColumn<bool>("beside");
        QTest::newRow("1024 x 768") << centred({1024, 768}) << false;
        QTest::newRow("1280 x 800") << centred({1280, 800}) << false;
        QTest::newRow("1920 x 1080") << centred({1920, 1080}) << true;
        QTest::newRow("1920 x 1080, main window at the right edge")
            << layout({1920, 1080}, {1920 - kMainFrame.width(), 100}) << true;
        QTest::newRow("1280 x 800, main window at the left edge")
            << layout({1280, 800}, {0, 0}) << false;
        QTest::newRow("1024 x 768, main window filling it")
            << PreviewPlacementInput{{0, 0, 1024, 768},
                                     {0, 0, 1024, 768},
                                     {1, 21, 1022, 142},
                                     kPreviewFrame,
                                     kPreviewMinimumHeight}
            << false;
    }
    void coversTheMainWindowLeastAndNoControl() {
        QFETCH(PreviewPlacementInput, input);
        QFETCH(bool, beside);
        const QRect frame = placePreview(input);
        const auto where = [&] {
            return QStringLiteral("at %1, %2, %3 x %4")
                .arg(frame.x())
                .arg(frame.y())
                .arg(frame.width())
                .arg(frame.height());
        };
        QVERIFY2(input.screen.contains(frame), qPrintable(where()));
        QVERIFY2(!frame.intersects(input.controls), qPrintable(where()));
        QCOMPARE(frame.width(), kPreviewFrame.width());
        QVERIFY(frame.height() >= kPreviewMinimumHeight);
        const long long cover = overlapArea(frame, input.mainWindow);
        const auto least = leastCover(input, kPreviewFrame);
        if (frame.height() == kPreviewFrame.height()) {
            QVERIFY(least.has_value());
            QCOMPARE(cover, *least);
        } else {
            // Shorter only when no place of the full height leaves the controls free.
            QVERIFY2(!least, qPrintable(where()));
            QCOMPARE(cover, leastCover(input, frame.size()).value());
        }
        QCOMPARE(cover == 0, beside);
        if (beside) QCOMPARE(frame.top(), input.mainWindow.top());
    }

    // With room on both sides it opens on the right.
    void besideOnTheRightWhenBothSidesHaveRoom() {
        const PreviewPlacementInput input = centred({2560, 1440});
        const QRect frame = placePreview(input);
        QVERIFY(frame.left() > input.mainWindow.right());
        QCOMPARE(frame.top(), input.mainWindow.top());
        QVERIFY(frame.left() - input.mainWindow.right() <= 9);
    }

    // A screen smaller than the preview: as much of it as the screen shows, below the controls.
    void aScreenTooSmallForThePreview() {
        const PreviewPlacementInput input = PreviewPlacementInput{{0, 0, 500, 300},
                                                                  {0, 0, 500, 300},
                                                                  {0, 0, 500, 140},
                                                                  kPreviewFrame,
                                                                  kPreviewMinimumHeight};
        const QRect frame = placePreview(input);
        QVERIFY(input.screen.contains(frame));
        QVERIFY(!frame.intersects(input.controls));
        QCOMPARE(frame.size(), QSize(500, kPreviewMinimumHeight));
    }
};

QTEST_MAIN(PreviewPlacementTest)
#include "preview_placement_test.moc"
