// Reads arbitrary clipboard text into rows of cells, puts them into a table, copies that block
// as clipboard text and reads it again: every cell must come back as it was, the cells a short
// line lacks as empty ones.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "table/block_text.h"
#include "table/step_table.h"

namespace {

constexpr int kMostLines = 40;
constexpr int kMostCells = 40;

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "clipboard_text_fuzz: %s for \"%.*s\"\n", what, int(text.size()),
                 text.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PastedCells pasted(text);
    if (pasted.lineCount() == 0) {
        if (!text.empty()) fail("text without a line", text);
        return 0;
    }
    if (pasted.lineCount() > kMostLines || pasted.width() > kMostCells) return 0;
    StepTable table;
    for (int r = 0; r < pasted.lineCount(); ++r) {
        const auto& line = pasted.lines()[std::size_t(r)];
        if (line.empty()) fail("a line without a cell", text);
        for (std::size_t c = 0; c < line.size(); ++c) table.setCell(int(c) + 1, r + 1, line[c]);
    }
    const CellBlock block{{1, pasted.width()}, {1, pasted.lineCount()}};
    const std::string copied = blockText(table, block);
    const PastedCells again(copied);
    if (again.lineCount() != pasted.lineCount() || again.width() != pasted.width())
        fail("the copy has another shape", text);
    for (int r = 0; r < pasted.lineCount(); ++r) {
        const auto& line = pasted.lines()[std::size_t(r)];
        const auto& back = again.lines()[std::size_t(r)];
        if (int(back.size()) != pasted.width()) fail("a copied line is short", text);
        for (int c = 0; c < pasted.width(); ++c) {
            const std::string_view want = std::size_t(c) < line.size() ? line[std::size_t(c)] : "";
            if (back[std::size_t(c)] != want) fail("a cell changed on its way", text);
            if (table.cell(c + 1, r + 1) != want) fail("the table holds another text", text);
        }
    }
    return 0;
}
