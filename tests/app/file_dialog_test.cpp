/*
 * Opens each of the three real file dialogs of QtDialogs, untranslated and with Qt's German
 * translation, and checks that no column of the detail view is cut. whenModal hands the modal
 * dialog to a callback. The callback waits until the file model lists the view's root folder and
 * the columns fit, records what is still cut, and rejects the dialog, so the open call must return
 * nothing. initTestCase fills a temporary folder with a long-named .dmx file and a subfolder and
 * stores that folder under files/folder. cleanup drops every translator and resets the locale, so
 * each data row starts untranslated.
 */
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <functional>
#include <sstream>

#include "app/common/program_settings.h"
#include "app/dialogs.h"
#include "app/translations.h"
#include "form_fixture.h"
#include "when_modal.h"

namespace {

// Every column of the detail view at least as wide as its header and its entries, and all of
// them within the view.
QString cutColumns(QFileDialog& dialog) {
    // A missing view is reported as text rather than asserted, so the check fails with a readable
    // message.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return QStringLiteral("no detail view");
    const QHeaderView* header = view->header();
    QStringList cut;
    int total = 0;
    // Exactly four columns are checked.
    for (int column = 0; column < 4; ++column) {
        // A column needs the larger of its widest entry and its header. For example, a section 80
        // wide whose entries need 120 adds "column 0: 80 < 120".
        const int needed =
            std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column),
                     header->sectionSizeHint(column));
        if (header->sectionSize(column) < needed)
            cut << QStringLiteral("column %1: %2 < %3")
                       .arg(column)
                       .arg(header->sectionSize(column))
                       .arg(needed);
        total += header->sectionSize(column);
    }
    // The sum of the section widths must also fit the viewport, or the last columns are scrolled
    // out of sight.
    if (total > view->viewport()->width())
        cut << QStringLiteral("%1 wide in %2").arg(total).arg(view->viewport()->width());
    // An empty string means every column fits.
    return cut.join(u'|');
}

}  // namespace

class FileDialogTest : public QObject {
    Q_OBJECT

private:
    QtDialogs dialogs_;
    QTemporaryDir folder_;

    void opensWithEveryColumnWhole(const std::function<std::optional<QString>()>& open) {
        // Stays "not seen" if the callback never runs or finds no model or view, so the final
        // comparison fails.
        QString cut = QStringLiteral("not seen");
        whenModal([&](QWidget* modal) {
            auto& dialog = *static_cast<QFileDialog*>(modal);
            auto* files = dialog.findChild<QFileSystemModel*>();
            auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
            if (files && view) {
                // Polls until the folder has rows and nothing is cut. A timeout leaves loaded
                // false.
                const bool loaded = QTest::qWaitFor([&] {
                    return files->rowCount(view->rootIndex()) > 0 &&
                           cutColumns(dialog).isEmpty();
                });
                // The "not loaded: " prefix tells an unlisted folder apart from cut columns that
                // never widened.
                cut = loaded ? cutColumns(dialog)
                             : QStringLiteral("not loaded: ") + cutColumns(dialog);
            }
            // Rejecting makes the open call return an empty optional, which the next QVERIFY
            // expects.
            dialog.reject();
        });
        QVERIFY(!open());
        QCOMPARE(cut, QString());
    }

private slots:
    void initTestCase() {
        keepSettingsInATestFolder();
        QVERIFY(folder_.isValid());
        QFile file(folder_.filePath(QStringLiteral("eine_recht_lange_animation_mit_namen.dmx")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        QVERIFY(QDir(folder_.path()).mkdir(QStringLiteral("Ordner")));
        programSettings().setValue(QStringLiteral("files/folder"), folder_.path());
    }

    void cleanup() {
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QLocale::setDefault(QLocale::c());
    }

    void theColumnsAreWholeAtTheFirstSize_data() {
        QTest::addColumn<bool>("german");
        QTest::addColumn<int>("dialog");
        // Two languages times three dialogs give six rows.
        for (const bool german : {false, true})
            for (int dialog = 0; dialog < 3; ++dialog)
                QTest::addRow("%s, dialog %d", german ? "German" : "untranslated", dialog)
                    << german << dialog;
    }
    void theColumnsAreWholeAtTheFirstSize() {
        QFETCH(bool, german);
        QFETCH(int, dialog);
        if (german) {
            std::ostringstream warnings;
            // Warnings from installing the translation go into a stream that is not read. Only
            // success is checked.
            QVERIFY(translations::installQtGerman(translations::qtTranslationsFolder(), warnings));
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        }
        // The index order matches the data column "dialog": 0 open, 1 save, 2 export.
        const std::function<std::optional<QString>()> opens[] = {
            [this] { return dialogs_.openFileName(nullptr); },
            [this] { return dialogs_.saveFileName(nullptr, QStringLiteral("neu.dmx")); },
            [this] { return dialogs_.exportFileName(nullptr); },
        };
        opensWithEveryColumnWhole(opens[dialog]);
    }
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
