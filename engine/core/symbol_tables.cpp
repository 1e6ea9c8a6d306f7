#include "engine/core/symbol_tables.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/pool.h"
#include "engine/messages/errmsh.h"
#include "numerics/name_hash.h"

namespace {

constexpr std::uint64_t kReduceAt = std::uint64_t{1} << 55;

// The search order of FINDNAME.
constexpr std::array<std::int32_t, KSM_NUMSYMKINDS> kSearchOrder = {1, 3, 4, 5, 2, 6, 7,
                                                                    8, 9, 10, 11, 12, 13};

std::int32_t trimmedLength(const char* text, std::int32_t width) {
    // Eight blanks at a time: a short name leaves most of its 64-character slot blank.
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
    while (width >= 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, text + width - 8, 8);
        if (w != kEightBlanks) break;
        width -= 8;
    }
    while (width > 0 && text[width - 1] == ' ') --width;
    return width;
}

// A name as the tables hold it: at most 64 characters, trailing blanks not part of it.
std::string_view nameKey(const char* name, std::int32_t length) {
    const std::int32_t n = std::clamp(length, 0, NAMEWIDTH);
    return {name, static_cast<std::size_t>(trimmedLength(name, n))};
}

std::int32_t hashText(std::string_view text, std::int32_t m) {
    if (m <= 0) return 1;
    std::uint64_t a = 0;
    const auto mod = static_cast<std::uint64_t>(m);
    for (char c : text) {
        const auto v = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(c)));
        a = a * 256 + v;
        if (a >= kReduceAt) a %= mod;
    }
    return static_cast<std::int32_t>((a * 256) % mod) + 1;
}

// A name with its home slot worked out for any table size from one pass over it: the
// slot hashText gives is its bytes as a number in base 256, times 256, modulo the size,
// so the leading bytes are kept as one number and the rest reduced four at a time.
// FINDNAME looks one name up in several tables of different sizes.
std::uint64_t filterMix(std::string_view key);

class HashedKey {
public:
    HashedKey(std::string_view text) : text_(text) {}  // NOLINT: converts as a key
    std::string_view text() const { return text_; }
    std::int32_t slot(std::int32_t m) const {
        // Worked out at the first table that needs it: a hinted lookup needs none.
        if (!ready_) {
            unsigned char high = 0;
            for (char c : text_) high |= static_cast<unsigned char>(c);
            exact_ = high < 128;
            head_ = std::min<std::size_t>(text_.size(), 7);
            for (std::size_t i = 0; i < head_; ++i) lead_ = lead_ * 256 + static_cast<unsigned char>(text_[i]);
            ready_ = true;
        }
        // A byte above 127 is taken as negative, which wraps: hashed byte by byte.
        if (m <= 0 || !exact_) return hashText(text_, m);
        const auto mod = static_cast<std::uint64_t>(m);
        std::uint64_t a = lead_;
        std::size_t i = head_;
        if (i < text_.size()) {
            a %= mod;
            for (; i + 4 <= text_.size(); i += 4) {
                std::uint32_t four = 0;
                for (std::size_t j = 0; j < 4; ++j)
                    four = (four << 8) | static_cast<unsigned char>(text_[i + j]);
                a = ((a << 32) | four) % mod;
            }
            for (; i < text_.size(); ++i) a = a * 256 + static_cast<unsigned char>(text_[i]);
        }
        return static_cast<std::int32_t>((a * 256) % mod) + 1;
    }

    // The bit field's hash, the same for every table: worked out once per look-up.
    std::uint64_t mix() const {
        if (!mixed_) {
            mix_ = filterMix(text_);
            mixed_ = true;
        }
        return mix_;
    }

private:
    std::string_view text_;
    mutable std::uint64_t mix_ = 0;
    mutable bool mixed_ = false;
    mutable std::uint64_t lead_ = 0;
    mutable std::size_t head_ = 0;
    mutable bool exact_ = true;
    mutable bool ready_ = false;
};

const char* slotAt(const char* names, std::int32_t n) {
    return names + std::int64_t{NAMEWIDTH} * (n - 1);
}

