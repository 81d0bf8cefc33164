/*
 * Builds the "Über Varolux" dialog: one selectable rich-text label with the version, licence,
 * settings file and recovery folder, and a Close button that rejects the dialog.
 */
#include "app/help/about_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wide enough for the paths in one line each.
constexpr int kMinimumWidth = 480;

}  // namespace

AboutDialog::AboutDialog(const Places& places, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QString::fromUtf8("Über Varolux"));
    // An empty recovery folder is replaced by a note on why there is none; a real path is
    // HTML-escaped because the label reads rich text.
    const QString recovery =
        places.recoveryFolder.isEmpty()
            ? QStringLiteral("(keiner: weder XDG_STATE_HOME noch HOME ist gesetzt)")
            : places.recoveryFolder.toHtmlEscaped();
    aboutText = new QLabel(this);
    aboutText->setObjectName(QStringLiteral("AboutText"));
    aboutText->setTextFormat(Qt::RichText);
    aboutText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    aboutText->setWordWrap(true);
    // Each inserted value is escaped first, so characters such as < or & in a path show as written
    // instead of being read as markup.
    aboutText->setText(
        QString::fromUtf8(
            "<p><b>%1</b></p>"
            "<p>Editor für schrittweise Lichtanimationen.</p>"
            "<p>Lizenz: GNU General Public License, Version 3 oder (nach Ihrer Wahl) jede spätere "
            "Version (GPL-3.0-or-later). Varolux ist freie Software und kommt ohne jede "
            "Gewährleistung. Den Lizenztext enthält die Datei LICENSE der Quellen, im Paket "
            "/usr/share/common-licenses/GPL-3.</p>"
            "<p>Einstellungen: %2<br>Wiederherstellungsdateien: %3</p>"
            "<p>Das Handbuch öffnet F1 oder Hilfe → Handbuch.</p>")
            .arg(versionText().toHtmlEscaped(), places.settingsFile.toHtmlEscaped(), recovery));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("AboutCloseButton"));
    // The Close button has the reject role, so it emits rejected, which closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(aboutText);
    layout->addWidget(buttons);
    setMinimumWidth(kMinimumWidth);
}

// VAROLUX_VERSION must expand to a string literal, which the compiler joins to the prefix.
QString AboutDialog::versionText() { return QStringLiteral("Varolux Version " VAROLUX_VERSION); }
