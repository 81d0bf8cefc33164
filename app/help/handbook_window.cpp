/*
 * Shows a Handbook in its own window, with a search field above a contents tree beside a text
 * browser. The constructor renders the Markdown, anchors its headings and fills the tree with the
 * level 1 and 2 headings. Choosing a tree item scrolls the text to its anchor through showPart,
 * and scrolling the text moves the tree's current item through followText. Typing searches from
 * the start of the current match, Return moves on to the next one, and both wrap once to the start
 * of the text.
 */
#include "app/help/handbook_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 640;
constexpr int kContentsWidth = 260;
constexpr int kAnchorRole = Qt::UserRole;

}  // namespace

HandbookWindow::HandbookWindow(Handbook handbook, QWidget* parent)
    : QWidget(parent, Qt::Window), handbook_(std::move(handbook)) {
    setObjectName(QStringLiteral("HandbookWindow"));
    setWindowTitle(QStringLiteral("Handbuch"));
    // Font and palette of the parent also reach this separate window.
    setAttribute(Qt::WA_WindowPropagation);

    auto* searchCaption = new QLabel(QStringLiteral("&Suchen:"), this);
    searchCaption->setObjectName(QStringLiteral("HandbookSearchLabel"));
    searchField = new QLineEdit(this);
    searchField->setObjectName(QStringLiteral("HandbookSearchField"));
    searchField->setPlaceholderText(
        QString::fromUtf8("Wort im Handbuch, Eingabetaste: nächste Stelle"));
    searchField->setClearButtonEnabled(true);
    searchCaption->setBuddy(searchField);
    searchStatus = new QLabel(this);
    searchStatus->setObjectName(QStringLiteral("HandbookSearchStatus"));

    contents = new QTreeWidget(this);
    contents->setObjectName(QStringLiteral("HandbookContents"));
    contents->setHeaderHidden(true);
    contents->setAccessibleName(QStringLiteral("Inhalt"));
    text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("HandbookText"));
    text->setOpenExternalLinks(false);
    // Relative image paths in the Markdown resolve against the built-in handbook folder.
    text->setSearchPaths({QStringLiteral(":/handbuch")});
    text->setAccessibleName(QStringLiteral("Handbuch"));
    text->setMarkdown(handbook_.markdown());
    // The anchors go onto the blocks of the document that setMarkdown just built, so this must
    // follow it.
    handbook_.markHeadings(*text->document());
    buildContents();

    auto* splitter = new QSplitter(this);
    splitter->addWidget(contents);
    splitter->addWidget(text);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({kContentsWidth, kWidth - kContentsWidth});
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchCaption);
    searchRow->addWidget(searchField, 1);
    searchRow->addWidget(searchStatus);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(splitter, 1);
    resize(kWidth, kHeight);

    connect(contents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { contentsClicked(item); });
    connect(contents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { contentsClicked(item); });
    connect(text->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followText(); });
    // textEdited fires for the user's edits, not for setText, and searches again from the current
    // match.
    connect(searchField, &QLineEdit::textEdited, this, [this] { search(true); });
    connect(searchField, &QLineEdit::returnPressed, this, [this] { search(false); });
}

// Chapters and their sections; deeper headings stay in the text only.
void HandbookWindow::buildContents() {
    QTreeWidgetItem* chapter = nullptr;
    for (const Handbook::Heading& heading : handbook_.headings()) {
        if (heading.level > 2) continue;
        // A level-2 heading before any level-1 one becomes a top-level item.
        QTreeWidgetItem* item = heading.level == 1 || !chapter ? new QTreeWidgetItem(contents)
                                                               : new QTreeWidgetItem(chapter);
        if (heading.level == 1) chapter = item;
        item->setText(0, heading.text);
        item->setData(0, kAnchorRole, heading.anchor);
    }
}

void HandbookWindow::contentsClicked(QTreeWidgetItem* item) {
    if (item) showPart(item->data(0, kAnchorRole).toString());
}

void HandbookWindow::showPart(const QString& anchor) {
    shownAnchor_.clear();
    for (const Handbook::Heading& heading : handbook_.headings()) {
        // Only an anchor that belongs to a heading is shown; any other, the empty string included,
        // falls back to the start of the text and the first top-level item.
        if (heading.anchor == anchor && !anchor.isEmpty()) shownAnchor_ = anchor;
    }
    if (shownAnchor_.isEmpty()) {
        text->moveCursor(QTextCursor::Start);
        text->verticalScrollBar()->setValue(0);
        if (contents->topLevelItemCount() > 0) contents->setCurrentItem(contents->topLevelItem(0));
        return;
    }
    text->scrollToAnchor(shownAnchor_);
    // The caret follows, so that a search goes on from the part shown.
    text->setTextCursor(text->cursorForPosition(QPoint(1, 1)));
    for (QTreeWidgetItemIterator it(contents); *it; ++it) {
        if ((*it)->data(0, kAnchorRole).toString() == shownAnchor_) contents->setCurrentItem(*it);
    }
}

// The contents mark the part whose heading is the last one above the top of the text.
void HandbookWindow::followText() {
    // Walks back from the block at the top of the viewport; a heading with no tree item, such as a
    // level-3 one, lets the loop go on to an earlier heading.
    for (QTextBlock block = text->cursorForPosition(QPoint(1, 1)).block(); block.isValid();
         block = block.previous()) {
        if (block.blockFormat().headingLevel() == 0) continue;
        // markHeadings set the anchor on the heading's characters, so its first fragment carries
        // the name.
        const QStringList names = block.begin().fragment().charFormat().anchorNames();
        for (QTreeWidgetItemIterator it(contents); *it && !names.isEmpty(); ++it) {
            if ((*it)->data(0, kAnchorRole).toString() != names.constFirst()) continue;
            // The tree's signals stay blocked while its current item moves, so a move caused by
            // scrolling emits no item-change signal.
            const QSignalBlocker quiet(contents);
            contents->setCurrentItem(*it);
            return;
        }
    }
}

void HandbookWindow::search(bool fromSelectionStart) {
    const QString wanted = searchField->text();
    searchStatus->clear();
    if (wanted.isEmpty()) return;
    // Typing on searches again from the start of the place found, so that it grows with the word.
    const QTextCursor before = text->textCursor();
    if (fromSelectionStart) {
        QTextCursor start = before;
        // Collapsing the selection to its start lets a longer word match at the same place: "Sz"
        // found at 120, typing "Sze" searches from 120 again.
        start.setPosition(before.selectionStart());
        text->setTextCursor(start);
    }
    if (text->find(wanted)) return;
    // With no match after the caret, the search starts over once from the top before giving up.
    text->moveCursor(QTextCursor::Start);
    if (text->find(wanted)) return;
    // When the word occurs nowhere, the caret and selection go back to where they were.
    text->setTextCursor(before);
    searchStatus->setText(QStringLiteral("Nicht gefunden"));
}

void HandbookWindow::keyPressEvent(QKeyEvent* event) {
    // Escape or the platform's close shortcut closes the window; other keys go on to QWidget.
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
