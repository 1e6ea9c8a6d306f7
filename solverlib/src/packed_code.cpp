#include "packed_code.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "tape.h"

namespace zumra {

namespace {

// What a word is, read from the words before it: a code, or an operand of a column
// push, a constant push or any other code. Codes are kept as their distance from the
// first code, operands as the difference from the previous operand of their kind; any
// word sequence comes back unchanged, a list that the analysis would refuse included.
class WordKinds {
public:
    // The reference for the next word (as unsigned, the differences wrap), then notes
    // the word itself.
    std::uint32_t reference() const {
        return pending_ > 0 ? last_[kind_] : static_cast<std::uint32_t>(code::FIRST);
    }
    void note(std::int32_t w) {
        const auto u = static_cast<std::uint32_t>(w);
        if (pending_ > 0) {
            last_[kind_] = u;
            seen_[kind_] = true;
            --pending_;
            return;
        }
        const int n = operandWords(w);
        pending_ = n > 0 ? n : 0;
        kind_ = (w == code::PUSHVAR || w == code::PUSHVAR2) ? 0
                : (w == code::PUSHNUM || w == code::PUSHNUM2) ? 1
                                                              : 2;
    }

    // Codes words into out, which has room for five bytes a word (the most a word takes),
    // noting them as note does; returns the end of what was written.
    std::uint8_t* pack(std::uint8_t* out, std::span<const std::int32_t> words);
    // Notes words as note does, from the state where nothing is seen, for words that start
    // at an instruction; returns the bytes they take, but for the first operand of each
    // kind, whose bytes depend on the state before them (firstOperand, where seen_ tells
    // it is one).
    std::size_t measure(std::span<const std::int32_t> words, std::uint32_t (&firstOperand)[3]);
    // The bytes of the first operands `measure` left out, coded after the state `before`.
    std::size_t firstBytes(const WordKinds& before, const std::uint32_t (&firstOperand)[3]) const;

    // The state after a part that starts at an instruction, from the state before it and
    // the state the part alone leaves (seen_ tells which kinds it met).
    static WordKinds after(const WordKinds& before, const WordKinds& part) {
        WordKinds out = part;
        for (int k = 0; k < 3; ++k)
            if (!part.seen_[k]) out.last_[k] = before.last_[k];
        for (int k = 0; k < 3; ++k) out.seen_[k] = before.seen_[k] || part.seen_[k];
        return out;
    }

private:
    // Notes words as note does, instruction by instruction: a code's kind is looked at once
    // for its operands. putCode(z) gets each code's coded value; putOperand(kind, u) each
    // operand, before it becomes its kind's last.
    template <class PutCode, class PutOperand>
    void walk(std::span<const std::int32_t> words, PutCode putCode, PutOperand putOperand);

