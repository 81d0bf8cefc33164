#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Werte setzen": asks for the text that goes into every cell of the selected block.
class SetValuesDialog : public QDialog {
    Q_OBJECT
public:
    explicit SetValuesDialog(QWidget* parent);

    [[nodiscard]] QString value() const;

    QLabel* valueCaption;
    QLineEdit* valueField;
    QPushButton* okButton;
    QPushButton* cancelButton;
};
