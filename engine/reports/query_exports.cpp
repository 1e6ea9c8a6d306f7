/*
 * Answers queries about a model by name or number: set sizes, member names, attribute indices,
 * variable values, a histogram and a numerical derivative. Names go through lookUp to the symbol
 * table, and member texts are all built from memberParts, which splits a member into its primitive
 * names. Texts of unknown length are collected by CharBlock in a pool block whose handle the
 * caller keeps. Most results are plain copies, but SPLITLABELS rewrites its block in place and
 * FDGRAD changes a variable's stored value for the length of one evaluation.
 */
#include "engine/reports/query_exports.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/core/timers.h"
#include "engine/datalinks/model_text_writer.h"
#include "engine/datalinks/value_stores.h"
#include "engine/eval/evaluator_support.h"
#include "engine/eval/expression_evaluator.h"
#include "engine/eval/row_solving.h"
#include "engine/solver/solver_call_layer.h"

namespace {

// The name up to its NUL, blank-padded to 64 characters (longer names are cut).
std::string padded(const char* name) {
    std::string n(name, strnlen(name, NAMEWIDTH));
    n.resize(NAMEWIDTH, ' ');
    return n;
}

// Kind and index are both 0 for a null name, so callers can test the index alone.
void lookUp(std::int32_t* pool, KSMTYPE* state, const char* name, std::int32_t* kind,
            std::int32_t* index) {
    *kind = 0;
    *index = 0;
    if (name == nullptr) return;
    const std::string n = padded(name);
    FINDNAME(pool, state, n.c_str(), kind, index);
}

// The most characters one label takes in SETLABELS, its NUL included.
constexpr std::int32_t kLabelRoom = 512;
constexpr std::int32_t kFirstLabelBlock = 1024;
// A power of two, so dividing by it in FDGRAD adds no rounding error of its own.
constexpr double kStep = 1.0 / 4096.0;  // 2^-12

// The primitive members' names of member k of set q, one per index position.
std::vector<std::string> memberParts(std::int32_t* pool, const KSMTYPE* state, std::int32_t q,
                                     std::int32_t k) {
    std::vector<std::string> parts;
    // An unknown set or a member number out of range gives an empty list, which GETSETMEMBERNAME
    // takes to mean that there is no such member.
    if (!settab::isSet(state, q) || k < 1 || k > settab::count(pool, state, q)) return parts;
    std::array<std::int32_t, settab::MAXDIM + 1> tuple{};
    const std::int32_t d = settab::memberTuple(pool, state, q, k, tuple.data());
    if (settab::primitive(pool, state, q)) {
        // Member names lie in one global table, with a primitive set's members in consecutive
        // entries. If the set starts at entry 11, member 3 is entry 13.
        const std::int32_t start = settab::get(pool, state, &KSMTYPE::SETMEMBERSTART, q);
        parts.emplace_back(settab::memberName(pool, state, start + k - 1));
        return parts;
    }
    for (std::int32_t j = 1; j <= d && j <= settab::MAXDIM; ++j) {
        // A tuple holds, for each index position, the member's number within that position's
        // primitive set, so that set's start must be added. The tuple (2, 3) over sets starting at
        // 1 and 5 names entries 2 and 7.
        const std::int32_t p = settab::positionSet(pool, state, q, j);
        const std::int32_t start = settab::get(pool, state, &KSMTYPE::SETMEMBERSTART, p);
        parts.emplace_back(settab::memberName(pool, state, start + tuple[static_cast<std::size_t>(j - 1)] - 1));
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

// A character block that grows by doubling while texts are appended.
class CharBlock {
public:
    // A handle that is no longer held is set to 0, so that append makes a new block. A valid one
    // is reused and overwritten from its beginning. There is no destructor: releasing the block is
    // left to the owner of the handle.
    CharBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t* h) : pool_(pool), state_(state), h_(h) {
        if (!settab::holds(state, *h)) *h = 0;
    }
    // Returns false if the block cannot grow, and then used_ still counts only the texts added
    // before.
    bool append(std::string_view text) {
        const std::int64_t room = *h_ > 0 ? state_->BLKSIZE[*h_] * 4 : 0;
        const std::int64_t need = used_ + static_cast<std::int64_t>(text.size());
        if (need > room) {
            // Doubling keeps the number of reallocations small while many short labels are added.
            // From an empty block, a need of 3000 characters goes through 1024 and 2048 to 4096.
            std::int64_t size = std::max<std::int64_t>(room, kFirstLabelBlock);
            while (size < need) size *= 2;
            if (size > GROWLIMIT) return false;
            std::int32_t type = BT_CHAR, n = static_cast<std::int32_t>(size), status = 0;
            SETBLK(&type, &n, pool_, state_, h_, &status);
            if (status != 0) return false;
        }
        // The address is taken only now, since SETBLK may have changed both the handle and the
        // place of the block.
        std::memcpy(blockPtr<char>(pool_, state_, *h_) + used_, text.data(), text.size());
        used_ = need;
        return true;
    }
    std::int64_t used() const { return used_; }

private:
    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int32_t* h_;
    std::int64_t used_ = 0;
};

double variableValue(std::int32_t* pool, const KSMTYPE* state, std::int32_t v) {
    const std::int32_t h = state->VARVALUES;
    // A double takes two words of the block size, so a block of 20 words holds variables 1 to 10.
    // Outside that range, or without a block, the value is 0.
    if (!settab::holds(state, h) || v < 1 || std::int64_t{v} * 2 > state->BLKSIZE[h]) return 0.0;
    return blockPtr<double>(pool, state, h)[v - 1];
}

bool sameLetter(char a, char b) {
    // The casts matter: toupper is undefined for negative values, which a plain char can have for
    // characters beyond ASCII.
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameLetter(a[i], b[i])) return false;
    return true;
}

}  // namespace

