#pragma once

#include <QList>
#include <QString>

class QAction;
class QKeySequence;

// How the help shows an entry and its keys: the entry's text without its mnemonic mark, the keys
// in the words of the system (German with Qt's German translations: "Strg+O").
[[nodiscard]] QString entryText(const QAction& action);
[[nodiscard]] QString keyText(const QKeySequence& key);
[[nodiscard]] QString keysText(const QList<QKeySequence>& keys);
// "Alt+D" for a menu "&Datei"; empty without a mnemonic.
[[nodiscard]] QString mnemonicKey(const QAction& action);
