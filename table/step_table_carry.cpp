/*
 * Carries one step row to another place by rotating the rows between, in the dense block and in
 * the map of far columns alike. While recording, every row and far cell it affects is touched
 * before anything moves, so their earlier contents are kept.
 */
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "table/step_table.h"
#include "table/step_table_recorder.h"

void StepTable::carryRow(int from, int to) {
    if (from < 1 || to < 1) throw std::out_of_range("StepTable: row to carry outside the steps");
    if (from == to || std::max(from, to) >= kStoredRows) return;
    const int first = std::min(from, to);
    const int last = std::max(from, to);
    // Where a row of first..last lands: with from 2 and to 5, row 2 goes to 5 and rows 3 to 5 go
    // to 2 to 4.
    const auto carried = [from, to](int row) {
        if (row == from) return to;
        return from < to ? row - 1 : row + 1;
    };
    if (recorder_)
        for (int r = first; r <= last; ++r) touchRow(r);
    ensureRows(last + 1);
    // The cells only change places, so no text gains or loses a holder.
    constexpr std::size_t kCells = kDenseCols - 1;
    std::vector<Cell> saved(denseRow(from) + 1, denseRow(from) + 1 + kCells);
    const int step = from < to ? 1 : -1;
    for (int r = from; r != to; r += step)
        std::memcpy(denseRow(r) + 1, denseRow(r + step) + 1, kCells * sizeof(Cell));
    std::copy(saved.begin(), saved.end(), denseRow(to) + 1);

    const auto begin = overflow_.lower_bound({first, 0});
    const auto end = overflow_.lower_bound({last + 1, 0});
    if (recorder_) {
        for (auto it = begin; it != end; ++it) {
            touchFarCell(it->first.second, it->first.first);
            touchFarCell(it->first.second, carried(it->first.first));
        }
    }
    // The cells are taken out before being put back, because their new keys fall inside the range
    // still being read.
    std::vector<std::tuple<int, int, std::string>> far;
    for (auto it = begin; it != end; ++it)
        far.emplace_back(carried(it->first.first), it->first.second, std::move(it->second));
    overflow_.erase(begin, end);
    for (auto& [row, col, text] : far) overflow_.emplace(std::make_pair(row, col), std::move(text));
}
