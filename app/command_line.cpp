#include "command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app_texts.h"
#include "main_window.h"

namespace {

constexpr char kProgramName[] = "varolux";
constexpr char kFileArgument[] = "DATEI";
constexpr char kHelpDescription[] = "Zeigt diese Hilfe an.";
constexpr char kVersionDescription[] = "Zeigt die Version an.";
constexpr char kFileDescription[] = "Animationsdatei (.dmx), die beim Start geladen wird.";

// Not QCommandLineParser::helpText(): its headings stay English unless Qt's translations are
// loaded, and help must not wait for them.
QString helpText() {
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

QString dashed(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString refusal(const QString& reason) {
    return reason + QString::fromUtf8("\nHilfe: %1 --help\n").arg(QLatin1String(kProgramName));
}

QString parseError(const QCommandLineParser& parser) {
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) return QString::fromUtf8("Ungültige Angabe in der Befehlszeile.");
    QStringList names;
    for (const QString& name : unknown) names << dashed(name);
    return QString::fromUtf8(unknown.size() == 1 ? "Unbekannte Option: %1"
                                                 : "Unbekannte Optionen: %1")
        .arg(names.join(QStringLiteral(", ")));
}

}  // namespace

CommandLine::CommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QString::fromUtf8(kHelpDescription));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QString::fromUtf8(kVersionDescription));
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(arguments)) {
        action_ = StartAction::RefuseArguments;
        text_ = refusal(parseError(parser));
        return;
    }
    if (parser.isSet(help)) {
        action_ = StartAction::ShowHelp;
        text_ = helpText();
        return;
    }
    if (parser.isSet(version)) {
        action_ = StartAction::ShowVersion;
        text_ = QString::fromUtf8(kAppTitle) + u'\n';
        return;
    }
    const QStringList files = parser.positionalArguments();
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
    return EXIT_FAILURE;
}

void CommandLine::openFileIn(MainWindow& form) const {
    if (!file_) return;
    QTimer::singleShot(0, &form, [&form, file = *file_] { form.openFile(file); });
}

std::optional<int> CommandLine::answerBeforeApplication(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine early(arguments);
    if (early.action() == StartAction::ShowHelp || early.action() == StartAction::ShowVersion) {
        return early.answer();
    }
    return std::nullopt;
}
