#pragma once

#include <QAbstractTableModel>

class TStepTable;

// Shows a TStepTable to a QTableView. Row 0 and column 0 of the table are the view's headers, so
// model cell (i, j) is table cell (j + 1, i + 1). The model keeps the dimensions it last reported;
// sync() brings them to the table's with the proper insert and remove notifications and tells
// the view that every cell and header may have changed.
class StepTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StepTableModel(TStepTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void sync();

    // Table coordinates of a model index.
    [[nodiscard]] static int tableColumn(const QModelIndex& index) { return index.column() + 1; }
    [[nodiscard]] static int tableRow(const QModelIndex& index) { return index.row() + 1; }

private:
    void syncRows();
    void syncColumns();
    [[nodiscard]] QString cellText(int col, int row) const;

    TStepTable& table_;
    int rows_ = 0;
    int cols_ = 0;
};