    std::uint32_t last_[3] = {0, 0, 0};
    bool seen_[3] = {false, false, false};
    int pending_ = 0;
    int kind_ = 0;
};

std::uint32_t zigzag(std::uint32_t d) {
    const auto s = static_cast<std::int32_t>(d);
    return (d << 1) ^ static_cast<std::uint32_t>(s >> 31);
}

std::uint8_t* putVarint(std::uint8_t* out, std::uint32_t z) {
    while (z >= 0x80) {
        *out++ = static_cast<std::uint8_t>(z | 0x80);
        z >>= 7;
    }
    *out++ = static_cast<std::uint8_t>(z);
    return out;
}

template <class PutCode, class PutOperand>
void WordKinds::walk(std::span<const std::int32_t> words, PutCode putCode, PutOperand putOperand) {
    const std::size_t n = words.size();
    std::size_t i = 0;
    const auto operands = [&](int count, int kind) {
        for (; count > 0 && i < n; --count) {
            const auto u = static_cast<std::uint32_t>(words[i++]);
            putOperand(kind, u);
            last_[kind] = u;
            seen_[kind] = true;
        }
        pending_ = count;
        kind_ = kind;
    };
    // The operands of an instruction that the words before these began.
    if (pending_ > 0) operands(pending_, kind_);
    while (i < n) {
        const std::int32_t w = words[i++];
        putCode(zigzag(static_cast<std::uint32_t>(w) - static_cast<std::uint32_t>(code::FIRST)));
        const int count = operandWords(w);
        if (count <= 0) continue;
        operands(count, (w == code::PUSHVAR || w == code::PUSHVAR2) ? 0
                        : (w == code::PUSHNUM || w == code::PUSHNUM2) ? 1
                                                                      : 2);
    }
}

std::uint8_t* WordKinds::pack(std::uint8_t* out, std::span<const std::int32_t> words) {
    walk(words, [&out](std::uint32_t z) { out = putVarint(out, z); },
         [&out, this](int kind, std::uint32_t u) { out = putVarint(out, zigzag(u - last_[kind])); });
    return out;
}

std::size_t varintBytes(std::uint32_t z) {
    return 1 + (z >= (1u << 7)) + (z >= (1u << 14)) + (z >= (1u << 21)) + (z >= (1u << 28));
}

std::size_t WordKinds::measure(std::span<const std::int32_t> words, std::uint32_t (&firstOperand)[3]) {
    std::size_t bytes = 0;
    walk(words, [&bytes](std::uint32_t z) { bytes += varintBytes(z); },
         [&, this](int kind, std::uint32_t u) {
             if (seen_[kind]) bytes += varintBytes(zigzag(u - last_[kind]));
             else firstOperand[kind] = u;
         });
    return bytes;
}

std::size_t WordKinds::firstBytes(const WordKinds& before, const std::uint32_t (&firstOperand)[3]) const {
    std::size_t bytes = 0;
    for (int k = 0; k < 3; ++k)
        if (seen_[k]) bytes += varintBytes(zigzag(firstOperand[k] - before.last_[k]));
    return bytes;
}

std::uint32_t unzigzag(std::uint32_t z) { return (z >> 1) ^ (0u - (z & 1u)); }

template <class Put>
void unpack(std::span<const std::uint8_t> bytes, std::size_t count, Put put) {
    WordKinds kinds;
    std::size_t at = 0;
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t z = 0;
        int shift = 0;
        for (;;) {
            const std::uint8_t b = bytes[at++];
            z |= static_cast<std::uint32_t>(b & 0x7f) << shift;
            if ((b & 0x80) == 0) break;
            shift += 7;
        }
        const auto w = static_cast<std::int32_t>(kinds.reference() + unzigzag(z));
        kinds.note(w);
        put(w);
    }
}

}  // namespace

namespace {

// A word takes at most this many bytes.
constexpr std::size_t kMaxBytes = 5;

// Codes words onto the end of a vector, grown a slice at a time (a generated row takes one
// to one and a half bytes a word, far from the most).
void packInto(std::vector<std::uint8_t>& bytes, std::span<const std::int32_t> words, WordKinds& kinds) {
    constexpr std::size_t kSlice = 4096;
    for (std::size_t from = 0; from < words.size(); from += kSlice) {
        const auto slice = words.subspan(from, std::min(kSlice, words.size() - from));
        const std::size_t at = bytes.size();
        bytes.resize(at + kMaxBytes * slice.size());
        bytes.resize(static_cast<std::size_t>(kinds.pack(bytes.data() + at, slice) - bytes.data()));
    }
}

}  // namespace

void PackedCode::assign(std::span<const std::int32_t> words, std::span<const std::size_t> cuts) {
    if (cuts.empty()) {
        assign(words);
        return;
    }
    PackedParts parts(words, cuts);
    const auto n = static_cast<std::int64_t>(parts.count());
#pragma omp parallel for schedule(dynamic, 1)
    for (std::int64_t k = 0; k < n; ++k) parts.measure(static_cast<std::size_t>(k));
    parts.place();
#pragma omp parallel for schedule(dynamic, 1)
    for (std::int64_t k = 0; k < n; ++k) parts.code(static_cast<std::size_t>(k));
    parts.finish(*this);
}

