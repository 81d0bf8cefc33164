/*
 * Installs Qt's German catalogue from a given folder into the application, and writes one warning
 * line when it cannot.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <ostream>

namespace translations {
namespace {

constexpr char kQtCatalogue[] = "qtbase_de";

}  // namespace

QString qtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool installQtGerman(const QString& folder, std::ostream& warnings) {
    // Parented to the application so it lives as long as the application. It is deleted again if
    // loading or installing fails.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLatin1String(kQtCatalogue), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        warnings << "Varolux: " << kQtCatalogue << ".qm fehlt in " << folder.toStdString()
                 << ", Qt-Dialoge erscheinen englisch.\n";
        return false;
    }
    return true;
}

}  // namespace translations
