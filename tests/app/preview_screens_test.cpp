/*
 * Runs one test under Qt's offscreen platform with a single screen whose size comes from the
 * environment, so the preview's docking and the window's growth can be checked at that size. main
 * parses the size, writes a one-screen configuration into a temporary folder, and selects the
 * offscreen plugin with it before QApplication exists. The test object keeps the size to compare
 * against the screen geometry Qt reports.
 */
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/common/program_settings.h"
#include "app/preview/lamp_field.h"
#include "form_fixture.h"

// The preview opened through its menu entry on one screen size of those the program meets,
// given as VAROLUX_TEST_SCREEN (1024x768, 1280x800, 1920x1080): beside the grid where the screen
// has room for it, else below it; on top of nothing of the window's, the window on the screen.
class PreviewScreensTest : public QObject {
    Q_OBJECT

public:
    explicit PreviewScreensTest(QSize screen) : screen_(screen) {}

private:
    FormFixture f_;
    QSize screen_;

    // Returns the widget's rectangle in global coordinates, so rects of widgets with different
    // parents can be compared.
    static QRect onScreen(const QWidget& widget) {
        return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    }

private slots:
    void init() { f_.create(); }
    void cleanup() {
        f_.destroy();
        // Clears the stored program settings so that nothing this test stored reaches a later run.
        programSettings().clear();
    }

    void docksClearOfTheWorkAndTheWindowHoldsIt() {
        MainWindow& form = f_.shown();
        QCOMPARE(form.screen()->geometry().size(), screen_);
        const QSize gridBefore = f_.grid()->size();
        PreviewWindow& preview = f_.openPreviewByMenu();
        QDockWidget& dock = f_.previewDock();
        // The expected side is the right when the screen leaves at least 560 px beside the
        // window's frame, else the bottom.
        const bool beside = screen_.width() - form.frameGeometry().width() >= 560;
        QCOMPARE(form.dockWidgetArea(&dock),
                 beside ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea);
        QTRY_VERIFY(dock.isVisible() && preview.lampField->height() > 0);
        const QRect room = form.screen()->availableGeometry();
        // To hold the dock, the frame must grow past 785 wide or 562 high, and it must still fit
        // inside the available area.
        QTRY_VERIFY(form.frameGeometry().height() > 562 || form.frameGeometry().width() > 785);
        QVERIFY2(room.contains(form.frameGeometry()),
                 qPrintable(QStringLiteral("window at %1, %2, %3 x %4")
                                .arg(form.frameGeometry().x())
                                .arg(form.frameGeometry().y())
                                .arg(form.frameGeometry().width())
                                .arg(form.frameGeometry().height())));
        const QRect frame = onScreen(dock);
        QVERIFY(onScreen(form).contains(frame));
        QVERIFY(!frame.intersects(onScreen(*f_.grid())));
        QVERIFY(!frame.intersects(onScreen(*form.menuBar())));
        for (QWidget* control : f_.child<QWidget>("Panel1")->findChildren<QWidget*>()) {
            if (control->isVisible())
                QVERIFY2(!frame.intersects(onScreen(*control)), qPrintable(control->objectName()));
        }
        // Where the screen had room for the grown window, the grid kept its size.
        if (form.frameGeometry().height() < room.height())
            QTRY_COMPARE(f_.grid()->size(), gridBefore);
        const QImage shot = form.grab().toImage();
        // Writes a screenshot named after the screen size into the working directory.
        shot.save(QStringLiteral("preview-%1x%2.png").arg(screen_.width()).arg(screen_.height()));
    }
};

int main(int argc, char** argv) {
    const QByteArray given = qgetenv("VAROLUX_TEST_SCREEN");
    int width = 0;
    int height = 0;
    // Anything other than two integers joined by an x, an unset variable included, ends with exit
    // status 2 before any Qt object exists.
    if (std::sscanf(given.constData(), "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "VAROLUX_TEST_SCREEN=WIDTHxHEIGHT is missing\n");
        return 2;
    }
    // The folder and its file live until main returns, so the platform plugin can still read the
    // file when QApplication starts.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 2;
    file.write(
        QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": "
                       "%1, \"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, "
                       "\"dpr\": 1}]}")
            .arg(width)
            .arg(height)
            .toUtf8());
    file.close();
    // The platform is chosen when QApplication is constructed, so this variable has to be set
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    PreviewScreensTest test(QSize(width, height));
    return QTest::qExec(&test, argc, argv);
}

#include "preview_screens_test.moc"
