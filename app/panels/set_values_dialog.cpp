/*
 * Builds a modal dialog with one captioned field above right-aligned OK and Abbrechen buttons; OK
 * accepts, Abbrechen rejects, and value() returns the field's text as typed, untrimmed, for the
 * caller to read after the dialog closes.
 */
#include "app/panels/set_values_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SetValuesDialog::SetValuesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WerteSetzenDialog"));
    setWindowTitle(QStringLiteral("Werte setzen"));
    setModal(true);
    valueCaption = new QLabel(QStringLiteral("Wert"), this);
    valueCaption->setObjectName(QStringLiteral("WertLabel"));
    valueField = new QLineEdit(this);
    valueField->setObjectName(QStringLiteral("WertEdit"));
    valueCaption->setBuddy(valueField);
    valueField->setAccessibleName(QStringLiteral("Wert"));
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("WerteOKButton"));
    // As the default button, OK is triggered by Return in the field.
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancelButton->setObjectName(QStringLiteral("WerteAbbrechenButton"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(valueCaption);
    layout->addWidget(valueField);
    layout->addLayout(buttons);
    // Focus is given before the dialog shows, so the field holds it when the dialog opens.
    valueField->setFocus();
}

QString SetValuesDialog::value() const { return valueField->text(); }
