#pragma once

#include <QWidget>

#include "app/help/handbook.h"

class QLabel;
class QLineEdit;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// The handbook in a window of its own: the contents on the left, the text on the right, and a
// search field above that finds a word anywhere in the text.
class HandbookWindow : public QWidget {
    Q_OBJECT
public:
    HandbookWindow(Handbook handbook, QWidget* parent);

    // Shows the part under this anchor at the top of the text; an unknown or empty anchor shows
    // the beginning.
    void showPart(const QString& anchor);
    [[nodiscard]] const QString& shownAnchor() const noexcept { return shownAnchor_; }
    [[nodiscard]] const Handbook& handbook() const noexcept { return handbook_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildContents();
    void contentsClicked(QTreeWidgetItem* item);
    void followText();
    void search(bool fromSelectionStart);

    Handbook handbook_;
    QString shownAnchor_;

    QTreeWidget* contents;
    QLineEdit* searchField;
    QLabel* searchStatus;
    QTextBrowser* text;
};