// What a part leaves (the state from its start alone), its first operands, and its bytes
// before and after place().
struct PackedParts::Part {
    WordKinds left;
    std::uint32_t firstOperand[3] = {0, 0, 0};
    std::size_t bytes = 0;
    WordKinds before;
    std::size_t at = 0;
};

PackedParts::PackedParts(std::span<const std::int32_t> words, std::span<const std::size_t> cuts)
    : words_(words), cuts_(cuts), parts_(cuts.size() + 1) {}

PackedParts::~PackedParts() = default;

std::span<const std::int32_t> PackedParts::part(std::size_t k) const {
    const std::size_t from = k == 0 ? 0 : cuts_[k - 1];
    const std::size_t to = k < cuts_.size() ? cuts_[k] : words_.size();
    return words_.subspan(from, to - from);
}

void PackedParts::measure(std::size_t k) {
    Part& p = parts_[k];
    p.bytes = p.left.measure(part(k), p.firstOperand);
}

void PackedParts::place() {
    std::size_t at = 0;
    for (std::size_t k = 0; k < parts_.size(); ++k) {
        Part& p = parts_[k];
        if (k > 0) p.before = WordKinds::after(parts_[k - 1].before, parts_[k - 1].left);
        p.bytes += p.left.firstBytes(p.before, p.firstOperand);
        p.at = at;
        at += p.bytes;
    }
    if (at > UINT32_MAX || words_.size() > UINT32_MAX) throw std::bad_alloc();
    total_ = at;
    // Fresh: each part's pages are backed by the thread that codes it.
    block_ = std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(total_, 1));
}

void PackedParts::code(std::size_t k) {
    Part& p = parts_[k];
    WordKinds kinds = p.before;
    kinds.pack(block_.get() + p.at, part(k));
}

void PackedParts::finish(PackedCode& out) {
    out.bytes_ = std::move(block_);
    out.size_ = static_cast<std::uint32_t>(total_);
    out.count_ = static_cast<std::uint32_t>(words_.size());
}

void PackedCode::assign(std::span<const std::int32_t> words) {
    // Most rows are short: coded on the stack and kept in one block of their size.
    constexpr std::size_t kShort = 256;
    if (words.size() <= kShort) {
        std::uint8_t room[kMaxBytes * kShort];
        WordKinds kinds;
        const std::uint8_t* end = kinds.pack(room, words);
        keep({room, static_cast<std::size_t>(end - room)}, words.size());
        return;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(words.size() + words.size() / 2 + 16);
    WordKinds kinds;
    packInto(bytes, words, kinds);
    keep(bytes, words.size());
}

void PackedCode::keep(std::span<const std::uint8_t> bytes, std::size_t count) {
    if (bytes.size() > UINT32_MAX || count > UINT32_MAX) throw std::bad_alloc();
    std::unique_ptr<std::uint8_t[]> block;
    if (!bytes.empty()) {
        block = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), block.get());
    }
    bytes_ = std::move(block);
    size_ = static_cast<std::uint32_t>(bytes.size());
    count_ = static_cast<std::uint32_t>(count);
}

PackedCode& PackedCode::operator=(const PackedCode& o) {
    if (this == &o) return *this;
    std::unique_ptr<std::uint8_t[]> block;
    if (o.size_ > 0) {
        block = std::make_unique_for_overwrite<std::uint8_t[]>(o.size_);
        std::copy(o.bytes_.get(), o.bytes_.get() + o.size_, block.get());
    }
    bytes_ = std::move(block);
    size_ = o.size_;
    count_ = o.count_;
    return *this;
}

bool operator==(const PackedCode& a, const PackedCode& b) {
    const auto x = a.bytes(), y = b.bytes();
    return a.count_ == b.count_ && std::equal(x.begin(), x.end(), y.begin(), y.end());
}

std::vector<std::int32_t> PackedCode::words() const {
    std::vector<std::int32_t> out;
    out.reserve(count_);
    unpack(bytes(), count_, [&](std::int32_t w) { out.push_back(w); });
    return out;
}

void PackedCode::copyTo(std::int32_t* out) const {
    unpack(bytes(), count_, [&](std::int32_t w) { *out++ = w; });
}

}  // namespace zumra