// A slot holds a key without trailing blanks when it begins with the key and is blank
// after it; the characters are compared first, where most slots differ.
bool slotHolds(const char* names, std::int32_t n, std::string_view key) {
    const char* slot = slotAt(names, n);
    if (key.size() > static_cast<std::size_t>(NAMEWIDTH) || (!key.empty() && key.back() == ' ') ||
        std::memcmp(slot, key.data(), key.size()) != 0)
        return false;
    // The blank rest compared as one block: a long row's every name is looked up.
    static const std::array<char, NAMEWIDTH> kBlanks = [] {
        std::array<char, NAMEWIDTH> b{};
        b.fill(' ');
        return b;
    }();
    return std::memcmp(slot + key.size(), kBlanks.data(), NAMEWIDTH - key.size()) == 0;
}

void writeSlot(char* slot, std::int32_t width, std::string_view name) {
    const std::size_t n = std::min(name.size(), static_cast<std::size_t>(std::max(width, 0)));
    std::memcpy(slot, name.data(), n);
    std::memset(slot + n, ' ', static_cast<std::size_t>(width) - n);
}

// Words kept after a hash table's slots: whether each name of the table is known to be
// the only one of its text, and the last two entries FINDNAME found in it. A model text
// names its variables mostly in the order they were entered, one after another or at a
// fixed step: the entry after the last one found, or a step on, is then read in the
// name table instead of a far slot of the hash table.
constexpr std::int32_t kHintWords = 3;
constexpr std::size_t kUniqueWord = 0;
constexpr std::size_t kLastWord = 1;
constexpr std::size_t kBeforeWord = 2;

std::int32_t* hintWords(std::int32_t* pool, const KSMTYPE* state, std::int32_t hashBlk,
                        std::int32_t hsize) {
    if (hashBlk < 1 || hashBlk > KSM_MAXHANDLES || hsize <= 0 ||
        state->BLKSIZE[hashBlk] < std::int64_t{hsize} + kHintWords)
        return nullptr;
    return blockPtr<std::int32_t>(pool, state, hashBlk) + hsize;
}

// Several threads may look names up at once: the hints are only ever a guess checked
// against the name, read and written whole.
std::int32_t loadHint(std::int32_t* hints, std::size_t w) {
    return std::atomic_ref<std::int32_t>(hints[w]).load(std::memory_order_relaxed);
}

void storeHint(std::int32_t* hints, std::size_t w, std::int32_t v) {
    std::atomic_ref<std::int32_t>(hints[w]).store(v, std::memory_order_relaxed);
}

// After the hint words, a bit field that a name's second hash points into, set for every
// name the table holds: a clear bit tells that a name is not there without a probe of the
// table. A model text brings each of its variables in for the first time once, and a
// table of a million names would answer each such look-up with a cache miss.
constexpr std::int64_t kFilterBitsPerSlot = 8;

std::int64_t filterWords(std::int32_t hsize) {
    return (std::int64_t{hsize} * kFilterBitsPerSlot + 31) / 32;
}

std::uint32_t* filterOf(std::int32_t* pool, const KSMTYPE* state, std::int32_t hashBlk,
                        std::int32_t hsize) {
    if (hashBlk < 1 || hashBlk > KSM_MAXHANDLES || hsize <= 0 ||
        state->BLKSIZE[hashBlk] < std::int64_t{hsize} + kHintWords + filterWords(hsize))
        return nullptr;
    return reinterpret_cast<std::uint32_t*>(blockPtr<std::int32_t>(pool, state, hashBlk) + hsize +
                                            kHintWords);
}

// It runs for every look-up that the hints do not settle.
std::uint64_t filterMix(std::string_view key) { return hashNameBytes(key); }

std::uint64_t filterBit(std::uint64_t mix, std::int32_t hsize) {
    return mix % static_cast<std::uint64_t>(std::int64_t{hsize} * kFilterBitsPerSlot);
}

void markFiltered(std::uint32_t* filter, std::string_view key, std::int32_t hsize) {
    const std::uint64_t b = filterBit(filterMix(key), hsize);
    filter[b / 32] |= std::uint32_t{1} << (b % 32);
}

bool mayHold(const std::uint32_t* filter, std::uint64_t mix, std::int32_t hsize) {
    const std::uint64_t b = filterBit(mix, hsize);
    return (filter[b / 32] >> (b % 32)) & 1U;
}

struct Probe {
    std::int32_t found = 0;      // index of a matching entry
    std::int32_t emptySlot = 0;  // first empty slot on the path
};

