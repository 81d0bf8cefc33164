/*
 * Tests the Hilfe menu of the main window and the built-in handbook behind it. Each test gets a
 * fresh window through FormFixture: it is created in init, and destroyed in cleanup after every
 * handbook window on screen has been closed, so a handbook left open by one test never counts in
 * the next. The helpers in the anonymous namespace gather menu entries, find the visible handbook
 * windows among the top-level widgets, and read the line shown at the top of a handbook. pressF1In
 * combines them to check that F1 opens exactly one handbook, scrolled so that the heading of the
 * expected anchor is the first line the reader sees.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <functional>
#include <iostream>

#include "app/app_texts.h"
#include "app/common/program_settings.h"
#include "app/help/about_dialog.h"
#include "app/help/handbook.h"
#include "app/help/handbook_window.h"
#include "app/help/key_text.h"
#include "app/panels/set_values_dialog.h"
#include "app/translations.h"
#include "form_fixture.h"
#include "when_modal.h"

namespace {

// Every entry of a menu and of its submenus.
void collectEntries(const QMenu& menu, QList<QAction*>& entries) {
    // The walk goes depth first, and a submenu's entries are listed before the entry that opens
    // it. Separators are skipped because they have no text the handbook could name.
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        if (action->menu()) collectEntries(*action->menu(), entries);
        entries << action;
    }
}

// The handbook windows on the screen, the one a dialog made included.
QList<HandbookWindow*> shownHandbooks() {
    QList<HandbookWindow*> shown;
    // Handbook windows are searched among the top-level widgets, not among the main window's
    // children, because one opened over a dialog belongs to that dialog. A closed window that
    // still exists is hidden and so is not counted.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<HandbookWindow*>(widget); window && window->isVisible())
            shown << window;
    }
    return shown;
}

// The text of the block at the top of the handbook's text, as the reader sees it.
QString topLine(HandbookWindow& window) {
    auto* text = child<QTextBrowser>(window, "HandbookText");
    // cursorForPosition takes viewport coordinates, so a point a few pixels inside the top-left
    // corner lands in the first visible block. The result therefore follows scrolling rather than
    // the start of the document.
    return text->cursorForPosition(QPoint(4, 4)).block().text();
}

// Returns the text of the first heading with this anchor, or an empty string when none matches;
// pressF1In treats the empty result as a failure.
QString headingOf(const Handbook& handbook, const QString& anchor) {
    for (const Handbook::Heading& heading : handbook.headings())
        if (heading.anchor == anchor) return heading.text;
    return {};
}

}  // namespace

// The menu Hilfe: the handbook and what it covers, F1 where the keyboard is, the list of keys
// and the version.
class HelpTest : public QObject {
    Q_OBJECT

    FormFixture f_;

    void closeHandbooks() {
        for (HandbookWindow* window : shownHandbooks()) window->close();
    }
    // F1 pressed where `focus` has the keyboard opens one handbook, at `anchor`.
    void pressF1In(QWidget* focus, const QString& anchor) {
        // Closing earlier handbooks first makes the expected count of one refer only to the window
        // this key press opens.
        closeHandbooks();
        // The window is activated and the widget focused before the key is sent, so F1 arrives
        // where a user would have the keyboard; the expected part depends on which widget that is.
        focus->activateWindow();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
        const QList<HandbookWindow*> shown = shownHandbooks();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->shownAnchor(), anchor);
        // The anchor must belong to a real heading, and that heading must be the top line, so the
        // window has to have scrolled there, not merely recorded the anchor.
        const QString heading = headingOf(shown.first()->handbook(), anchor);
        QVERIFY(!heading.isEmpty());
        QCOMPARE(topLine(*shown.first()), heading);
    }

private slots:
    void initTestCase() {
        // The handbook names the keys as the menus show them with Qt's German texts.
        QVERIFY(translations::installQtGerman(translations::qtTranslationsFolder(), std::cerr));
    }
    void init() {
        f_.create();
        f_.shown();
    }
    void cleanup() {
        // Handbooks are closed before the form is destroyed, so none survives into the next test's
        // count.
        closeHandbooks();
        f_.destroy();
    }

    void theHandbookNamesEveryMenuEntryAndEveryKey() {
        const QString handbook = Handbook::builtIn().plainText();
        QList<QAction*> entries;
        // The list gathers each menu bar entry with its nested entries, then the popup_liste
        // context menu, then any action with a shortcut that no menu holds.
        for (QAction* menu : f_.form->menuBar()->actions()) {
            entries << menu;
            collectEntries(*menu->menu(), entries);
        }
        collectEntries(*f_.child<QMenu>("popup_liste"), entries);
        for (QAction* action : f_.form->findChildren<QAction*>())
            if (!action->shortcuts().isEmpty() && !entries.contains(action)) entries << action;
        // The lower bound keeps an empty collection from passing the check below without checking
        // anything.
        QVERIFY(entries.size() > 30);
        QStringList missing;
        for (const QAction* action : std::as_const(entries)) {
            // For each entry the handbook must contain its entry text, for a menu also its
            // mnemonic key, and each shortcut as keyText writes it. Empty texts are skipped.
            QStringList wanted{entryText(*action)};
            if (action->menu()) wanted << mnemonicKey(*action);
            for (const QKeySequence& key : action->shortcuts()) wanted << keyText(key);
            for (const QString& text : std::as_const(wanted))
                if (!text.isEmpty() && !handbook.contains(text)) missing << text;
        }
        // All missing texts are joined into one message, so a single run lists every gap.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(" | ")));
    }

    void helpIsTheLastMenuAlsoWhenAMenuComesAfterIt() {
        QMenuBar* bar = f_.form->menuBar();
        QCOMPARE(bar->actions().constLast()->text(), QStringLiteral("&Hilfe"));
        QCOMPARE(bar->actions().constLast()->menu(), f_.child<QMenu>("Hilfe1"));
        QStringList entries;
        for (const QAction* action : f_.child<QMenu>("Hilfe1")->actions())
            entries << action->text() + " " +
                           action->shortcut().toString(QKeySequence::PortableText);
        QCOMPARE(entries, (QStringList{"&Handbuch F1", QString::fromUtf8("&Tastenkürzel "),
                                       QString::fromUtf8("Über &Varolux ")}));
        // A menu added after construction still leaves Hilfe last and becomes second to last
        // itself.
        QMenu* later = bar->addMenu(QString::fromUtf8("&Geräte"));
        QCOMPARE(bar->actions().constLast()->menu(), f_.child<QMenu>("Hilfe1"));
        QCOMPARE(bar->actions().at(bar->actions().size() - 2)->menu(), later);
    }

    void f1OpensTheHandbookAtThePartOfWhereTheKeyboardIs_data() {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("anchor");
        // Each row pairs a widget's object name with the anchor F1 must open there.
        QTest::newRow("grid") << "StringGrid1"
                              << "die-tabelle";
        QTest::newRow("step count") << "LabeledEdit1"
                                    << "anzahl-der-schritte-und-anzahl-der-kanaele";
        QTest::newRow("laden") << "Button1"
                               << "laden-und-speichern";
        QTest::newRow("random switching") << "Edit2"
                                          << "zufaellig-einschalten";
        QTest::newRow("chase") << "LastChannelEdit"
                               << "lauflicht";
        QTest::newRow("colour sweep") << "HueOffsetEdit"
                                      << "farbverlauf";
        QTest::newRow("tempo") << "TempoField"
                               << "abspielen";
        QTest::newRow("RGB") << "RgbCheckBox"
                             << "die-vorschau";
    }
    void f1OpensTheHandbookAtThePartOfWhereTheKeyboardIs() {
        QFETCH(QString, objectName);
        QFETCH(QString, anchor);
        // Every row triggers Lauflicht1, two rows also trigger another action, and the preview is
        // opened by menu before the widget is looked up by name.
        f_.child<QAction>("Lauflicht1")->trigger();
        if (objectName == "HueOffsetEdit") f_.child<QAction>("Farbverlauf1")->trigger();
        if (objectName == "Edit2") f_.child<QAction>("zuflligeinschalten1")->trigger();
        f_.openPreviewByMenu().show();
        auto* widget = f_.form->findChild<QWidget*>(objectName);
        QVERIFY(widget);
        pressF1In(widget, anchor);
    }

    void f1InADialogOpensTheHandbookOverIt() {
        SetValuesDialog dialog(f_.form.get());
        // With application modality the dialog blocks the other windows, which is the case the
        // parent check below covers.
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        pressF1In(dialog.valueField, "werte-setzen");
        // Opened over a modal dialog, the handbook belongs to it, or the dialog would block it.
        QCOMPARE(shownHandbooks().first()->parentWidget(), &dialog);
        dialog.close();
    }

    void f1InQtsOwnFileDialogOpensItsPart() {
        QtDialogs dialogs;
        QString shownAnchor;
        // The callback receives the modal file dialog. It presses F1 in the dialog's focused
        // child, or in the dialog itself when nothing has focus, records the anchor only when
        // exactly one handbook shows, then closes the dialog so openFileName returns.
        whenModal([&shownAnchor](QWidget* modal) {
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_F1);
            const QList<HandbookWindow*> shown = shownHandbooks();
            if (shown.size() == 1) shownAnchor = shown.first()->shownAnchor();
            modal->close();
        });
        // Closing the dialog leaves no file chosen, so the call yields an empty result.
        QVERIFY(!dialogs.openFileName(f_.form.get()));
        QCOMPARE(shownAnchor, QStringLiteral("laden-und-speichern"));
    }

    void everyF1PartAndLinkIsAHeadingAndEveryChapterIsBuiltIn() {
        const Handbook handbook = Handbook::builtIn();
        QStringList anchors;
        for (const Handbook::Heading& heading : handbook.headings()) anchors << heading.anchor;
        // The lower bound keeps an empty context table from passing the loop unchecked.
        QVERIFY(handbook.contexts().size() > 30);
        // contexts maps each F1 context to an anchor; each anchor must be a heading, and a failure
        // names the pair as key → anchor.
        for (auto it = handbook.contexts().begin(); it != handbook.contexts().end(); ++it)
            QVERIFY2(anchors.contains(it.value()), qPrintable(it.key() + " → " + it.value()));
        // The pattern matches the markdown link form ](#target) and captures the target up to the
        // closing parenthesis; it is static, so it is compiled only once.
        static const QRegularExpression link(QStringLiteral("\\]\\(#([^)]*)\\)"));
        for (auto found = link.globalMatch(handbook.markdown()); found.hasNext();) {
            const QString target = found.next().captured(1);
            QVERIFY2(anchors.contains(target), qPrintable("a link to #" + target));
        }
        // Both chapterCount and the number of level-1 headings must equal the count of .md files
        // in VAROLUX_HANDBOOK_DIR.
        const QStringList files =
            QDir(QStringLiteral(VAROLUX_HANDBOOK_DIR)).entryList({"*.md"}, QDir::Files);
        QCOMPARE(handbook.chapterCount(), files.size());
        int chapters = 0;
        for (const Handbook::Heading& heading : handbook.headings()) chapters += heading.level == 1;
        QCOMPARE(chapters, files.size());
    }

    void theHandbookReadsItsChapters() {
        // The first chapter carries an F1 marker naming two contexts and a fenced block whose '#'
        // line is code, not a heading; the second chapter repeats a level-2 heading.
        const Handbook handbook = Handbook::fromChapters(
            {"# Über Varolux\n<!-- F1: AboutDialog Other -->\ntext\n```\n# no heading\n```\n",
             "# Tasten\n## Menüs\n## Menüs\nsteht"});
        QStringList anchors;
        for (const Handbook::Heading& heading : handbook.headings())
            anchors << QString::number(heading.level) + ":" + heading.anchor;
        // The repeated heading gets the suffix -2, and umlauts become two letters, as in Menüs →
        // menues.
        QCOMPARE(anchors, (QStringList{"1:ueber-varolux", "1:tasten", "2:menues", "2:menues-2"}));
        QCOMPARE(handbook.anchorFor("AboutDialog"), QStringLiteral("ueber-varolux"));
        QCOMPARE(handbook.anchorFor("Other"), QStringLiteral("ueber-varolux"));
        QVERIFY(handbook.anchorFor("Nothing").isEmpty());
        // The F1 marker is removed from the markdown, while the fenced text stays in the plain
        // text.
        QVERIFY(!handbook.markdown().contains("F1:"));
        QVERIFY(handbook.plainText().contains("# no heading"));
        // Traced example: "Größe, Maß & „Übersicht“ 2" is lowercased, ö becomes oe, ß becomes ss,
        // Ü becomes ue, the comma, ampersand and quotes are dropped, and the words are joined by
        // hyphens, giving groesse-mass-uebersicht-2.
        QCOMPARE(headingAnchor(QString::fromUtf8("Größe, Maß & „Übersicht“ 2")),
                 QStringLiteral("groesse-mass-uebersicht-2"));
    }

    void contentsAndSearchLeadToTheirPlaces() {
        f_.child<QAction>("Handbuch1")->trigger();
        HandbookWindow* window = shownHandbooks().value(0);
        QVERIFY(window);
        auto* contents = child<QTreeWidget>(*window, "HandbookContents");
        QVERIFY(contents->topLevelItemCount() >= 9);
        QTreeWidgetItem* chase = contents->findItems("Lauflicht", Qt::MatchRecursive).value(0);
        QVERIFY(chase);
        // Emitting itemClicked acts as a click on the item without needing its position on screen.
        emit contents->itemClicked(chase, 0);
        QCOMPARE(window->shownAnchor(), QStringLiteral("lauflicht"));
        QCOMPARE(topLine(*window), QStringLiteral("Lauflicht"));
        // Reading on, the contents follow the text.
        auto* text = child<QTextBrowser>(*window, "HandbookText");
        text->scrollToAnchor("dmx-eingang");
        QCOMPARE(contents->currentItem()->text(0), QStringLiteral("DMX-Eingang"));
        // A link of the text, as a click on it follows it.
        const int length = text->document()->characterCount();
        text->setSource(QUrl("#tasten"));
        QCOMPARE(topLine(*window), QStringLiteral("Tasten"));
        QCOMPARE(text->document()->characterCount(), length);

        auto* field = child<QLineEdit>(*window, "HandbookSearchField");
        auto* status = child<QLabel>(*window, "HandbookSearchStatus");
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // Typing searches as it goes and selects the first match; selections are compared in lower
        // case because the match ignores case.
        QTest::keyClicks(field, "olashow");
        QCOMPARE(text->textCursor().selectedText().toLower(), QStringLiteral("olashow"));
        const int first = text->textCursor().position();
        // Return moves to the next match. The loop allows up to 20 more presses and expects the
        // search to wrap round to the first match.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(text->textCursor().position() != first);
        QCOMPARE(text->textCursor().selectedText().toLower(), QStringLiteral("olashow"));
        for (int i = 0; i < 20 && text->textCursor().position() != first; ++i)
            QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(text->textCursor().position(), first);
        QVERIFY(status->text().isEmpty());
        // Appending xyz gives olashowxyz, which has no match, so the status reports it while the
        // previous selection stays.
        QTest::keyClicks(field, "xyz");
        QCOMPARE(status->text(), QStringLiteral("Nicht gefunden"));
        QCOMPARE(text->textCursor().selectedText().toLower(), QStringLiteral("olashow"));
        // Escape in the search field closes the whole handbook window.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }

    void theKeyListShowsEveryKeyOfTheWindow() {
        f_.child<QAction>("Tastenkrzel1")->trigger();
        auto* list = f_.child<QTreeWidget>("KeyList");
        QVERIFY(list->isVisible());
        // rows reads the list anew on each call, so the check after reopening sees the rebuilt
        // list.
        const auto rows = [list] {
            QStringList texts;
            for (QTreeWidgetItemIterator it(list); *it; ++it)
                texts << (*it)->text(0) + " = " + (*it)->text(1);
            return texts;
        };
        QStringList shown = rows();
        QVERIFY(shown.contains(QStringLiteral("Datei = Alt+D")));
        QVERIFY(shown.contains(QString::fromUtf8("Laden … = Strg+O")));
        QVERIFY(shown.contains(QString::fromUtf8("Wiederherstellen = Strg+Y, Strg+Umschalt+Z")));
        QVERIFY(shown.contains(QString::fromUtf8(
            "Kanäle nach rechts rotieren = Strg+Umschalt+R, Strg+Alt+Umschalt+Rechts")));
        QVERIFY(shown.contains(QStringLiteral("Handbuch = F1")));
        for (const QAction* action : f_.form->findChildren<QAction*>()) {
            if (action->shortcuts().isEmpty()) continue;
            // Each action's shortcuts must appear together after its entry text, for example two
            // sequences after Wiederherstellen, separated by a comma.
            QVERIFY2(shown.contains(entryText(*action) + " = " + keysText(action->shortcuts())),
                     qPrintable(entryText(*action)));
        }
        // A key added later is in the list the next time it opens.
        auto* later = new QAction(QStringLiteral("Später"), f_.form.get());
        later->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        f_.form->addAction(later);
        f_.child<QAction>("Tastenkrzel1")->trigger();
        QVERIFY(rows().contains(QString::fromUtf8("Später = Strg+K")));
    }

    void aboutShowsTheVersionTheLicenceAndThePlaces() {
        f_.child<QAction>("berVarolux1")->trigger();
        auto* dialog = f_.child<AboutDialog>("AboutDialog");
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Über Varolux"));
        const QString text = f_.child<QLabel>("AboutText")->text();
        QCOMPARE(AboutDialog::versionText(), QString::fromUtf8(kAppTitle));
        QVERIFY(text.contains(QString::fromUtf8(kAppTitle)));
        QVERIFY(text.contains("GPL-3.0-or-later"));
        // The settings path is HTML-escaped because the label's text is compared as stored.
        QVERIFY2(text.contains(programSettings().fileName().toHtmlEscaped()), qPrintable(text));
        QVERIFY(text.contains(qEnvironmentVariable("XDG_STATE_HOME") + "/varolux"));
    }
};

// QTEST_MAIN creates the application and runs the private slots in order; the moc include is
// needed because the class with Q_OBJECT lives in this .cpp file.
QTEST_MAIN(HelpTest)
#include "help_test.moc"
