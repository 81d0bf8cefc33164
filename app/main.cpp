#include <langinfo.h>

#include <QApplication>
#include <QIcon>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/app_texts.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/translations.h"

namespace {

// Qt writes a window's title for older X clients (WM_NAME) in the C library's character set. In
// the POSIX locale, where nothing is set (as a fresh container starts), "Öffnen" went out as two
// wrong bytes there, and tools that read it (xdotool) found no such window; the same where the
// environment names a locale that is not installed. C.UTF-8 is the C locale with UTF-8; any
// locale the system has stays as it is.
void useUtf8InTheCLocale() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (!ctype || (std::strcmp(ctype, "C") != 0 && std::strcmp(ctype, "POSIX") != 0)) return;
    const char* all = std::getenv("LC_ALL");
    setenv(all && *all ? "LC_ALL" : "LC_CTYPE", "C.UTF-8", 1);
    // Where the environment names a locale that is not installed, QApplication's own
    // setlocale(LC_ALL, "") fails and leaves this one.
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

int main(int argc, char* argv[]) {
    useUtf8InTheCLocale();
    if (const auto exitCode = CommandLine::answerBeforeApplication(argc, argv)) return *exitCode;
    QApplication application(argc, argv);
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