// Walks the probe path from the key's home slot until an empty slot or a match within
// low..high; a full round without either leaves both 0.
Probe probe(const char* names, const std::int32_t* slots, std::int32_t hsize, const HashedKey& hashed,
            std::int32_t low, std::int32_t high, bool stopAtMatch) {
    Probe result;
    const std::string_view key = hashed.text();
    std::int32_t h = hashed.slot(hsize);
    for (std::int32_t i = 0; i < hsize; ++i) {
        const std::int32_t n = slots[h - 1];
        if (n == 0) {
            result.emptySlot = h;
            return result;
        }
        if (result.found == 0 && n >= low && n <= high && slotHolds(names, n, key)) {
            result.found = n;
            if (stopAtMatch) return result;
        }
        h = h == hsize ? 1 : h + 1;
    }
    return result;
}

std::int32_t findIn(std::int32_t* pool, const KSMTYPE* state, std::int32_t nameBlk,
                    const HashedKey& key, std::int32_t hashBlk, std::int32_t hsize,
                    std::int32_t low, std::int32_t high) {
    if (hashBlk < 1 || hsize <= 0 || nameBlk < 1) return 0;
    const Probe p = probe(blockPtr<char>(pool, state, nameBlk),
                          blockPtr<std::int32_t>(pool, state, hashBlk), hsize, key, low, high, true);
    if (p.found > 0) return p.found;
    return -p.emptySlot;
}

std::int32_t insertName(std::int32_t* pool, KSMTYPE* state, std::int32_t* nameBlk,
                        std::int32_t* count, std::int32_t* capacity, std::string_view key,
                        std::int32_t* hashBlk, std::int32_t* hsize, std::int32_t* duplicate) {
    const std::int32_t used = std::max(*count, 0);
    if (used >= *capacity || *nameBlk < 1) {
        const std::int64_t grown =
            std::max<std::int64_t>({64, 2 * std::int64_t{*capacity}, std::int64_t{used} + 1});
        if (grown * NAMESLOTWORDS > std::numeric_limits<std::int32_t>::max()) return 1;
        std::int32_t type = BT_INT8;
        auto n = static_cast<std::int32_t>(grown * NAMESLOTWORDS);
        std::int32_t status = 0;
        SETBLK(&type, &n, pool, state, nameBlk, &status);
        if (status > 0) return 1;
        // Only a block that really has the room may raise the capacity.
        *capacity = static_cast<std::int32_t>(grown);
    }
    if (2 * std::int64_t{used} + 1 >= *hsize || *hashBlk < 1) {
        std::int32_t minSize = 0;
        std::int32_t status = 0;
        std::int32_t names = used;
        HASHGROW(pool, state, hashBlk, hsize, &minSize, nameBlk, &names, &status);
        if (status > 0) return 1;
    }
    char* names = blockPtr<char>(pool, state, *nameBlk);
    std::int32_t* slots = blockPtr<std::int32_t>(pool, state, *hashBlk);
    const Probe p = probe(names, slots, *hsize, key, 1, used, false);
    if (p.emptySlot == 0) return 1;
    if (duplicate != nullptr) *duplicate = p.found;
    std::int32_t* hints = p.found != 0 ? hintWords(pool, state, *hashBlk, *hsize) : nullptr;
    if (hints != nullptr) storeHint(hints, kUniqueWord, 0);
    const std::int32_t index = used + 1;
    writeSlot(names + std::int64_t{NAMEWIDTH} * (index - 1), NAMEWIDTH, key);
    slots[p.emptySlot - 1] = index;
    if (std::uint32_t* filter = filterOf(pool, state, *hashBlk, *hsize)) markFiltered(filter, key, *hsize);
    *count = index;
    return 0;
}

// Kind-3 entries compare position by position until both have a blank.
bool loopNameMatches(const char* stored, std::string_view name) {
    for (std::int32_t i = 0; i < NAMEWIDTH; ++i) {
        const char a = stored[i];
        const char b = static_cast<std::size_t>(i) < name.size() ? name[i] : ' ';
        if (a == ' ' && b == ' ') return true;
        if (a != b) return false;
    }
    return true;
}

