#pragma once

#include <QString>
#include <iosfwd>

// Qt's own texts (its dialogs, buttons and messages) in German whatever the system's language,
// since every text of the program is German. The number format still follows the locale.
namespace translations {

// Where Qt's translations are installed.
[[nodiscard]] QString qtTranslationsFolder();

// Installs Qt's German translations from folder into the running application. Without them the
// program goes on with Qt's English texts and says so in one line on warnings. Returns whether
// they were installed.
bool installQtGerman(const QString& folder, std::ostream& warnings);

}  // namespace translations
