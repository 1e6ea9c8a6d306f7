// A row's instruction list held in a compact form that gives back the same words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zumra {

// Most words of a large model's lists are small codes and column or constant indexes
// close to the previous one of their kind, so each word is kept as a variable-length
// difference: a few bytes where the plain list takes four per word.
class PackedCode {
public:
    PackedCode() = default;

    void assign(std::span<const std::int32_t> words);
    // The same, the words coded in parts side by side: cuts are instruction starts in
    // increasing order, between which the parts lie.
    void assign(std::span<const std::int32_t> words, std::span<const std::size_t> cuts);
    // The words as they were given.
    std::vector<std::int32_t> words() const;
    // Writes the words to out, which holds at least size() of them.
    void copyTo(std::int32_t* out) const;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    friend bool operator==(const PackedCode&, const PackedCode&) = default;

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t count_ = 0;
};

}  // namespace zumra