// As findIn over entries 1..count, trying first the entries the table's hints point to
// when each name of the table is known to be the only one of its text.
std::int32_t findHinted(std::int32_t* pool, KSMTYPE* state, const SYMTAB& t, const HashedKey& key,
                        std::int32_t count) {
    std::int32_t* hints = t.NAMEBLK >= 1 ? hintWords(pool, state, t.HASHBLK, t.HSIZE) : nullptr;
    if (hints == nullptr) return findIn(pool, state, t.NAMEBLK, key, t.HASHBLK, t.HSIZE, 1, count);
    const std::int32_t last = loadHint(hints, kLastWord);
    const std::int32_t before = loadHint(hints, kBeforeWord);
    std::int32_t hit = 0;
    if (loadHint(hints, kUniqueWord) == 1 && last > 0) {
        const char* names = blockPtr<char>(pool, state, t.NAMEBLK);
        const std::int64_t step = before > 0 ? std::int64_t{last} - before : 1;
        for (const std::int64_t n : {std::int64_t{last} + 1, std::int64_t{last} + step}) {
            if (n >= 1 && n <= count && slotHolds(names, static_cast<std::int32_t>(n), key.text())) {
                hit = static_cast<std::int32_t>(n);
                break;
            }
            if (step == 1) break;
        }
    }
    if (hit == 0) {
        const std::uint32_t* filter = filterOf(pool, state, t.HASHBLK, t.HSIZE);
        if (filter == nullptr || mayHold(filter, key.mix(), t.HSIZE))
            hit = findIn(pool, state, t.NAMEBLK, key, t.HASHBLK, t.HSIZE, 1, count);
    }
    if (hit > 0 && hit != last) {
        storeHint(hints, kBeforeWord, last);
        storeHint(hints, kLastWord, hit);
    }
    return hit;
}

void copyName(const char* array, std::int32_t n, std::int32_t width, char* buffer,
              std::int32_t* length) {
    const char* slot = array + std::int64_t{width} * (n - 1);
    std::memcpy(buffer, slot, static_cast<std::size_t>(width));
    *length = trimmedLength(buffer, width);
}

void tableName(std::int32_t* pool, const KSMTYPE* state, std::int32_t kind, std::int32_t n,
               char* buffer, std::int32_t* length) {
    const SYMTAB& table = state->SYMTABS[kind];
    const std::int32_t count = kind == SYMKIND_SET ? state->NUMSETS : table.COUNT;
    if (n < 1 || n > count || table.NAMEBLK < 1) {
        *length = 0;
        return;
    }
    copyName(blockPtr<char>(pool, state, table.NAMEBLK), n, NAMEWIDTH, buffer, length);
}

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Entry q of an int32 block, 0 when the block is missing or shorter.
std::int32_t entryOf(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int64_t q) {
    if (h < 1 || q < 1 || q > state->BLKSIZE[h]) return 0;
    return blockPtr<std::int32_t>(pool, state, h)[q - 1];
}

// Position of a member name within primitive set p, 0 when p has no such member.
std::int32_t memberPosition(std::int32_t* pool, const KSMTYPE* state, std::int32_t p,
                            std::string_view member) {
    const std::int32_t first = entryOf(pool, state, state->SETMEMBERSTART, p);
    const std::int32_t size = entryOf(pool, state, state->SETCOUNT, p);
    if (first < 1 || state->MEMBERNAMES < 1) return 0;
    const char* names = blockPtr<char>(pool, state, state->MEMBERNAMES);
    const std::int32_t last = std::min(first + size - 1, state->MEMBERCOUNT);
    for (std::int32_t n = first; n <= last; ++n) {
        if (slotHolds(names, n, member)) return n - first + 1;
    }
    return 0;
}

