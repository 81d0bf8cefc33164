#include "table/block_text.h"

#include <algorithm>

#include "table/step_table.h"
#include "table/value_rules.h"

namespace {

// Spreadsheets read a quote anywhere in a cell as the start of a quoted field, so a cell that
// holds one is quoted whole.
[[nodiscard]] bool needsQuotes(std::string_view text) noexcept {
    return text.find_first_of("\t\r\n\"") != std::string_view::npos;
}

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void appendTextCell(std::string& out, std::string_view text) {
    if (needsQuotes(text)) {
        appendQuoted(out, text);
    } else {
        out += text;
    }
}

void appendCell(std::string& out, const StepTable& table, int col, int row) {
    std::int32_t value = 0;
    if (table.numberAt(col, row, value)) {
        char buf[12];
        out.append(buf, writeValueTo(buf, value));
        return;
    }
    appendTextCell(out, table.cell(col, row));
}

// A line break stays as it is, which HTML reads as a blank: Calc would make a <br> a row of its
// own.
void appendHtmlCell(std::string& out, std::string_view text) {
    out += "<td>";
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    out += "</td>";
}

[[nodiscard]] bool isLineBreak(char c) noexcept { return c == '\n' || c == '\r'; }

// The offset just past the line break at `at`.
[[nodiscard]] std::size_t pastLineBreak(std::string_view text, std::size_t at) noexcept {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return at + 2;
    return at + 1;
}

}  // namespace

std::string blockText(const StepTable& table, const CellBlock& block) {
    std::string out;
    if (block.empty()) return out;
    out.reserve(std::size_t(block.cellCount()) * 4);
    for (int r = block.rows.first; r <= block.rows.last; ++r) {
        for (int c = block.columns.first; c <= block.columns.last; ++c) {
            if (c != block.columns.first) out += '\t';
            appendCell(out, table, c, r);
        }
        out += '\n';
    }
    return out;
}

std::string clipboardText(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i != 0) out += '\t';
            appendTextCell(out, row[i]);
        }
        out += '\n';
    }
    return out;
}

std::string blockHtml(const StepTable& table, const CellBlock& block) {
    std::string out =
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">"
        "</head><body><table>\n";
    for (int r = block.rows.first; r <= block.rows.last && !block.empty(); ++r) {
        out += "<tr>";
        for (int c = block.columns.first; c <= block.columns.last; ++c)
            appendHtmlCell(out, table.cell(c, r));
        out += "</tr>\n";
    }
    out += "</table></body></html>\n";
    return out;
}

PastedCells::PastedCells(std::string_view text) {
    std::size_t at = 0;
    std::vector<std::string_view> line;
    while (at < text.size()) {
        std::string_view cell;
        if (text[at] == '"') {
            cell = quotedCell(text, at);
        } else {
            const std::size_t end = std::min(text.find_first_of("\t\r\n", at), text.size());
            cell = text.substr(at, end - at);
            at = end;
        }
        line.push_back(cell);
        if (at < text.size() && text[at] == '\t') {
            ++at;
            // A tab at the very end still ends a cell: the empty one after it.
            if (at == text.size()) line.emplace_back();
            continue;
        }
        if (at < text.size()) at = pastLineBreak(text, at);
        width_ = std::max(width_, static_cast<int>(line.size()));
        lines_.push_back(std::move(line));
        line = {};
    }
    if (!line.empty()) {
        width_ = std::max(width_, static_cast<int>(line.size()));
        lines_.push_back(std::move(line));
    }
}

// A cell that opens with a double quote: up to the quote that closes it, with "" read as one ".
// Whatever follows the closing quote up to the next tab or line break belongs to the cell as it
// stands. Without a closing quote the cell is read as plain text.
std::string_view PastedCells::quotedCell(std::string_view text, std::size_t& at) {
    std::string cell;
    std::size_t i = at + 1;
    bool closed = false;
    while (i < text.size()) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                i += 2;
                continue;
            }
            closed = true;
            ++i;
            break;
        }
        cell += text[i++];
    }
    if (!closed) {
        const std::size_t end = std::min(text.find_first_of("\t\r\n", at), text.size());
        const std::string_view plain = text.substr(at, end - at);
        at = end;
        return plain;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != '\t' && !isLineBreak(text[end])) ++end;
    cell.append(text.substr(i, end - i));
    at = end;
    unquoted_.push_back(std::move(cell));
    return unquoted_.back();
}