extern "C" {

std::int32_t GETSETLENGTH(std::int32_t* pool, KSMTYPE* state, std::int32_t* q) {
    if (*q < 1 || *q > state->NUMSETS) return 0;
    return settab::count(pool, state, *q);
}

std::int32_t GETSETINDEX(std::int32_t* pool, KSMTYPE* state, const char* name) {
    std::int32_t kind = 0, index = 0;
    lookUp(pool, state, name, &kind, &index);
    return index;
}

std::int32_t GETATTRINDEX(std::int32_t* pool, KSMTYPE* state, const char* name) {
    std::int32_t kind = 0, index = 0;
    lookUp(pool, state, name, &kind, &index);
    // The table holds symbols of several kinds, so a name that belongs to another kind counts as
    // not found.
    return kind == SYMKIND_ATTR ? index : 0;
}

std::int32_t GETATTRSET(std::int32_t* pool, KSMTYPE* state, const char* name) {
    const std::int32_t a = GETATTRINDEX(pool, state, name);
    return a > 0 ? attributeSet(pool, state, a) : 0;
}

// RUNTIMER[2] holds a fixed run time unless it is -1; in that case the time since RUNTIMER[0] is
// taken from the clock.
double CLOCKGETRUNTIME(KSMTYPE* state) {
    if (state->RUNTIMER[2] != -1) return state->RUNTIMER[2];
    double now = 0;
    CLOCKSEC(&now);
    return now - state->RUNTIMER[0];
}

// Returns the length without the NUL, or 0 if there is no such member or no room. The capacity
// includes the NUL, and a longer name is cut to fit.
std::int32_t GETSETMEMBERNAME(std::int32_t* pool, KSMTYPE* state, std::int32_t* q,
                              std::int32_t* k, std::int32_t* capacity, char* text) {
    try {
        if (text == nullptr || *capacity < 1) return 0;
        text[0] = '\0';
        const std::vector<std::string> parts = memberParts(pool, state, *q, *k);
        if (parts.empty()) return 0;
        const auto room = static_cast<std::size_t>(*capacity - 1);  // the last one is the NUL
        std::string name;
        // Members of derived sets are put in parentheses, and the closing one is added only if it
        // fits whole. For the parts A and B, capacity 8 gives "( A, B)" with 7 characters, while
        // capacity 7 gives "( A, B" with 6.
        if (!settab::primitive(pool, state, *q) && *capacity >= 4) {
            name = "( " + joined(parts, ", ");
            if (name.size() + 1 <= room) name += ")";
        } else {
            name = joined(parts, ", ");
        }
        name.resize(std::min(name.size(), room));
        std::memcpy(text, name.data(), name.size());
        text[name.size()] = '\0';
        return static_cast<std::int32_t>(name.size());
    } catch (...) {
        return 0;
    }
}

// Returns 0 only for an attribute whose set has exactly two index positions. In every other case
// it returns 1 and both sets are 0.
std::int32_t GETINDEXSET(std::int32_t* pool, KSMTYPE* state, std::int32_t* a,
                         std::int32_t* first, std::int32_t* second) {
    *first = *second = 0;
    const std::int32_t q = *a >= 1 && *a <= symbolCount(*state, SYMKIND_ATTR) ? attributeSet(pool, state, *a) : 0;
    if (q == 0 || settab::positions(pool, state, q) != 2) return 1;
    *first = settab::positionSet(pool, state, q, 1);
    *second = settab::positionSet(pool, state, q, 2);
    return 0;
}

// Writes the labels one after another, each ended by a NUL, and *length counts those NULs: members
// A and BC give length 5. Status 1 means memory ran out and 2 that *q is not a set. The block in
// *h remains the caller's to release, also after a failure.
void SETLABELS(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* h,
               std::int32_t* length, std::int32_t* status) {
    *length = 0;
    *status = 0;
    if (!settab::isSet(state, *q)) {
        *status = 2;
        return;
    }
    try {
        CharBlock block(pool, state, h);
        const std::int32_t n = settab::count(pool, state, *q);
        const bool compound = settab::positions(pool, state, *q) >= 2;
        for (std::int32_t k = 1; k <= n; ++k) {
            const std::vector<std::string> parts = memberParts(pool, state, *q, k);
            std::string label = compound ? "(" + joined(parts, ",") + ")" : joined(parts, ",");
            // The cut leaves one character for the NUL, without which the label would run into the
            // next one.
            label.resize(std::min<std::size_t>(label.size(), kLabelRoom - 1));
            label += '\0';
            if (!block.append(label)) {
                *status = 1;
                break;
            }
        }
        *length = static_cast<std::int32_t>(block.used());
    } catch (...) {
        *status = 1;
    }
}

std::int32_t GETNODELABELS(std::int32_t* pool, KSMTYPE* state, std::int32_t* q,
                           std::int32_t* length) {
    // Starting from handle 0 makes SETLABELS create a fresh block, which passes to the caller
    // through the return value. After a failure a partly filled block is released here, because
    // the caller gets only 0.
    std::int32_t h = 0, status = 0;
    SETLABELS(pool, state, q, &h, length, &status);
    if (status != 0) {
        RLSBLK(state, &h);
        *length = 0;
        return 0;
    }
    return h;
}

// Breaks labels into single names in place, dropping blanks and parentheses and turning commas
// into NULs. "(A,B)" with its NUL, 6 characters, becomes A and B with a NUL each: *length 4 and
// *count 2.
void SPLITLABELS(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* length,
                 std::int32_t* count, std::int32_t* status) {
    *count = 0;
    if (!settab::holds(state, *h) || *length < 0 || std::int64_t{*length} > state->BLKSIZE[*h] * 4) {
        *status = 2;
        return;
    }
    *status = 0;
    char* text = blockPtr<char>(pool, state, *h);
    // The write position never passes the read position, since each character read writes at most
    // one, so no unread text is overwritten.
    std::int32_t out = 0;
    for (std::int32_t i = 0; i < *length; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '(' || c == ')') continue;
        if (c == ',' || c == '\0') {
            text[out++] = '\0';
            ++*count;
        } else {
            text[out++] = c;
        }
    }
    *length = out;
}

