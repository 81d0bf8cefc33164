/*
 * Keeps cell texts in numbered slots with reference counts. add() reuses the most recently freed
 * slot or appends a new one, and gives it a count of zero. release() frees a text once its count
 * falls to zero and puts its slot on the free list.
 */
#include "table/text_pool.h"

TextPool::Slot TextPool::add(std::string_view text) {
    Slot slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        texts_[std::size_t(slot)].assign(text);
        refs_[std::size_t(slot)] = 0;
    } else {
        slot = static_cast<Slot>(texts_.size());
        texts_.emplace_back(text);
        refs_.push_back(0);
    }
    ++live_;
    return slot;
}

void TextPool::release(Slot slot) noexcept {
    const auto index = std::size_t(slot);
    if (--refs_[index] != 0) return;
    // Swapping with a fresh string gives back the text's heap block, which assign() or clear()
    // would keep.
    std::string().swap(texts_[index]);
    freeSlots_.push_back(slot);
    --live_;
}

std::size_t TextPool::memoryBytes() const noexcept {
    // A text of up to 15 characters lives inside its std::string.
    constexpr std::size_t kInlineChars = 15;
    std::size_t bytes = texts_.capacity() * sizeof(std::string) +
                        refs_.capacity() * sizeof(std::uint32_t) +
                        freeSlots_.capacity() * sizeof(Slot);
    for (const auto& t : texts_) bytes += t.capacity() > kInlineChars ? t.capacity() + 1 : 0;
    return bytes;
}
