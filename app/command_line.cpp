/*
 * Reads the raw command line into a StartAction plus the text to print: help, version, a refusal,
 * or the window with at most one file. answer() prints that text and gives the exit code.
 * answerBeforeApplication() strips the options QApplication would consume, so those are not
 * refused as unknown, and then answers before any display is opened. openFileIn() defers loading
 * the file until the event loop runs.
 */
#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/app_texts.h"
#include "app/main_window.h"

namespace {

// Used in the help's usage line and in the hint every refusal ends with.
constexpr char kProgramName[] = "varolux";
constexpr char kFileArgument[] = "DATEI";
constexpr char kHelpDescription[] = "Zeigt diese Hilfe an.";
constexpr char kVersionDescription[] = "Zeigt die Version an.";
constexpr char kFileDescription[] = "Animationsdatei (.dmx), die beim Start geladen wird.";

// Not QCommandLineParser::helpText(): its headings stay English unless Qt's translations are
// loaded, and help must not wait for them.
QString helpText() {
    // %2 appears twice; QString::arg with several arguments fills every %2 with the same value.
    return QString::fromUtf8(
               "Aufruf: %1 [Optionen] [%2]\n"
               "Editor für schrittweise Lichtanimationen.\n"
               "\n"
               "Optionen:\n"
               "  -h, --help     %3\n"
               "  -v, --version  %4\n"
               "\n"
               "Argumente:\n"
               "  %2          %5\n")
        .arg(QLatin1String(kProgramName), QLatin1String(kFileArgument),
             QString::fromUtf8(kHelpDescription), QString::fromUtf8(kVersionDescription),
             QString::fromUtf8(kFileDescription));
}

// QCommandLineParser reports names without dashes. One letter gets one dash and longer names get
// two: "x" becomes "-x", "foo" becomes "--foo".
QString dashed(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString refusal(const QString& reason) {
    return reason + QString::fromUtf8("\nHilfe: %1 --help\n").arg(QLatin1String(kProgramName));
}

// Parsing can fail with no unknown names, for example a value given to an option that takes none,
// such as --help=1. Such failures get the general message.
QString parseError(const QCommandLineParser& parser) {
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) return QString::fromUtf8("Ungültige Angabe in der Befehlszeile.");
    QStringList names;
    for (const QString& name : unknown) names << dashed(name);
    // For -x and --foo the message is "Unbekannte Optionen: -x, --foo".
    return QString::fromUtf8(unknown.size() == 1 ? "Unbekannte Option: %1"
                                                 : "Unbekannte Optionen: %1")
        .arg(names.join(QStringLiteral(", ")));
}

// The options QApplication takes out of the arguments itself (Qt's own, those of its X platform
// and of QML debugging), with one dash or two: alone, with the next argument as its value, or
// with the value either next or joined by "=".
enum class QtValue { None, Next, NextOrJoined };
struct QtOption {
    const char* name;
    QtValue value;
};
// Names are kept without dashes; qtArguments strips them before comparing.
constexpr QtOption kQtOptions[] = {
    {"platform", QtValue::Next},
    {"platformpluginpath", QtValue::Next},
    {"platformtheme", QtValue::Next},
    {"plugin", QtValue::Next},
    {"qwindowgeometry", QtValue::Next},
    {"geometry", QtValue::Next},
    {"qwindowtitle", QtValue::Next},
    {"title", QtValue::Next},
    {"qwindowicon", QtValue::Next},
    {"icon", QtValue::Next},
    {"session", QtValue::Next},
    {"display", QtValue::Next},
    {"name", QtValue::Next},
    {"visual", QtValue::Next},
    {"style", QtValue::NextOrJoined},
    {"stylesheet", QtValue::NextOrJoined},
    {"qmljsdebugger", QtValue::NextOrJoined},
    {"reverse", QtValue::None},
    {"testability", QtValue::None},
    {"widgetcount", QtValue::None},
    {"sync", QtValue::None},
    {"nograb", QtValue::None},
    {"dograb", QtValue::None},
};

// How many arguments from the one at i on Qt takes for itself: none, the option, or the option
// and its value.
qsizetype qtArguments(const QStringList& arguments, qsizetype i) {
    const QString& argument = arguments[i];
    if (!argument.startsWith(u'-')) return 0;
    // One or two leading dashes are stripped: "-platform" and "--platform" both give "platform". A
    // lone "-" gives an empty name, which matches nothing and is kept.
    const QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
    for (const QtOption& option : kQtOptions) {
        const QLatin1String known(option.name);
        // An exact match takes the option alone, or the option and the next argument. "-platform
        // xcb" takes 2.
        if (name == known) return option.value == QtValue::None ? 1 : 2;
        // Only NextOrJoined options accept "=value". The size check keeps name[known.size()] in
        // range. "stylesheet=a.qss" starts with "style", but its sixth character is 's', so it
        // falls through to the stylesheet entry.
        if (option.value == QtValue::NextOrJoined && name.startsWith(known) &&
            name.size() > known.size() && name[known.size()] == u'=')
            return 1;
    }
    return 0;
}

// The arguments as Qt leaves them to the program.
QStringList withoutQtOptions(const QStringList& arguments) {
    QStringList left;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Argument 0, the program's own name, is always kept, even if it starts with a dash.
        const qsizetype taken = i == 0 ? 0 : qtArguments(arguments, i);
        if (taken == 0)
            left << arguments[i];
        else
            i += taken - 1;
    }
    return left;
}

}  // namespace

