/*
 * Checks CommandLine, which turns the program's arguments into a start action, an optional file, a
 * message text and an optional exit code. It can also answer before QApplication exists, from raw
 * argc and argv. One table-driven test covers the parsed results, and a second feeds C-style
 * argument arrays that include Qt's own options. Two window tests build a file of raw step records
 * and check that openFileIn loads it, or reports it missing, only once the event loop runs.
 */
#include "app/command_line.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "form_fixture.h"

// Registered so QTest::addColumn and QFETCH can carry these types in the data tables.
Q_DECLARE_METATYPE(StartAction)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Each step is one record of this size in the file.
constexpr int kRecordSize = 512;
// Channel 1 of a step sits at this byte of its record, channel n at kChannelOffset + n − 1.
constexpr int kChannelOffset = 8;

// An animation file of three steps whose highest channel that is not 0 is channel 7.
QByteArray threeStepsSevenChannels() {
    // Zero-filled, so every byte not set below is 0: step 1 gets 10 at byte 0 and 255 in channel
    // 1, step 3 gets 5 at byte 2.
    QByteArray bytes(3 * kRecordSize, '\0');
    bytes[0] = 10;
    bytes[2 * kRecordSize + 2] = 5;
    bytes[kChannelOffset + 0] = char(255);
    // Step 2's channel 7 (offset 8 + 6) is 7, the highest channel that is not 0, so a load shows
    // seven channels.
    bytes[kRecordSize + kChannelOffset + 6] = 7;
    return bytes;
}

}  // namespace

// What the command line asks for, and the window started with a file on it.
class CommandLineTest : public QObject {
    Q_OBJECT

private:
    FormFixture f_;

private slots:
    void init() {
        QLocale::setDefault(QLocale::c());
        f_.create();
    }
    void cleanup() { f_.destroy(); }