// Returns 0 when the values are written, 1 for a bad argument or a name that is not a variable,
// and 2 when the values are not available. For an attribute the caller's array must have room for
// one value per member of its set, since no capacity is passed.
std::int32_t GETVARPRIMAL(KSMTYPE* state, const char* name, std::int32_t*, double* values) {
    try {
        std::int32_t* pool = state != nullptr ? state->POOLADDR : nullptr;
        if (pool == nullptr) return 2;
        if (name == nullptr || values == nullptr) return 1;
        std::size_t len = 0;
        while (len < NAMEWIDTH && name[len] != '\0' && name[len] != ' ') ++len;
        std::string text(name, len);
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // MAKEVALIDNAME gets a copy because it works on the buffer it is given; the look-up uses
        // the upper-case text. A name it would have to alter is refused.
        std::string checked = text;
        std::int32_t n = static_cast<std::int32_t>(len), newLen = 0, prefix = 1, unchanged = 0;
        if (n < 1) return 1;
        MAKEVALIDNAME(checked.data(), &n, &newLen, &prefix, &unchanged);
        if (unchanged == 0) return 1;
        std::int32_t kind = 0, index = 0;
        lookUp(pool, state, text.c_str(), &kind, &index);
        const bool variable = (kind == SYMKIND_SCALAR || kind == SYMKIND_ATTR) && index >= 1;
        if (!variable) return 1;
        // The values are an integer incumbent's only once one is stored.
        if (!(std::fabs(state->MIPINCUMBENTOBJ) < state->BOUNDLIMIT)) return 2;
        if (kind == SYMKIND_SCALAR) {
            values[0] = variableValue(pool, state, index);
            return 0;
        }
        if (kind != SYMKIND_ATTR || index < 1) return 1;
        // Attributes that grew at run time have no contiguous layout until it is rebuilt.
        if (state->GROWNCOUNT > 0) return 2;
        std::int32_t first = 0, attrs = 0;
        const std::int32_t q = attributeSet(pool, state, index, &first, &attrs);
        if (q == 0) return 1;
        // The attributes of one set are interleaved member by member, so one attribute's values
        // lie attrs apart. With base 10, three attributes and index one past first, members 1, 2
        // and 3 are variables 11, 14 and 17.
        const std::int32_t base = settab::get(pool, state, &KSMTYPE::SETVARBASE, q) + (index - first);
        const std::int32_t members = settab::count(pool, state, q);
        for (std::int32_t m = 1; m <= members; ++m)
            values[m - 1] = variableValue(pool, state, base + (m - 1) * attrs);
        return 0;
    } catch (...) {
        return 2;
    }
}