CommandLine::CommandLine(const QStringList& arguments) {
    // Only -h and -v are declared, so any other dash argument that survives is unknown and makes
    // parsing fail.
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QString::fromUtf8(kHelpDescription));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QString::fromUtf8(kVersionDescription));
    parser.addOption(help);
    parser.addOption(version);
    // parse() is used rather than process(), so the parser neither prints nor exits; errors go
    // through refusal() instead.
    if (!parser.parse(arguments)) {
        action_ = StartAction::RefuseArguments;
        text_ = refusal(parseError(parser));
        return;
    }
    // Help is checked before version, and both before the file count, so "--help a b" still shows
    // the help.
    if (parser.isSet(help)) {
        action_ = StartAction::ShowHelp;
        text_ = helpText();
        return;
    }
    if (parser.isSet(version)) {
        action_ = StartAction::ShowVersion;
        // A newline is added because fputs writes the text as it is.
        text_ = QString::fromUtf8(kAppTitle) + u'\n';
        return;
    }
    const QStringList files = parser.positionalArguments();
    // Two or more files are refused. No file still opens the window, with file_ left empty.
    if (files.size() > 1) {
        action_ = StartAction::RefuseArguments;
        text_ = refusal(QString::fromUtf8("Zu viele Argumente: nur eine %1 kann geladen werden.")
                            .arg(QLatin1String(kFileArgument)));
        return;
    }
    if (!files.isEmpty()) file_ = files.constFirst();
}

std::optional<int> CommandLine::answer() const {
    switch (action_) {
        case StartAction::OpenWindow:
            return std::nullopt;
        case StartAction::ShowHelp:
        case StartAction::ShowVersion:
            std::fputs(text_.toUtf8().constData(), stdout);
            return EXIT_SUCCESS;
        case StartAction::RefuseArguments:
            std::fputs(text_.toUtf8().constData(), stderr);
            return EXIT_FAILURE;
    }
    // Reached only with a value outside the four enumerators.
    return EXIT_FAILURE;
}

void CommandLine::openFileIn(MainWindow& form) const {
    if (!file_) return;
    // The path is copied into the lambda. With form as the context, the call is dropped if the
    // form is destroyed before the event loop runs it.
    QTimer::singleShot(0, &form, [&form, file = *file_] { form.openFile(file); });
}

std::optional<int> CommandLine::answerBeforeApplication(int argc, char* argv[]) {
    QStringList arguments;
    // Arguments are decoded in the local 8-bit encoding.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // The window needs a display, and without one QApplication ends the program before it can
    // say what was wrong with the arguments.
    return CommandLine(withoutQtOptions(arguments)).answer();
}
