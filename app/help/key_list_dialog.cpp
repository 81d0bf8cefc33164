/*
 * Fills a two-column tree of commands and their keys from a main window's actions. refresh()
 * clears the tree and rebuilds it in two passes. The first pass makes one group per menu on the
 * menu bar, showing the menu's mnemonic key, with the entries of the menu and its submenus that
 * have shortcuts. The second pass makes a "Weitere" group for the window's other actions that have
 * shortcuts and were not met in those menus. fitKeys() then widens the dialog to the columns, up
 * to the screen's width.
 */
#include "app/help/key_list_dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/help/key_text.h"

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 600;
// Room for the columns' own padding beside their texts.
constexpr int kSlack = 24;

QTreeWidgetItem* addRow(QTreeWidgetItem* group, const QString& what, const QString& keys) {
    auto* row = new QTreeWidgetItem(group);
    row->setText(0, what);
    row->setText(1, keys);
    return row;
}

// The entries of a menu and of its submenus that have a key.
void addEntries(QTreeWidgetItem* group, const QMenu& menu, QSet<const QAction*>& listed) {
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        if (action->menu()) {
            addEntries(group, *action->menu(), listed);
            continue;
        }
        listed.insert(action);
        if (!action->shortcuts().isEmpty())
            addRow(group, entryText(*action), keysText(action->shortcuts()));
    }
}

}  // namespace

KeyListDialog::KeyListDialog(QMainWindow& window, QWidget* parent)
    : QDialog(parent), window_(window) {
    setObjectName(QStringLiteral("KeyListDialog"));
    setWindowTitle(QString::fromUtf8("Tastenkürzel"));
    keyList = new QTreeWidget(this);
    keyList->setObjectName(QStringLiteral("KeyList"));
    keyList->setColumnCount(2);
    keyList->setHeaderLabels({QStringLiteral("Befehl"), QStringLiteral("Taste")});
    keyList->setAccessibleName(QString::fromUtf8("Tastenkürzel"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("KeyListCloseButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(keyList, 1);
    layout->addWidget(buttons);
    resize(kWidth, kHeight);
    refresh();
}

void KeyListDialog::refresh() {
    keyList->clear();
    QSet<const QAction*> listed;
    // Only bar entries that carry a menu become groups; a plain action on the bar can only appear
    // under "Weitere".
    for (QAction* entry : window_.menuBar()->actions()) {
        if (!entry->menu()) continue;
        auto* group = new QTreeWidgetItem(keyList);
        group->setText(0, entryText(*entry));
        group->setText(1, mnemonicKey(*entry));
        addEntries(group, *entry->menu(), listed);
    }
    QTreeWidgetItem* others = nullptr;
    // findChildren searches the whole object tree under the window. The "Weitere" group is created
    // at the first match only, so it never appears empty.
    for (QAction* action : window_.findChildren<QAction*>()) {
        if (listed.contains(action) || action->shortcuts().isEmpty() || action->menu()) continue;
        if (!others) {
            others = new QTreeWidgetItem(keyList);
            others->setText(0, QStringLiteral("Weitere"));
        }
        addRow(others, entryText(*action), keysText(action->shortcuts()));
    }
    keyList->expandAll();
    // The command column sizes to its longest text, and the key column takes whatever width is
    // left.
    keyList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    keyList->header()->setStretchLastSection(true);
    fitKeys();
}

// Wide enough that no entry and no key is cut (a step operation has two keys of three modifiers
// each), as far as the screen allows.
void KeyListDialog::fitKeys() {
    const QMargins margins = layout()->contentsMargins();
    keyList->resizeColumnToContents(0);
    keyList->resizeColumnToContents(1);
    // For example, columns of 200 and 150, a frame of 1, a 15-pixel scroll bar, margins of 11 and
    // 11 and the slack of 24 need 200+150+2+15+22+24 = 413 pixels.
    int needed = keyList->columnWidth(0) + keyList->columnWidth(1) + 2 * keyList->frameWidth() +
                 keyList->verticalScrollBar()->sizeHint().width() + margins.left() +
                 margins.right() + kSlack;
    if (const QScreen* shown = screen()) needed = std::min(needed, shown->availableSize().width());
    // The dialog only ever grows, so a width the user has already widened is kept.
    if (width() < needed) resize(needed, height());
}