// The variable of attribute a at the member named by `members`, 0 when there is none.
std::int32_t attributeElement(std::int32_t* pool, const KSMTYPE* state, std::int32_t a,
                              const std::vector<std::string_view>& members) {
    const std::int32_t nsets = std::min(state->NUMSETS, state->SETCAP);
    const std::int32_t attrEnd = state->SYMTABS[SYMKIND_ATTR].COUNT + 1;
    auto next = [&](std::int32_t h, std::int32_t q, std::int32_t fallback) {
        return q < state->SETCAP ? entryOf(pool, state, h, q + 1) : fallback;
    };
    std::int32_t q = 0;
    std::int32_t first = 0;
    std::int32_t attrs = 0;
    for (std::int32_t s = 1; s <= nsets && q == 0; ++s) {
        const std::int32_t f = entryOf(pool, state, state->SETATTRSTART, s);
        const std::int32_t e = s == nsets ? attrEnd : next(state->SETATTRSTART, s, attrEnd);
        if (a >= f && a < e) {
            q = s;
            first = f;
            attrs = e - f;
        }
    }
    if (q == 0) return 0;

    // The primitive set of each index position: q itself, or its position list.
    const std::int32_t parentStart = entryOf(pool, state, state->SETPARENTSTART, q);
    const std::int32_t dim = std::max(0, next(state->SETPARENTSTART, q, parentStart) - parentStart);
    std::vector<std::int32_t> positions;
    if (dim == 0) {
        positions.push_back(q);
    } else {
        for (std::int32_t j = 0; j < dim; ++j) {
            positions.push_back(entryOf(pool, state, state->SETPARENTS, std::int64_t{parentStart} + j));
        }
    }
    if (members.size() != positions.size()) return 0;
    std::vector<std::int32_t> tuple;
    for (std::size_t j = 0; j < positions.size(); ++j) {
        const std::int32_t t = memberPosition(pool, state, positions[j], members[j]);
        if (t == 0) return 0;
        tuple.push_back(t);
    }

    const std::int32_t size = entryOf(pool, state, state->SETCOUNT, q);
    std::int64_t pos = 0;
    if (dim == 0) {
        pos = tuple[0];
    } else if (entryOf(pool, state, state->SETKIND, q) < 0) {
        for (std::size_t j = 0; j < positions.size(); ++j) {
            pos = pos * entryOf(pool, state, state->SETCOUNT, positions[j]) + (tuple[j] - 1);
        }
        pos += 1;
    } else {
        const std::int32_t store = entryOf(pool, state, state->SETTUPLEBLK, q);
        for (std::int32_t m = 1; m <= size && pos == 0; ++m) {
            bool same = true;
            for (std::int32_t j = 0; j < dim && same; ++j) {
                same = entryOf(pool, state, store, std::int64_t{m - 1} * dim + j + 1) == tuple[j];
            }
            if (same) pos = m;
        }
    }
    if (pos < 1 || pos > size) return 0;

    const std::int32_t element = a - first + 1;
    const std::int32_t laidOut = size - entryOf(pool, state, state->SETINSCOUNT, q);
    const std::int32_t map = entryOf(pool, state, state->SETINSMAP, q);
    std::int64_t v = 0;
    if (state->GROWNCOUNT > 0 && map > 0 && pos > laidOut) {
        v = entryOf(pool, state, map, pos - laidOut) + element - 1;
    } else {
        const std::int32_t base = entryOf(pool, state, state->SETVARBASE, q);
        if (base <= 0) return 0;
        v = base + (pos - 1) * attrs + element - 1;
    }
    return v > 0 && v <= state->VARCOUNT ? static_cast<std::int32_t>(v) : 0;
}

// The variable a text of a name, or of an attribute name with member names, denotes.
std::int32_t parseScalar(std::int32_t* pool, KSMTYPE* state, std::string_view text) {
    std::string packed;
    for (char c : text) {
        if (c != ' ') packed += c;
    }
    const std::string_view all(packed);
    std::size_t ident = 0;
    while (ident < all.size() && isNameChar(all[ident])) ++ident;
    if (ident == 0 || ident > static_cast<std::size_t>(NAMEWIDTH)) return 0;
    const bool subscripted = ident < all.size() && all[ident] == '(';
    if (ident < all.size() && !subscripted) return 0;
    const std::string name(all.substr(0, ident));
    std::int32_t kind = 0;
    std::int32_t found = 0;
    FINDNAME(pool, state, name.c_str(), &kind, &found);
    if (kind == SYMKIND_SCALAR) return subscripted ? 0 : found;
    if (kind != SYMKIND_ATTR || !subscripted) return 0;

    // Member names separated by commas, closed by the last character.
    std::string_view rest = all.substr(ident + 1);
    if (rest.empty() || rest.back() != ')') return 0;
    rest.remove_suffix(1);
    std::vector<std::string_view> members;
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view member = rest.substr(0, comma);
        if (member.empty() || member.size() > static_cast<std::size_t>(NAMEWIDTH) ||
            !std::all_of(member.begin(), member.end(), isNameChar)) {
            return 0;
        }
        members.push_back(member);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return attributeElement(pool, state, found, members);
}

}  // namespace