std::int32_t GETHISTOGRAM(std::int32_t*, KSMTYPE* state, std::int32_t* n, const double* values,
                          double* low, double* high, std::int32_t* capacity, std::int32_t* bins,
                          std::int32_t* counts, double* edges) {
    return ZSGETHISTOGRAM(&state->ZSENVHANDLE, n, values, low, high, capacity, bins, counts, edges);
}

// Turns index values into the name of the member they select, with commas between the parts. Only
// the last d of the *depth values count, d being the set's dimension. Status 1 means no memory, 2
// an unsuitable set or no such member, and 3 an unusable value.
void MEMBERTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, const double* values,
                const std::int32_t* kinds, std::int32_t* depth, std::int32_t* reuse,
                std::int32_t* block, std::int32_t* length, std::int32_t* status) {
    *length = 0;
    try {
        if (!settab::isSet(state, *q)) {
            *status = 2;
            return;
        }
        const std::int32_t d = settab::dimension(pool, state, *q);
        if (*depth < d) {
            *status = 2;
            return;
        }
        std::vector<std::int32_t> numbers;
        // Without kinds, all values are taken as plain numbers. The vector is declared outside
        // this branch because kinds points into it until MEMBERPOS has run.
        if (kinds == nullptr) {
            numbers.assign(static_cast<std::size_t>(*depth), VK_NUMBER);
            kinds = numbers.data();
        }
        // With *depth 5 and dimension 2 only the entries at 3 and 4 are tested; an undefined value
        // further down does no harm.
        for (std::int32_t i = *depth - d; i < *depth; ++i)
            if (kinds[i] == VK_UNKNOWN || kinds[i] == VK_ERROR || !std::isfinite(values[i])) {
                *status = 3;
                return;
            }
        std::int32_t zero = 0, mode = 0, pos = 0;
        MEMBERPOS(pool, state, &zero, q, &mode, values, kinds, depth, &pos);
        if (pos < 1) {
            *status = 2;
            return;
        }
        // MEMBERPOS gives a primitive member's global entry, a derived member's first tuple word.
        const std::int32_t k = settab::primitive(pool, state, *q)
                                   ? pos - settab::get(pool, state, &KSMTYPE::SETMEMBERSTART, *q) + 1
                                   : (pos - 1) / d + 1;
        // For a derived set of dimension 2, position 5 gives k = (5 - 1) / 2 + 1 = 3.
        const std::string text = joined(memberParts(pool, state, *q, k), ",");
        // With *reuse 0 the incoming handle is dropped without being released, so it may be
        // uninitialised; otherwise it must be 0 or a valid handle.
        if (*reuse == 0) *block = 0;
        CharBlock out(pool, state, block);
        // The explicit length 1 is needed, since a view built from "\0" alone would be empty and
        // no NUL would be stored. *length does not count this NUL.
        if (!out.append(text) || !out.append(std::string_view("\0", 1))) {
            *status = 1;
            return;
        }
        *length = static_cast<std::int32_t>(text.size());
        *status = 0;
    } catch (...) {
        *status = 1;
    }
}

