/*
 * Turns action texts and key sequences into the text the help lists show.
 */
#include "app/help/key_text.h"

#include <QAction>
#include <QKeySequence>
#include <QStringList>

QString entryText(const QAction& action) {
    QString text = action.text();
    // "&&" stands for a literal ampersand. It is parked as \x01 while the single mnemonic marks
    // are removed, so "&Laden && Speichern" becomes "Laden & Speichern".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

QString keyText(const QKeySequence& key) { return key.toString(QKeySequence::NativeText); }

QString keysText(const QList<QKeySequence>& keys) {
    QStringList texts;
    for (const QKeySequence& key : keys) texts << keyText(key);
    return texts.join(QStringLiteral(", "));
}

QString mnemonicKey(const QAction& action) {
    // QKeySequence::mnemonic reads the letter after a single '&' as Alt plus that letter; a text
    // without one gives an empty sequence and so an empty string.
    const QKeySequence mnemonic = QKeySequence::mnemonic(action.text());
    return mnemonic.isEmpty() ? QString() : keyText(mnemonic);
}
