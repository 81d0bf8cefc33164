#pragma once

#include <QAbstractTableModel>
#include <functional>

class StepDocument;
struct TableChange;

// Shows the document's step table to a QTableView. Row 0 and column 0 of the table are the view's
// headers, so model cell (i, j) is table cell (j + 1, i + 1). The model is the document's listener:
// every change the document announces, a cell typed into the view as much as any other operation,
// becomes the matching notifications: rows or columns inserted or removed where they were,
// dataChanged for the cells that changed, a reset when the whole table was replaced; then
// documentChanged().
class StepTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StepTableModel(StepDocument& document, QObject* parent = nullptr);
    ~StepTableModel() override;

    // Runs the document call of a cell typed into the view; it keeps what the call throws from
    // reaching the view. Without one the call runs as it is.
    using Guard = std::function<void(const std::function<void()>&)>;
    void setGuard(Guard guard) { guard_ = std::move(guard); }

    // Each index carries an id that gives it a hash of its own (see the source).
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // What a channel's header shows under its label: its fixture's name and the channel's role
    // ("Par 2 / Rot"), empty for a channel in no fixture; which fixture of the patch holds it
    // (-1 for none); and the first and last sections of that fixture's columns as a QPoint. Its
    // accessible text and tool tip are both lines ("Kanal 4, Par 2 / Rot").
    static constexpr int kFixtureLineRole = Qt::UserRole + 1;
    static constexpr int kFixtureIndexRole = Qt::UserRole + 2;
    static constexpr int kFixtureSectionsRole = Qt::UserRole + 3;
    [[nodiscard]] bool hasPatch() const;

    // Shows the whole document again, after a fault that may have cut a change short.
    void showWholeTable();

    // Row 0 and column 0 of the table are the view's headers: a step is a table row, and model
    // row r is step r + 1, model column c table column c + 1.
    [[nodiscard]] static constexpr int rowOfStep(int step) noexcept { return step - 1; }
    [[nodiscard]] static constexpr int stepOfRow(int row) noexcept { return row + 1; }
    [[nodiscard]] static constexpr int columnOfTableColumn(int col) noexcept { return col - 1; }
    [[nodiscard]] static constexpr int tableColumnOf(int column) noexcept { return column + 1; }
    // Table coordinates of a model index.
    [[nodiscard]] static int tableColumn(const QModelIndex& index) {
        return tableColumnOf(index.column());
    }
    [[nodiscard]] static int tableRow(const QModelIndex& index) { return stepOfRow(index.row()); }

signals:
    // The views know of a change the document announced.
    void documentChanged(const TableChange& change);
    // The patch or the music changed (before documentChanged of the same change).
    void setupChanged();

private:
    void apply(const TableChange& change);
    void applyShape(const TableChange& change);
    void insertRows(int first, int count);
    void removeRows(int first, int count);
    void insertColumns(int first, int count);
    void removeColumns(int first, int count);
    void reset();
    void announceCells(const TableChange& change);
    [[nodiscard]] int tableRowOf(int modelRow) const;
    [[nodiscard]] QString cellText(int col, int row) const;
    [[nodiscard]] QVariant channelHeaderData(int section, int role) const;

    StepDocument& document_;
    Guard guard_;
    int rows_ = 0;
    int cols_ = 0;
    // While an insert or remove is announced, the table has the new rows already; the model
    // still shows the old ones, so model rows from movedFrom_ on read rowShift_ rows further.
    int movedFrom_ = 0;
    int rowShift_ = 0;
};
