#include <QApplication>
#include <QIcon>
#include <iostream>

#include "app_texts.h"
#include "command_line.h"
#include "main_window.h"
#include "translations.h"

int main(int argc, char* argv[]) {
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
