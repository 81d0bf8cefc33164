#include <langinfo.h>

#include <QApplication>
#include <QIcon>
#include <clocale>
#include <cstring>
#include <iostream>

#include "app/app_texts.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/termination_signals.h"
#include "app/translations.h"

namespace {

// The exit code of a program ended by a signal, as a shell reports it.
constexpr int kSignalExitBase = 128;

// Qt writes a window's title for older X clients (WM_NAME) in the C library's character set. In
// the POSIX locale, where nothing is set (as a fresh container starts), "Öffnen" went out as two
// wrong bytes there, and tools that read it (xdotool) found no such window; the same where the
// environment names a locale that is not installed. Only the character type becomes UTF-8 then:
// the environment stays as the user set it, since Qt takes its number format from it ("1.000"
// with LC_ALL=de_DE.UTF-8, installed or not). Any locale the system has stays as it is.
void useUtf8InTheCLocale() {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (ctype && (std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

int main(int argc, char* argv[]) {
    std::setlocale(LC_ALL, "");
    useUtf8InTheCLocale();
    if (const auto exitCode = CommandLine::answerBeforeApplication(argc, argv)) return *exitCode;
    QApplication application(argc, argv);
    // It has set the locale from the environment again.
    useUtf8InTheCLocale();
    // Ends the event loop as closing the window would; the window then keeps unsaved work in its
    // recovery file and gives up its lock.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::arrived, &application,
                     [](int signal) { QCoreApplication::exit(kSignalExitBase + signal); });
    translations::installQtGerman(translations::qtTranslationsFolder(), std::cerr);
    // Not setApplicationDisplayName: Qt would append it to every window title.
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    // The installed menu entry and icon; Wayland desktops find the entry for the window by name.
    QApplication::setDesktopFileName(QStringLiteral("varolux"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("varolux")));
    const CommandLine commandLine(QApplication::arguments());
    if (const auto exitCode = commandLine.answer()) return *exitCode;
    MainWindow window;
    window.show();
    commandLine.openFileIn(window);
    return QApplication::exec();
}
