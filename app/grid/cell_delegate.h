#pragma once

#include <QStyledItemDelegate>

#include "app/grid/cell_painter.h"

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
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    // Every keystroke is in the cell already, so Escape has nothing to revert and Enter nothing to
    // submit: the editor stays open, and Enter selects its text.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* keyFilter_;
    mutable CellPainter painter_;
};
