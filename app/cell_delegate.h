#pragma once

#include <QStyledItemDelegate>

// The in-place editor of the grid: a plain line edit that writes the cell at every keystroke.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // keyFilter sees the editor's key presses first, for moving out of the cell.
    CellDelegate(QObject* keyFilter, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    QObject* keyFilter_;
};