void findSymbol(std::int32_t* pool, KSMTYPE* state, std::string_view key, std::int32_t* kind,
                std::int32_t* index) {
    *kind = 0;
    *index = 0;
    if (key.empty()) return;
    const HashedKey hashed(key);
    for (std::int32_t k : kSearchOrder) {
        const std::int32_t count = symbolCount(*state, k);
        if (count <= 0) continue;
        std::int32_t hit = 0;
        if (k == SYMKIND_LOOPVAR) {
            for (std::int32_t j = std::min(count, KSM_MAXLOOPVARS); j >= 1 && hit == 0; --j) {
                if (loopNameMatches(state->LOOPVARNAMES[j - 1], key)) hit = j;
            }
        } else {
            const SYMTAB& t = state->SYMTABS[k];
            hit = findHinted(pool, state, t, hashed, count);
        }
        if (hit > 0) {
            *kind = k;
            *index = hit;
            return;
        }
    }
}

extern "C" {

void HASHSTR(const char* text, std::int32_t* hsize, std::int32_t* slot) {
    *slot = hashText(std::string_view(text), *hsize);
}

void HASHILIST(const std::int32_t* list, std::int32_t* count, std::int32_t* hsize,
               std::int32_t* slot) {
    if (*hsize <= 0) {
        *slot = 1;
        return;
    }
    std::uint64_t a = 0;
    const auto mod = static_cast<std::uint64_t>(*hsize);
    for (std::int32_t i = 0; i < *count; ++i) {
        a = a * 256 + static_cast<std::uint64_t>(static_cast<std::int64_t>(list[i]));
        if (a >= kReduceAt) a %= mod;
    }
    *slot = static_cast<std::int32_t>((a * 256) % mod) + 1;
}

void HASHILIST7(const std::int32_t* list, std::int32_t* count, std::int32_t* hsize,
                std::int32_t* slot) {
    // Signed 32-bit arithmetic that wraps.
    auto wrap = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
    std::int32_t a = 0;
    *slot = 1;
    if (*hsize <= 0) return;
    for (std::int32_t i = 0; i < *count; ++i) {
        a = wrap(std::int64_t{a} * 128 + list[i]);
        if ((static_cast<std::uint32_t>(a) & 0xFF000000u) != 0) a %= *hsize;
        *slot = wrap(std::int64_t{a} * 128) % *hsize + 1;
    }
}

void HASHSTR7(const char* text, std::int32_t* size, std::int32_t* slot) {
    *slot = 1;
    if (*size <= 0) return;
    std::int32_t a = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        a = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * 128u +
                                      static_cast<std::uint32_t>(static_cast<signed char>(*p)));
        if (a > (1 << 24) - 1) a %= *size;
    }
    *slot = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * 128u) % *size + 1;
}

void HASHSTR7U(const char* text, std::int32_t* size, std::int32_t* slot) {
    *slot = 1;
    if (*size <= 0) return;
    std::int32_t a = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        a = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * 128u +
                                      static_cast<std::uint32_t>(static_cast<signed char>(*p)));
        if (a > (1 << 24) - 1) a %= *size;
    }
    const std::uint32_t m = static_cast<std::uint32_t>(*size);
    *slot = static_cast<std::int32_t>((static_cast<std::uint32_t>(a) * 128u) % m) + 1;
}

