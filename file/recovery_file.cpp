#include "recovery_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "step_limits.h"
#include "step_table.h"

namespace {

constexpr std::array<std::uint8_t, 8> kMagic{'V', 'R', 'L', 'X', 'S', 'E', 'S', 'S'};
constexpr std::size_t kHeaderSize = 60;
constexpr std::size_t kChecksumSize = 4;

// The tag byte in front of each cell of the block.
enum class Tag : std::uint8_t {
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
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint32_t v) {
        out_.push_back(std::uint8_t(v));
        out_.push_back(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) out_.push_back(std::uint8_t(v >> shift));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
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

std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// The block is cut to the rows and columns that hold a cell.
struct Extent {
    int rows = 0;
    int width = 0;
};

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

void encodeCell(Writer& out, const StoredCell& cell, std::vector<std::int32_t>& indexOf,
                std::vector<std::int32_t>& used) {
    switch (cell.kind) {
        case CellKind::Empty:
            out.u8(std::uint8_t(Tag::Empty));
            return;
        case CellKind::Number:
            if (cell.num >= 0 && cell.num <= 0xFF) {
                out.u8(std::uint8_t(Tag::Byte));
                out.u8(std::uint8_t(cell.num));
            } else if (cell.num >= 0 && cell.num <= 0xFFFF) {
                out.u8(std::uint8_t(Tag::Word));
                out.u16(std::uint32_t(cell.num));
            } else {
                out.u8(std::uint8_t(Tag::Number));
                out.i32(cell.num);
            }
            return;
        case CellKind::StepLabel:
        case CellKind::ChannelLabel:
            out.u8(std::uint8_t(cell.kind == CellKind::StepLabel ? Tag::StepLabel
                                                                  : Tag::ChannelLabel));
            out.i32(cell.num);
            return;
        case CellKind::HoldHeader:
            out.u8(std::uint8_t(Tag::HoldHeader));
            return;
        case CellKind::DimHeader:
            out.u8(std::uint8_t(Tag::DimHeader));
            return;
        case CellKind::Text: {
            std::int32_t& index = indexOf[std::size_t(cell.num)];
            if (index < 0) {
                index = static_cast<std::int32_t>(used.size());
                used.push_back(cell.num);
            }
            out.u8(std::uint8_t(Tag::Text));
            out.i32(index);
            return;
        }
    }
}

StoredCell decodeCell(Reader& in) {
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

std::uint32_t crc32(std::span<const std::uint8_t> bytes) noexcept {
    static const std::array<std::uint32_t, 256> table = makeCrcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> encodeRecovery(const RecoveryState& state) {
    const TableSnapshot& table = state.table;
    const Extent extent = usedExtent(table);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kHeaderSize + std::size_t(extent.rows) * std::size_t(extent.width) * 2 +
                  kChecksumSize);
    Writer out(bytes);
    bytes.assign(kHeaderSize, 0);  // written over at the end, when the counts are known
    std::vector<std::int32_t> indexOf(table.texts.size(), -1);
    std::vector<std::int32_t> used;
    for (int r = 0; r < extent.rows; ++r) {
        const StoredCell* row = table.cells.data() + std::size_t(r) * std::size_t(table.width);
        for (int c = 0; c < extent.width; ++c) encodeCell(out, row[c], indexOf, used);
    }
    for (const std::int32_t slot : used) out.text(table.texts[std::size_t(slot)]);
    for (const FarCell& far : table.farCells) {
        out.u32(std::uint32_t(far.col));
        out.u32(std::uint32_t(far.row));
        out.text(far.text);
    }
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
    std::copy(header.begin(), header.end(), bytes.begin());
    out.u32(crc32(bytes));
    return bytes;
}

RecoveryState decodeRecovery(std::span<const std::uint8_t> bytes) {
    check(bytes.size() >= kHeaderSize + kChecksumSize &&
              std::equal(kMagic.begin(), kMagic.end(), bytes.begin()),
          "keine Wiederherstellungsdatei");
    Reader head(bytes.subspan(kMagic.size()));
    const std::uint32_t version = head.u32();
    if (version > kRecoveryVersion) throw RecoveryFileError("aus einer neueren Version");
    check(version == kRecoveryVersion, "unbekannte Version");
    check(head.u64() == bytes.size(), "Länge stimmt nicht");
    const auto body = bytes.first(bytes.size() - kChecksumSize);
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
    // Each cell takes at least its tag byte, each text and far cell at least its length.
    const std::size_t left = body.size() - kHeaderSize;
    check(std::size_t(table.width) * std::size_t(table.rows) <= left && textCount <= left / 4 &&
              farCount <= left / 12,
          "Inhalt unvollständig");

    Reader in(body.subspan(kHeaderSize));
    table.cells.resize(std::size_t(table.width) * std::size_t(table.rows));
    for (StoredCell& cell : table.cells) {
        cell = decodeCell(in);
        check(cell.kind != CellKind::Text || (cell.num >= 0 && std::uint32_t(cell.num) < textCount),
              "Text ohne Eintrag");
    }
    table.texts.resize(textCount);
    for (std::string& text : table.texts) text = in.text();
    table.farCells.resize(farCount);
    for (FarCell& far : table.farCells) {
        far.col = in.i32();
        far.row = in.i32();
        far.text = in.text();
        check(far.col >= StepTable::kDenseCols && far.row >= 0 && far.row < StepTable::kStoredRows &&
                  !far.text.empty(),
              "Zelle außerhalb der Tabelle");
    }
    check(in.atEnd(), "Länge stimmt nicht");
    return state;
}
