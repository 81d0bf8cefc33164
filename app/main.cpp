#include <QApplication>

#include "app_texts.h"
#include "main_window.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Not setApplicationDisplayName: Qt would append it to every window title.
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    MainWindow form;
    form.show();
    return QApplication::exec();
}