void NEXTPRIME(std::int32_t* n, std::int32_t* p) {
    if (*n <= 3) {
        *p = *n;
        return;
    }
    std::int64_t candidate = *n % 2 == 0 ? std::int64_t{*n} + 1 : *n;
    for (;;) {
        bool prime = true;
        // Divisors up to the square root: d = sqrt(candidate) must be tried as well.
        for (std::int64_t d = 3; d <= candidate / d; d += 2) {
            if (candidate % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime) break;
        candidate += 2;
    }
    *p = static_cast<std::int32_t>(std::min<std::int64_t>(candidate, std::numeric_limits<std::int32_t>::max()));
}

void HASHINSERT(std::int32_t* pool, KSMTYPE* state, std::int32_t* nameBlk, std::int32_t* count,
                std::int32_t* capacity, const char* name, std::int32_t* length,
                std::int32_t* hashBlk, std::int32_t* hsize, std::int32_t* status) {
    *status = insertName(pool, state, nameBlk, count, capacity, nameKey(name, *length), hashBlk,
                         hsize, nullptr);
}

void HASHINSERTD(std::int32_t* pool, KSMTYPE* state, std::int32_t* nameBlk,
                 std::int32_t* count, std::int32_t* capacity, const char* name,
                 std::int32_t* length, std::int32_t* hashBlk, std::int32_t* hsize,
                 std::int32_t* duplicate, std::int32_t* status) {
    *duplicate = 0;
    *status = insertName(pool, state, nameBlk, count, capacity, nameKey(name, *length), hashBlk,
                         hsize, duplicate);
}

void HASHGROW(std::int32_t* pool, KSMTYPE* state, std::int32_t* hashBlk, std::int32_t* hsize,
              std::int32_t* minSize, std::int32_t* nameBlk, std::int32_t* count,
              std::int32_t* status) {
    *status = 1;
    const std::int64_t wanted = *hsize < *minSize
                                    ? std::int64_t{*minSize}
                                    : std::max<std::int64_t>(64, 2 * std::int64_t{*hsize});
    std::int32_t s = static_cast<std::int32_t>(
        std::min<std::int64_t>(wanted, std::numeric_limits<std::int32_t>::max() / 2));
    std::int32_t size = 0;
    NEXTPRIME(&s, &size);
    const std::int32_t names = std::max(*count, 0);
    if (size <= names || (names > 0 && *nameBlk < 1)) return;

    // The new table is built beside the old one, which stays usable when memory runs out.
    // Names already there without a table known to hold each once are not assumed unique.
    const std::int32_t* old = hintWords(pool, state, *hashBlk, *hsize);
    const std::int32_t unique = names == 0 ? 1 : old != nullptr ? old[kUniqueWord] : 0;
    std::int32_t fresh = 0;
    std::int32_t type = BT_INT;
    const std::int64_t words = std::int64_t{size} + kHintWords + filterWords(size);
    if (words > std::numeric_limits<std::int32_t>::max()) return;
    std::int32_t n = static_cast<std::int32_t>(words);
    std::int32_t blkStatus = 0;
    SETBLK(&type, &n, pool, state, &fresh, &blkStatus);
    if (blkStatus != 0) {
        RLSBLK(state, &fresh);
        return;
    }
    std::int32_t* slots = blockPtr<std::int32_t>(pool, state, fresh);
    std::fill_n(slots, size, 0);
    const char* table = names > 0 ? blockPtr<char>(pool, state, *nameBlk) : nullptr;
    for (std::int32_t i = 1; i <= names; ++i) {
        const char* slot = slotAt(table, i);
        std::int32_t h = hashText({slot, static_cast<std::size_t>(trimmedLength(slot, NAMEWIDTH))}, size);
        while (slots[h - 1] != 0) h = h == size ? 1 : h + 1;
        slots[h - 1] = i;
    }
    std::int32_t* hints = slots + size;
    hints[kUniqueWord] = unique;
    hints[kLastWord] = 0;
    hints[kBeforeWord] = 0;
    auto* filter = reinterpret_cast<std::uint32_t*>(hints + kHintWords);
    std::fill_n(filter, filterWords(size), 0U);
    for (std::int32_t i = 1; i <= names; ++i) {
        const char* slot = slotAt(table, i);
        markFiltered(filter, {slot, static_cast<std::size_t>(trimmedLength(slot, NAMEWIDTH))}, size);
    }
    RLSBLK(state, hashBlk);
    *hashBlk = fresh;
    *hsize = size;
    *status = 0;
}

void HASHFIND(std::int32_t* pool, KSMTYPE* state, std::int32_t* nameBlk, const char* name,
              std::int32_t* length, std::int32_t* hashBlk, std::int32_t* hsize,
              std::int32_t* result) {
    *result = findIn(pool, state, *nameBlk, nameKey(name, *length), *hashBlk, *hsize, 1,
                     std::numeric_limits<std::int32_t>::max());
}

void HASHFINDR(std::int32_t* pool, KSMTYPE* state, std::int32_t* nameBlk, const char* name,
               std::int32_t* length, std::int32_t* hashBlk, std::int32_t* hsize,
               std::int32_t* low, std::int32_t* high, std::int32_t* result) {
    *result = findIn(pool, state, *nameBlk, nameKey(name, *length), *hashBlk, *hsize, *low, *high);
}

void FINDNAME(std::int32_t* pool, KSMTYPE* state, const char* name, std::int32_t* kind,
              std::int32_t* index) {
    std::size_t len = 0;
    while (len < static_cast<std::size_t>(NAMEWIDTH) && name[len] != ' ' && name[len] != '\0') ++len;
    findSymbol(pool, state, std::string_view(name, len), kind, index);
}

void PARSESCALAR(std::int32_t* pool, KSMTYPE* state, const char* text, std::int32_t* length,
                 std::int32_t* index) {
    *index = 0;
    try {
        *index = parseScalar(pool, state, std::string_view(text, std::max(*length, 0)));
    } catch (const std::bad_alloc&) {
        *index = 0;
    }
}

void GETNAME(const char* array, std::int32_t* n, char* buffer, std::int32_t* length) {
    copyName(array, *n, NAMEWIDTH, buffer, length);
}

void GETTBLNAME(const char* array, std::int32_t* n, std::int32_t* width, char* buffer,
                std::int32_t* length) {
    copyName(array, *n, *width, buffer, length);
}

void PUTTBLNAME(std::int32_t* /*pool*/, char* array, std::int32_t* n, const char* name,
                std::int32_t* length) {
    writeSlot(array + std::int64_t{NAMEWIDTH} * (*n - 1), NAMEWIDTH,
              {name, static_cast<std::size_t>(std::clamp(*length, 0, NAMEWIDTH))});
}

void PUTBUFNAME(char* buffer, std::int32_t* n, const char* name, std::int32_t* length,
                std::int32_t* width) {
    const std::int32_t w = std::max(*width, 0);
    writeSlot(buffer + std::int64_t{w} * (*n - 1), w,
              {name, static_cast<std::size_t>(std::clamp(*length, 0, w))});
}

void GETSETNAME(std::int32_t* pool, KSMTYPE* state, std::int32_t* n, char* buffer,
                std::int32_t* length) {
    tableName(pool, state, SYMKIND_SET, *n, buffer, length);
}

void GTATTR(std::int32_t* pool, KSMTYPE* state, std::int32_t* n, char* buffer,
            std::int32_t* length) {
    tableName(pool, state, SYMKIND_ATTR, *n, buffer, length);
}

std::int32_t GETSCALARCLASS(std::int32_t* pool, KSMTYPE* state, const char* name) {
    std::int32_t kind = 0;
    std::int32_t index = 0;
    FINDNAME(pool, state, name, &kind, &index);
    if (kind != SYMKIND_SCALAR || index > state->VARCOUNT || state->VARSTATUS < 1) return -1;
    return blockPtr<std::int32_t>(pool, state, state->VARSTATUS)[index - 1];
}

void CHKMEMBERNAMES(std::int32_t* pool, KSMTYPE* state) {
    const std::int32_t block = state->MEMBERNAMES;
    if (state->MEMBERCOUNT < 1 || block < 1 || block > KSM_MAXHANDLES) return;
    const std::int64_t slots = 4 * state->BLKSIZE[block] / NAMEWIDTH;
    const char* names = blockPtr<char>(pool, state, block);
    std::int32_t* found[] = {&state->ERRINT1, &state->ERRINT2, &state->ERRINT3};
    std::size_t count = 0;
    for (std::int32_t m = 1; m <= state->MEMBERCOUNT && m <= slots && count < 3; ++m) {
        char name[NAMEWIDTH + 1];
        std::memcpy(name, names + std::int64_t{NAMEWIDTH} * (m - 1), NAMEWIDTH);
        name[NAMEWIDTH] = '\0';
        std::int32_t kind = 0, index = 0;
        FINDNAME(pool, state, name, &kind, &index);
        if (kind != 0 && kind != SYMKIND_LOOPVAR) *found[count++] = m;
    }
    if (count == 0) return;
    for (std::size_t k = count; k < 3; ++k) *found[k] = 0;
    std::int32_t number = 146;
    ERRMSH(pool, state, &number);
}

}  // extern "C"