    void readsWhatIsAsked_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<StartAction>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("textStart");
        const auto open = StartAction::OpenWindow;
        const auto help = StartAction::ShowHelp;
        const auto version = StartAction::ShowVersion;
        const auto refuse = StartAction::RefuseArguments;
        // Only the first line of the help and version texts is compared, through startsWith below.
        const QString usage = QStringLiteral("Aufruf: varolux [Optionen] [DATEI]\n");
        const QString title = QStringLiteral("Varolux Version 1.02\n");
        QTest::newRow("nothing") << QStringList{"varolux"} << open << QString() << QString();
        QTest::newRow("file") << QStringList{"varolux", "show.dmx"} << open << "show.dmx"
                              << QString();
        // After "--" a leading dash no longer marks an option.
        QTest::newRow("file with a dash after --")
            << QStringList{"varolux", "--", "-show.dmx"} << open << "-show.dmx" << QString();
        QTest::newRow("--help") << QStringList{"varolux", "--help"} << help << QString() << usage;
        // Help wins over a file and over --version.
        QTest::newRow("-h with a file")
            << QStringList{"varolux", "show.dmx", "-h"} << help << QString() << usage;
        QTest::newRow("help wins over version")
            << QStringList{"varolux", "--version", "--help"} << help << QString() << usage;
        QTest::newRow("--version")
            << QStringList{"varolux", "--version"} << version << QString() << title;
        QTest::newRow("-v") << QStringList{"varolux", "-v"} << version << QString() << title;
        QTest::newRow("unknown option")
            << QStringList{"varolux", "--play", "show.dmx"} << refuse << QString()
            << QStringLiteral("Unbekannte Option: --play\nHilfe: varolux --help\n");
        // Several unknown options are listed together, separated by commas.
        QTest::newRow("two unknown")
            << QStringList{"varolux", "-x", "--loop"} << refuse << QString()
            << QStringLiteral("Unbekannte Optionen: -x, --loop\n");
        QTest::newRow("two files") << QStringList{"varolux", "a.dmx", "b.dmx"} << refuse
                                   << QString() << QStringLiteral("Zu viele Argumente");
        // --help takes no value, so a joined value is refused.
        QTest::newRow("value for --help") << QStringList{"varolux", "--help=all"} << refuse
                                          << QString() << QString::fromUtf8("Ungültige Angabe");
    }
    void readsWhatIsAsked() {
        QFETCH(QStringList, arguments);
        QFETCH(StartAction, action);
        QFETCH(QString, file);
        QFETCH(QString, textStart);
        const CommandLine commandLine(arguments);
        QCOMPARE(commandLine.action(), action);
        // The file is present exactly when one is expected; an empty QString stands for none.
        QCOMPARE(commandLine.file().value_or(QString()), file);
        QCOMPARE(commandLine.file().has_value(), !file.isEmpty());
        // The text must begin with the expected start and be empty only when none is expected; a
        // failure prints the whole text.
        QVERIFY2(commandLine.text().startsWith(textStart), qPrintable(commandLine.text()));
        QCOMPARE(commandLine.text().isEmpty(), textStart.isEmpty());
        // Every action but opening the window ends with an exit code.
        QCOMPARE(commandLine.answer().has_value(), action != StartAction::OpenWindow);
    }

    // Before QApplication (which needs a display) only the window is left unanswered; Qt's own
    // options are no wrong options, with their values, one dash or two.
    void answersEverythingButTheWindowEarly_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<int>>("answer");
        // An empty optional means the window has to be opened, so there is no early answer.
        const std::optional<int> window;
        const std::optional<int> ok(EXIT_SUCCESS);
        const std::optional<int> refused(EXIT_FAILURE);
        QTest::newRow("nothing") << QStringList{"varolux"} << window;
        QTest::newRow("file") << QStringList{"varolux", "show.dmx"} << window;
        QTest::newRow("--version") << QStringList{"varolux", "--version"} << ok;
        QTest::newRow("unknown option") << QStringList{"varolux", "--play"} << refused;
        QTest::newRow("two files") << QStringList{"varolux", "a.dmx", "b.dmx"} << refused;
        // -platform takes the next argument as its value, so "offscreen" is no file and --version
        // still answers.
        QTest::newRow("platform and version")
            << QStringList{"varolux", "-platform", "offscreen", "--version"} << ok;
        QTest::newRow("platform and unknown")
            << QStringList{"varolux", "-platform", "offscreen", "--play"} << refused;
        // Qt's options count with one dash or two and with a separate or "="-joined value; ":0"
        // and "800x600" are their values, leaving show.dmx as the only file.
        QTest::newRow("Qt's options and a file")
            << QStringList{"varolux",  "--platform", "xcb", "-style=fusion",
                           "-reverse", "-display",   ":0",  "-qwindowgeometry",
                           "800x600",  "show.dmx"}
            << window;
        QTest::newRow("Qt's value is no second file")
            << QStringList{"varolux", "-stylesheet", "look.qss", "-name", "v", "show.dmx"}
            << window;
        // -platform takes its value only as the next argument, so the joined form counts as an
        // unknown option.
        QTest::newRow("joined value only where Qt takes one")
            << QStringList{"varolux", "-platform=offscreen"} << refused;
    }
    void answersEverythingButTheWindowEarly() {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<int>, answer);
        // The byte arrays own the argument texts; argv is built only after every push_back, so no
        // reallocation moves a buffer its pointers refer to.
        std::vector<QByteArray> bytes;
        for (const QString& argument : arguments) bytes.push_back(argument.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& argument : bytes) argv.push_back(argument.data());
        QCOMPARE(CommandLine::answerBeforeApplication(int(argv.size()), argv.data()), answer);
    }

    void fileOnTheCommandLineLoadsOnceTheWindowRuns() {
        QTemporaryDir dir;
        QFile file(dir.filePath("show.dmx"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(threeStepsSevenChannels());
        file.close();
        f_.shown();
        // openFileIn only schedules the load: right after the call the default four steps remain,
        // and the retrying compare waits for three.
        CommandLine({"varolux", file.fileName()}).openFileIn(*f_.form);
        QCOMPARE(f_.form->document().steps(), 4);
        QTRY_COMPARE(f_.form->document().steps(), 3);
        // The channel count comes from the highest channel that is not 0, and the channel field
        // shows it.
        QCOMPARE(f_.form->document().channels(), 7);
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit2")->text(), QString("7"));
        QCOMPARE(f_.form->model().rowCount(), 3);
        // Seven channel columns plus the two leading ones.
        QCOMPARE(f_.form->model().columnCount(), 9);
        // Fixture row 0 holds the column headers and column 0 the step labels.
        QCOMPARE(f_.text(0, 3), QString("Schritt 3"));
        QCOMPARE(f_.text(9, 0), QString("Kanal 7"));
        QCOMPARE(f_.text(1, 1), QString("10"));
        QCOMPARE(f_.text(2, 3), QString("5"));
        QCOMPARE(f_.text(3, 1), QString("255"));
        QCOMPARE(f_.text(9, 2), QString("7"));
        QVERIFY(f_.dialogs->errors.isEmpty());
    }

    void missingFileShowsTheErrorOverTheUsualTable() {
        QTemporaryDir dir;
        f_.shown();
        CommandLine({"varolux", dir.filePath("missing.dmx")}).openFileIn(*f_.form);
        QVERIFY(f_.dialogs->errors.isEmpty());
        // The error also comes only from the event loop; the extra wait shows it is reported once.
        QTRY_COMPARE(f_.dialogs->errors, QStringList{"Datei nicht gefunden."});
        QTest::qWait(50);
        QCOMPARE(f_.dialogs->errors.size(), 1);
        // The default table of four steps and two channels stays, with 0 in its last cell.
        QCOMPARE(f_.form->document().steps(), 4);
        QCOMPARE(f_.form->document().channels(), 2);
        QCOMPARE(f_.form->model().rowCount(), 4);
        QCOMPARE(f_.form->model().columnCount(), 4);
        QCOMPARE(f_.text(0, 4), QString("Schritt 4"));
        QCOMPARE(f_.text(4, 0), QString("Kanal 2"));
        QCOMPARE(f_.text(4, 4), QString("0"));
    }
};

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