// Estimates the derivative by a forward difference: the row is evaluated at x and at x + 1/4096.
// For a square at x = 1 this gives about 2.000244 instead of 2. On failure the derivative stays 0
// and *status tells why.
void FDGRAD(std::int32_t* pool, KSMTYPE* state, std::int32_t* r, std::int32_t* v,
            double* derivative, std::int32_t* status) {
    *derivative = 0.0;
    const std::int32_t h = state->VARVALUES;
    if (!settab::holds(state, h) || *v < 1 || std::int64_t{*v} * 2 > state->BLKSIZE[h]) {
        *status = EVAL_INTERNAL;
        return;
    }
    double base = 0, moved = 0, extra = 0;
    ROWVALUE(pool, state, r, &base, status, &extra);
    if (*status != 0) return;
    const double x = blockPtr<double>(pool, state, h)[*v - 1];
    // The step is made in the shared variable values, because ROWVALUE reads them there. The old
    // value is put back before the status is tested, so a failed evaluation does not leave the
    // variable shifted.
    blockPtr<double>(pool, state, h)[*v - 1] = x + kStep;
    ROWVALUE(pool, state, r, &moved, status, &extra);
    // The evaluation may move blocks: the address is taken again.
    blockPtr<double>(pool, state, state->VARVALUES)[*v - 1] = x;
    if (*status != 0) return;
    *derivative = (moved - base) / kStep;
}

}  // extern "C"

// Compares without regard to case. The first '*' stands for any run of characters, also an empty
// one; a further '*' is matched literally as part of the tail.
bool NAMEMATCH(std::string_view name, std::string_view pattern) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) return sameText(name, pattern);
    const std::string_view head = pattern.substr(0, star), tail = pattern.substr(star + 1);
    // Keeps head and tail from sharing characters: without it "ABA" would match "AB*BA".
    if (name.size() < head.size() + tail.size()) return false;
    return sameText(name.substr(0, head.size()), head) &&
           sameText(name.substr(name.size() - tail.size()), tail);
}
