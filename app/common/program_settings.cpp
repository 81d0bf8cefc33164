#include "app/common/program_settings.h"

// Named here rather than through the application's names: its name is the window title, with
// the version in it, and the settings outlast a version.
QSettings programSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Varolux"),
                     QStringLiteral("varolux"));
}
