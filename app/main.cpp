#include <QApplication>
#include <iostream>

#include "app_texts.h"
#include "form1.h"
#include "translations.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    translations::installQtGerman(translations::qtTranslationsFolder(), std::cerr);
    // Not setApplicationDisplayName: Qt would append it to every window title.
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    TForm1 form;
    form.show();
    return QApplication::exec();
}
