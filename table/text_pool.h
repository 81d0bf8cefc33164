#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The texts of the table's cells that are neither a number nor a label, each in a numbered slot
// with the count of cells that refer to it. A slot is live from add() until its last reference
// is released; then its text is freed and the slot is reused by a later add(). Invariant: every
// slot is either live (one text, referenced by as many cells as its count says, once retained)
// or free (empty, on the free list), and liveCount() is the number of live slots.
class TextPool {
public:
    using Slot = std::int32_t;

    // A live slot holding the text, not referenced yet: the cell that takes it retains it.
    [[nodiscard]] Slot add(std::string_view text);
    void retain(Slot slot) noexcept { ++refs_[std::size_t(slot)]; }
    void release(Slot slot) noexcept;
    [[nodiscard]] const std::string& text(Slot slot) const noexcept {
        return texts_[std::size_t(slot)];
    }
    [[nodiscard]] std::size_t liveCount() const noexcept { return live_; }
    // Every slot's text by slot number; a free slot's is empty.
    [[nodiscard]] const std::vector<std::string>& texts() const noexcept { return texts_; }
    [[nodiscard]] std::size_t memoryBytes() const noexcept;

private:
    std::vector<std::string> texts_;
    std::vector<std::uint32_t> refs_;
    std::vector<Slot> freeSlots_;
    std::size_t live_ = 0;
};
