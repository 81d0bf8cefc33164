/*
 * Checks that translations::installQtGerman loads Qt's German texts, so the program's QtDialogs
 * show German file and colour dialogs. It also checks that a folder without the translations gives
 * exactly one warning line naming it and leaves Qt in English, while the main window still opens.
 * Each test arms whenModal before opening a dialog; the callback records the visible button and
 * label texts and rejects the dialog, so the open call returns nothing. cleanup removes and
 * deletes every QTranslator under the application, so the next test starts untranslated.
 */
#include "app/translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <functional>
#include <sstream>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "when_modal.h"

namespace {

// The texts a dialog shows on its buttons and labels, without the mnemonic marks.
QStringList shownTexts(const QWidget* dialog) {
    // The window title comes first, then the visible buttons and labels; hidden ones are left out.
    QStringList texts{dialog->windowTitle()};
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible()) texts << button->text().remove(u'&');
    }
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible()) texts << label->text().remove(u'&');
    }
    return texts;
}

}  // namespace

// Qt's own dialogs in German through the program's translation loading, and a program that still
// starts when the translations are missing.
class TranslationsTest : public QObject {
    Q_OBJECT

private:
    QtDialogs dialogs_;
    QStringList seen_;

    void seeAndClose(QWidget* dialog) {
        seen_ = shownTexts(dialog);
        // Rejecting closes the modal dialog, so the call that opened it returns empty.
        static_cast<QDialog*>(dialog)->reject();
    }
    void installGerman() {
        // The default locale is taken before installing, to compare it with the locale afterwards.
        const QLocale numbers;
        std::ostringstream warnings;
        QVERIFY(translations::installQtGerman(translations::qtTranslationsFolder(), warnings));
        // Any warning written fails the test, not only a false return.
        QCOMPARE(warnings.str(), std::string());
        // the number format keeps following the locale
        QCOMPARE(QLocale(), numbers);
    }

private slots:
    void init() { seen_.clear(); }
    void cleanup() {
        // Only translators parented to qApp are found; each is taken off the application before it
        // is deleted.
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    void missingTranslationsLeaveQtEnglishAndTheProgramStarts() {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        std::ostringstream warnings;
        // The empty folder holds no translation files: install returns false and writes one line
        // naming the folder.
        QVERIFY(!translations::installQtGerman(empty.path(), warnings));
        const std::string warning = warnings.str();
        QCOMPARE(std::count(warning.begin(), warning.end(), '\n'), 1);
        QVERIFY(warning.find(empty.path().toStdString()) != std::string::npos);

        MainWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        whenModal([this](QWidget* dialog) { seeAndClose(dialog); });
        QVERIFY(!dialogs_.openFileName(&form));
        // Without a translation the file dialog still shows Qt's English Cancel.
        QVERIFY2(seen_.contains("Cancel"), qPrintable(seen_.join('|')));
    }

    void openDialogInGerman() {
        installGerman();
        whenModal([this](QWidget* dialog) { seeAndClose(dialog); });
        QVERIFY(!dialogs_.openFileName(nullptr));
        for (const char* text :
             {"Öffnen", "Abbrechen", "Suchen in:", "Dateiname:", "Dateien des Typs:"}) {
            QVERIFY2(seen_.contains(QString::fromUtf8(text)),
                     qPrintable(text + (" in " + seen_.join('|'))));
        }
    }

    void openDialogRefusesAMissingFileInGerman() {
        installGerman();
        QTemporaryDir folder;
        QString refusal;
        whenModal([&](QWidget* dialog) {
            auto* files = static_cast<QFileDialog*>(dialog);
            files->setDirectory(folder.path());
            // The inner callback is armed before Return is pressed, so it catches the message box
            // refusing the missing name, records its text and closes it; QTRY_VERIFY waits for
            // that before the file dialog is rejected.
            whenModal([&](QWidget* box) {
                refusal = static_cast<QMessageBox*>(box)->text();
                static_cast<QDialog*>(box)->reject();
            });
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QTest::keyClicks(name, "fehlt.dmx");
            QTest::keyClick(name, Qt::Key_Return);
            QTRY_VERIFY(!refusal.isEmpty());
            files->reject();
        });
        QVERIFY(!dialogs_.openFileName(nullptr));
        QVERIFY2(refusal.contains(QString::fromUtf8("Die Datei konnte nicht gefunden werden.")),
                 qPrintable(refusal));
    }

    void saveDialogInGerman() {
        installGerman();
        whenModal([this](QWidget* dialog) { seeAndClose(dialog); });
        QVERIFY(!dialogs_.saveFileName(nullptr, QString()));
        for (const char* text : {"Speichern unter", "Speichern", "Abbrechen", "Dateiname:"}) {
            QVERIFY2(seen_.contains(QString::fromUtf8(text)),
                     qPrintable(text + (" in " + seen_.join('|'))));
        }
    }

    void colourDialogInGerman() {
        installGerman();
        whenModal([this](QWidget* dialog) { seeAndClose(dialog); });
        // Rejected, chooseColour returns nothing for the start colour 1, 2, 3.
        QVERIFY(!dialogs_.chooseColour(nullptr, Rgb{1, 2, 3}));
        for (const char* text : {"Farbauswahl", "Abbrechen", "Grundfarben",
                                 "Benutzerdefinierte Farben", "Farbe vom Bildschirm wählen"}) {
            QVERIFY2(seen_.contains(QString::fromUtf8(text)),
                     qPrintable(text + (" in " + seen_.join('|'))));
        }
    }
};

QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
