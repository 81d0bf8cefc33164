#pragma once

#include "table/table_change.h"

// A rectangle of cells in table coordinates: `columns` x `rows`, both inclusive.
struct CellBlock {
    IndexSpan columns;
    IndexSpan rows;

    [[nodiscard]] bool empty() const noexcept { return columns.empty() || rows.empty(); }
    [[nodiscard]] long long cellCount() const noexcept {
        return empty()
                   ? 0
                   : (long long)(columns.last - columns.first + 1) * (rows.last - rows.first + 1);
    }
    friend bool operator==(const CellBlock&, const CellBlock&) = default;
};
