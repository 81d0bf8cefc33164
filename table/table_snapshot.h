#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How the step table keeps one cell: a number, a label or a header the refresh writes (kept as
// its kind and number), or any other text (kept as an index into a list of texts).
enum class CellKind : std::uint32_t {
    Empty,
    Number,
    StepLabel,
    ChannelLabel,
    HoldHeader,
    DimHeader,
    Text
};

struct StoredCell {
    CellKind kind = CellKind::Empty;
    std::int32_t num = 0;  // the number, the label's number, or the text's index
    friend bool operator==(const StoredCell&, const StoredCell&) = default;
};

// A cell of a column past the table's block, kept as its text.
struct FarCell {
    int col = 0;
    int row = 0;
    std::string text;
    friend bool operator==(const FarCell&, const FarCell&) = default;
};

// Every cell of a step table and its dimensions, copied at one moment. The cells of the block
// are `rows` rows of `width` cells each, row by row; a text cell's number indexes `texts`, in
// which entries no cell refers to may be empty. Cells of rows past `rows` are empty.
struct TableSnapshot {
    int columnCount = 0;
    int rowCount = 0;
    int width = 0;
    int rows = 0;
    std::vector<StoredCell> cells;
    std::vector<std::string> texts;
    std::vector<FarCell> farCells;
};
