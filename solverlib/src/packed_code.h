// A row's instruction list held in a compact form that gives back the same words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zumra {

// Most words of a large model's lists are small codes and column or constant indexes
// close to the previous one of their kind, so each word is kept as a variable-length
// difference: a few bytes where the plain list takes four per word.
class PackedCode {
public:
    PackedCode() = default;
    PackedCode(const PackedCode& o) { *this = o; }
    PackedCode(PackedCode&&) noexcept = default;
    PackedCode& operator=(const PackedCode& o);
    PackedCode& operator=(PackedCode&&) noexcept = default;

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
    friend bool operator==(const PackedCode& a, const PackedCode& b);

private:
    friend class PackedParts;
    // Held by every row of a model: the bytes in a block of their exact size, the
    // counts beside the pointer.
    void keep(std::span<const std::uint8_t> bytes, std::size_t count);
    std::span<const std::uint8_t> bytes() const { return {bytes_.get(), size_}; }

    std::unique_ptr<std::uint8_t[]> bytes_;
    std::uint32_t size_ = 0;
    std::uint32_t count_ = 0;
};

// A long list coded in parts side by side, straight into one block of its exact size:
// each part is first measured on its own, then the parts' places and starting states
// follow in one short pass, and each part is coded into its place. measure and code may
// run on any threads in any order, each part once; the bytes are those assign gives.
class PackedParts {
public:
    // Cuts are instruction starts in increasing order, between which the parts lie.
    PackedParts(std::span<const std::int32_t> words, std::span<const std::size_t> cuts);
    ~PackedParts();
    PackedParts(const PackedParts&) = delete;
    PackedParts& operator=(const PackedParts&) = delete;

    std::size_t count() const { return cuts_.size() + 1; }
    void measure(std::size_t k);
    // Once every part is measured.
    void place();
    // After place().
    void code(std::size_t k);
    // Once every part is coded: the list goes to `out`.
    void finish(PackedCode& out);

private:
    struct Part;
    std::span<const std::int32_t> part(std::size_t k) const;

    std::span<const std::int32_t> words_;
    std::span<const std::size_t> cuts_;
    std::vector<Part> parts_;
    std::unique_ptr<std::uint8_t[]> block_;
    std::size_t total_ = 0;
};

}  // namespace zumra
