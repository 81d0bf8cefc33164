/*
 * Encodes the recovery state into one byte block and reads it back. The block holds a 60-byte
 * header, then the cell rows cut to the used extent, the referenced texts, the far cells, the
 * setup as show-file text, and last a checksum over everything before it; every integer is
 * little-endian. decodeRecovery checks magic, version, length, checksum and counts before it reads
 * a cell, and throws RecoveryFileError on the first mismatch.
 */
#include "file/recovery_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "file/show_file.h"
#include "table/step_limits.h"
#include "table/step_table.h"

namespace {

constexpr std::array<std::uint8_t, 8> kMagic{'V', 'R', 'L', 'X', 'S', 'E', 'S', 'S'};
// 8 magic bytes + 4 version + 8 size + 8 time + eight 4-byte counts = 60. encodeRecovery writes
// these fields and decodeRecovery reads them in the same order.
constexpr std::size_t kHeaderSize = 60;
constexpr std::size_t kChecksumSize = 4;

// The tag byte in front of each cell of the block.
enum class Tag : std::uint8_t {
    // The tag byte is the enumerator's value, from 0 for Empty up to 8 for Text, so the order of
    // these names is part of the format.
    Empty,
    Byte,
    Word,
    Number,
    StepLabel,
    ChannelLabel,
    HoldHeader,
    DimHeader,
    Text,
};

class Writer {
public:
    // Appends to the caller's vector, low byte first. A text is a 32-bit length followed by its
    // bytes, with no terminator.
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u32(std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) out_.push_back(std::uint8_t(v >> shift));
    }
    void u64(std::uint64_t v) {
        for (int shift = 0; shift < 64; shift += 8) out_.push_back(std::uint8_t(v >> shift));
    }
    void text(const std::string& t) {
        u32(static_cast<std::uint32_t>(t.size()));
        out_.insert(out_.end(), t.begin(), t.end());
    }

private:
    std::vector<std::uint8_t>& out_;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
    std::uint8_t u8() { return take(1)[0]; }
    std::uint32_t u16() {
        const auto b = take(2);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8;
    }
    std::uint32_t u32() {
        const auto b = take(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(b[std::size_t(i)]) << (8 * i);
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64() {
        const auto b = take(8);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t(b[std::size_t(i)]) << (8 * i);
        return v;
    }
    std::string text() {
        const std::uint32_t length = u32();
        const auto b = take(length);
        return std::string(b.begin(), b.end());
    }
    // Every read goes through take, which throws when fewer than n bytes remain. at_ never passes
    // the end, so the subtraction cannot wrap.
    std::span<const std::uint8_t> take(std::size_t n) {
        if (n > in_.size() - at_) throw RecoveryFileError("Inhalt unvollständig");
        const auto part = in_.subspan(at_, n);
        at_ += n;
        return part;
    }
    [[nodiscard]] bool atEnd() const noexcept { return at_ == in_.size(); }

private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

// Four tables, so that the checksum takes four bytes a step (slicing by four).
using CrcTables = std::array<std::array<std::uint32_t, 256>, 4>;

// Table 0 is the one-byte-at-a-time table. Entry n of table t is table 0 applied to entry n of
// table t-1, which is the effect of byte n followed by t zero bytes; this lets crc32 fold four
// bytes per step.
CrcTables makeCrcTables() {
    CrcTables tables{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][n] = c;
    }
    for (std::size_t t = 1; t < tables.size(); ++t)
        for (std::uint32_t n = 0; n < 256; ++n)
            tables[t][n] = tables[0][tables[t - 1][n] & 0xFF] ^ (tables[t - 1][n] >> 8);
    return tables;
}

// The block is cut to the rows and columns that hold a cell.
struct Extent {
    int rows = 0;
    int width = 0;
};

// Scans each row from the right for its last non-empty cell. rows is one past the last row that
// has any cell, and width is the widest such row. Example: cells up to column 3 in row 0 and up to
// column 1 in row 2 give rows 3 and width 4; an empty table gives 0 by 0.
Extent usedExtent(const TableSnapshot& table) {
    Extent extent;
    for (int r = 0; r < table.rows; ++r) {
        const StoredCell* row = table.cells.data() + std::size_t(r) * std::size_t(table.width);
        for (int c = table.width - 1; c >= 0; --c) {
            if (row[c].kind == CellKind::Empty) continue;
            extent.rows = r + 1;
            extent.width = std::max(extent.width, c + 1);
            break;
        }
    }
    return extent;
}

// The most bytes one cell takes: its tag and four bytes.
constexpr std::size_t kMaxCellBytes = 5;
// Each row starts with a 16-bit count of its tagged cells.
constexpr std::size_t kRowHeadBytes = 2;

[[nodiscard]] bool isByte(const StoredCell& cell) noexcept {
    return cell.kind == CellKind::Number && cell.num >= 0 && cell.num <= 0xFF;
}

void put32(std::uint8_t*& at, std::uint32_t v) {
    at[0] = std::uint8_t(v);
    at[1] = std::uint8_t(v >> 8);
    at[2] = std::uint8_t(v >> 16);
    at[3] = std::uint8_t(v >> 24);
    at += 4;
}

// Writes one cell at `at` and moves past it; a text gets the next index the first time it is met.
void encodeCell(std::uint8_t*& at, const StoredCell& cell, std::vector<std::int32_t>& indexOf,
                std::vector<std::int32_t>& used) {
    // Numbers take the shortest form: 0..255 as Byte (2 bytes), up to 65535 as Word (3 bytes), and
    // anything else, negatives too, as a 32-bit Number (5 bytes). Example: 300 becomes the Word
    // tag, then 0x2C and 0x01.
    switch (cell.kind) {
        case CellKind::Empty:
            *at++ = std::uint8_t(Tag::Empty);
            return;
        case CellKind::Number:
            if (cell.num >= 0 && cell.num <= 0xFF) {
                *at++ = std::uint8_t(Tag::Byte);
                *at++ = std::uint8_t(cell.num);
            } else if (cell.num >= 0 && cell.num <= 0xFFFF) {
                *at++ = std::uint8_t(Tag::Word);
                *at++ = std::uint8_t(cell.num);
                *at++ = std::uint8_t(cell.num >> 8);
            } else {
                *at++ = std::uint8_t(Tag::Number);
                put32(at, static_cast<std::uint32_t>(cell.num));
            }
            return;
        case CellKind::StepLabel:
        case CellKind::ChannelLabel:
            *at++ =
                std::uint8_t(cell.kind == CellKind::StepLabel ? Tag::StepLabel : Tag::ChannelLabel);
            put32(at, static_cast<std::uint32_t>(cell.num));
            return;
        case CellKind::HoldHeader:
            *at++ = std::uint8_t(Tag::HoldHeader);
            return;
        case CellKind::DimHeader:
            *at++ = std::uint8_t(Tag::DimHeader);
            return;
        case CellKind::Text: {
            // Texts are renumbered by first use, so only referenced texts are stored. Referencing
            // slots 7, 2 and 7 writes indices 0, 1 and 0, and used becomes [7, 2].
            std::int32_t& index = indexOf[std::size_t(cell.num)];
            if (index < 0) {
                index = static_cast<std::int32_t>(used.size());
                used.push_back(cell.num);
            }
            *at++ = std::uint8_t(Tag::Text);
            put32(at, static_cast<std::uint32_t>(index));
            return;
        }
    }
}

StoredCell decodeCell(Reader& in) {
    // An unknown tag byte matches no case and reaches the throw below.
    switch (Tag(in.u8())) {
        case Tag::Empty:
            return {};
        case Tag::Byte:
            return {CellKind::Number, in.u8()};
        case Tag::Word:
            return {CellKind::Number, std::int32_t(in.u16())};
        case Tag::Number:
            return {CellKind::Number, in.i32()};
        case Tag::StepLabel:
            return {CellKind::StepLabel, in.i32()};
        case Tag::ChannelLabel:
            return {CellKind::ChannelLabel, in.i32()};
        case Tag::HoldHeader:
            return {CellKind::HoldHeader, 0};
        case Tag::DimHeader:
            return {CellKind::DimHeader, 0};
        case Tag::Text:
            return {CellKind::Text, in.i32()};
    }
    throw RecoveryFileError("Zelle unbekannter Art");
}

void check(bool ok, const char* why) {
    if (!ok) throw RecoveryFileError(why);
}

}  // namespace

// Starts at all ones and inverts at the end. Whole four-byte groups are read low byte first and
// folded through the four tables, and the remaining 0 to 3 bytes go one at a time; the result
// equals a byte-wise pass.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) noexcept {
    static const CrcTables t = makeCrcTables();
    std::uint32_t c = 0xFFFFFFFFu;
    std::size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4) {
        c ^= std::uint32_t(bytes[i]) | std::uint32_t(bytes[i + 1]) << 8 |
             std::uint32_t(bytes[i + 2]) << 16 | std::uint32_t(bytes[i + 3]) << 24;
        c = t[3][c & 0xFF] ^ t[2][(c >> 8) & 0xFF] ^ t[1][(c >> 16) & 0xFF] ^ t[0][c >> 24];
    }
    for (; i < bytes.size(); ++i) c = t[0][(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> encodeRecovery(const RecoveryState& state) {
    const TableSnapshot& table = state.table;
    const Extent extent = usedExtent(table);
    // The header is written over at the end, when the counts are known.
    std::vector<std::uint8_t> bytes(
        kHeaderSize +
        std::size_t(extent.rows) * (kRowHeadBytes + std::size_t(extent.width) * kMaxCellBytes));
    std::vector<std::int32_t> indexOf(table.texts.size(), -1);
    std::vector<std::int32_t> used;
    std::uint8_t* at = bytes.data() + kHeaderSize;
    for (int r = 0; r < extent.rows; ++r) {
        const StoredCell* row = table.cells.data() + std::size_t(r) * std::size_t(table.width);
        // The channel values of a refreshed step are plain bytes, with no tag each.
        int tagged = extent.width;
        while (tagged > 0 && isByte(row[tagged - 1])) --tagged;
        *at++ = std::uint8_t(tagged);
        *at++ = std::uint8_t(tagged >> 8);
        for (int c = 0; c < tagged; ++c) encodeCell(at, row[c], indexOf, used);
        for (int c = tagged; c < extent.width; ++c) *at++ = std::uint8_t(row[c].num);
    }
    bytes.resize(std::size_t(at - bytes.data()));
    Writer out(bytes);
    // The texts follow in first-use order, matching the indices written in the cells.
    for (const std::int32_t slot : used) out.text(table.texts[std::size_t(slot)]);
    for (const FarCell& far : table.farCells) {
        out.u32(std::uint32_t(far.col));
        out.u32(std::uint32_t(far.row));
        out.text(far.text);
    }
    // The setup in the show file's own form, its music with the full path.
    out.text(encodeShowFile(state.setup, {}));
    // size includes the checksum, so it equals the final length that decodeRecovery compares with
    // the whole block.
    const std::size_t size = bytes.size() + kChecksumSize;

    std::vector<std::uint8_t> header;
    Writer head(header);
    for (const std::uint8_t b : kMagic) head.u8(b);
    head.u32(kRecoveryVersion);
    head.u64(size);
    head.u64(static_cast<std::uint64_t>(state.writtenAt));
    head.u32(std::uint32_t(state.steps));
    head.u32(std::uint32_t(state.channels));
    head.u32(std::uint32_t(table.columnCount));
    head.u32(std::uint32_t(table.rowCount));
    head.u32(std::uint32_t(extent.width));
    head.u32(std::uint32_t(extent.rows));
    head.u32(std::uint32_t(used.size()));
    head.u32(std::uint32_t(table.farCells.size()));
    // The header is copied in before the checksum is taken, so the checksum covers header and body
    // alike.
    std::copy(header.begin(), header.end(), bytes.begin());
    out.u32(crc32(bytes));
    return bytes;
}

RecoveryState decodeRecovery(std::span<const std::uint8_t> bytes) {
    // At least a header and a checksum, 64 bytes, are needed.
    check(bytes.size() >= kHeaderSize + kChecksumSize &&
              std::equal(kMagic.begin(), kMagic.end(), bytes.begin()),
          "keine Wiederherstellungsdatei");
    Reader head(bytes.subspan(kMagic.size()));
    const std::uint32_t version = head.u32();
    if (version > kRecoveryVersion) throw RecoveryFileError("aus einer neueren Version");
    check(version >= kOldestRecoveryVersion, "unbekannte Version");
    check(head.u64() == bytes.size(), "Länge stimmt nicht");
    const auto body = bytes.first(bytes.size() - kChecksumSize);
    // The checksum is taken over everything before the last four bytes, which hold the stored
    // value.
    check(Reader(bytes.last(kChecksumSize)).u32() == crc32(body), "Prüfsumme stimmt nicht");

    RecoveryState state;
    state.writtenAt = static_cast<std::int64_t>(head.u64());
    state.steps = head.i32();
    state.channels = head.i32();
    TableSnapshot& table = state.table;
    table.columnCount = head.i32();
    table.rowCount = head.i32();
    table.width = head.i32();
    table.rows = head.i32();
    const std::uint32_t textCount = head.u32();
    const std::uint32_t farCount = head.u32();
    check(state.steps >= kMinSteps && state.steps <= kMaxSteps && state.channels >= kMinChannels &&
              state.channels <= kMaxChannels && table.rowCount == state.steps + 1 &&
              table.columnCount == state.channels + kExtraCols,
          "Anzahlen außerhalb ihrer Grenzen");
    check(table.width >= 0 && table.width <= StepTable::kDenseCols && table.rows >= 0 &&
              table.rows <= StepTable::kStoredRows,
          "Tabelle zu groß");
    // Each cell takes at least a byte, each text and far cell at least its length.
    const std::size_t left = body.size() - kHeaderSize;
    // Bounds the counts by the bytes left before anything is allocated. A text needs its 4-byte
    // length, and a far cell needs two 4-byte positions and a length, 12 bytes, so a damaged
    // header cannot ask for a huge table.
    check(std::size_t(table.width) * std::size_t(table.rows) <= left && textCount <= left / 4 &&
              farCount <= left / 12,
          "Inhalt unvollständig");

    Reader in(body.subspan(kHeaderSize));
    table.cells.resize(std::size_t(table.width) * std::size_t(table.rows));
    for (int r = 0; r < table.rows; ++r) {
        StoredCell* row = table.cells.data() + std::size_t(r) * std::size_t(table.width);
        const int tagged = int(in.u16());
        // A row may not claim more tagged cells than the width; the rest of the row is read as
        // plain bytes, each one a Number.
        check(tagged <= table.width, "Zeile zu lang");
        for (int c = 0; c < tagged; ++c) {
            const StoredCell cell = decodeCell(in);
            // A text cell must name one of the textCount texts read after the rows.
            check(cell.kind != CellKind::Text ||
                      (cell.num >= 0 && std::uint32_t(cell.num) < textCount),
                  "Text ohne Eintrag");
            row[c] = cell;
        }
        const auto plain = in.take(std::size_t(table.width - tagged));
        for (int c = tagged; c < table.width; ++c)
            row[c] = {CellKind::Number, plain[std::size_t(c - tagged)]};
    }
    table.texts.resize(textCount);
    for (std::string& text : table.texts) text = in.text();
    table.farCells.resize(farCount);
    for (FarCell& far : table.farCells) {
        far.col = in.i32();
        far.row = in.i32();
        far.text = in.text();
        // A far cell must lie right of the dense block and within the stored rows, and must carry
        // text.
        check(far.col >= StepTable::kDenseCols && far.row >= 0 &&
                  far.row < StepTable::kStoredRows && !far.text.empty(),
              "Zelle außerhalb der Tabelle");
    }
    // Blocks older than version 2 carry no setup, so it stays as RecoveryState initialises it.
    if (version >= 2) state.setup = decodeShowFile(in.text(), {}).setup;
    // No bytes may remain between the last field and the checksum.
    check(in.atEnd(), "Länge stimmt nicht");
    return state;
}
