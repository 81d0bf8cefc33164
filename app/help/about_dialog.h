#pragma once

#include <QDialog>

class QLabel;

// "Über Varolux": the version, the licence and where the program keeps its files.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    struct Places {
        QString settingsFile;
        QString recoveryFolder;
    };
    AboutDialog(const Places& places, QWidget* parent);

    // The version line, "Varolux Version 1.02".
    [[nodiscard]] static QString versionText();

private:
    QLabel* aboutText;
};
