/*
 * Writes a generated model's declarations, such as variable types, bounds, semicontinuous ranges
 * and special ordered sets, as text in a GENTEXT. GENNAMES builds a packed list of numbered names,
 * and the writers look variables up in such a list by 1-based position. Each writer starts with an
 * empty line count, asks for room before it appends, and closes its own last line. Types and
 * bounds come from the caller's arrays; semicontinuous data and sets are read from the solver
 * library in two calls, first the counts and then the arrays sized by them. Status 2 marks a
 * library failure, which is recorded for the error message.
 */
#include "engine/datalinks/model_declarations_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/accessors.h"
#include "engine/core/model_text.h"
#include "engine/core/pool.h"
#include "engine/solver/solver_call_layer.h"

namespace {

// Bounds at or beyond this size count as infinite in GENBOUNDS.
constexpr double kInfinity = 1.0e30;

std::string g16(double v) {
    char buf[FMT_BUFLEN + 1];
    const std::int32_t n = FMTG16(&v, buf);
    return std::string(buf, static_cast<std::size_t>(std::max(n, 0)));
}

// A bound as the declarations write it: "-" and the absolute value.
std::string signedNumber(double v) { return v < 0.0 ? "-" + g16(-v) : g16(v); }

// The longest value, -2147483648, takes 11 characters, so the buffer holds any 32-bit number.
std::string setNumber(std::int32_t v) {
    char buf[12];
    std::int32_t len = 0;
    INTTEXT(&v, buf, &len);
    return std::string(buf, static_cast<std::size_t>(std::max(len, 0)));
}

std::int32_t linlen(const KSMTYPE* state) { return state->OPTIONCOPIES.LINLEN; }

// Each writer ends its last line itself.
std::int32_t endLine(std::int32_t* pool, KSMTYPE* state, GENTEXT& text) {
    // Asks for one character more than a full line holds, a request the current line cannot meet,
    // so it is ended.
    return askRoom(pool, state, text, linlen(state) + 1, false);
}

std::int32_t setBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int32_t n,
                      std::int32_t& h) {
    // SETBLK takes its arguments by address, hence the local copies.
    std::int32_t t = type, count = n, status = 0;
    SETBLK(&t, &count, pool, state, &h, &status);
    return status;
}

// The digits of n (n >= 1).
std::int32_t digitCount(std::int32_t n) {
    std::int32_t d = 1;
    // The power is 64 bits wide because for n of 1000000000 or more it reaches 10000000000, which
    // would overflow 32 bits. For n = 250 it passes 10 and 100, giving 3.
    for (std::int64_t p = 10; p <= n; p *= 10) ++d;
    return d;
}

}  // namespace

extern "C" {

// Names are the prefix's first character and a number padded to the width of the largest: a count
// of 120 with prefix "R" gives R001 to R120, with ends 4, 8, 12 and so on.
void GENNAMES(std::int32_t* pool, KSMTYPE* state, const std::int32_t* count, NAMELIST* names,
              const char* prefix, std::int32_t* status) {
    *status = 0;
    const std::int32_t n = std::max(*count, 0);
    names->COUNT = n;
    const std::int32_t width = n > 0 ? digitCount(n) : 1;
    // Every name has width + 1 characters, so the size is exact. A count of 0 still asks for
    // blocks of at least one name. If either block fails, both are released and the list is left
    // empty, not half built.
    if (setBlock(pool, state, BT_INT, std::max(n, 1), names->ENDS) != 0 ||
        setBlock(pool, state, BT_CHAR, std::max(n, 1) * (width + 1), names->CHARS) != 0) {
        RLSBLK(state, &names->ENDS);
        RLSBLK(state, &names->CHARS);
        names->COUNT = 0;
        *status = 1;
        return;
    }
    std::int32_t* ends = blockPtr<std::int32_t>(pool, state, names->ENDS);
    char* chars = blockPtr<char>(pool, state, names->CHARS);
    std::int32_t at = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::string digits = std::to_string(k);
        std::string name(1, prefix[0]);
        // The width comes from the largest number, so no number has more digits and the unsigned
        // subtraction cannot wrap around.
        name.append(static_cast<std::size_t>(width) - digits.size(), '0');
        name += digits;
        std::memcpy(chars + at, name.data(), name.size());
        at += static_cast<std::int32_t>(name.size());
        // The offset after the last character equals that character's 1-based position, which is
        // the end the name list stores.
        ends[k - 1] = at;
    }
}

void GENVARTYPES(std::int32_t* pool, KSMTYPE* state, GENTEXT* text, const NAMELIST* vars,
                 const std::int32_t* count, const char* types, std::int32_t* status) {
    *status = 0;
    text->LINELEN = 0;
    for (std::int32_t j = 1; j <= *count; ++j) {
        const char type = types[j - 1];
        // Variables of any other type get no declaration.
        if (type != 'B' && type != 'I') continue;
        // Six is the length of " @BIN(" and " @GIN(". Room is asked for piece by piece here, while
        // GENBOUNDS asks for a whole declaration at once.
        if ((*status = askRoom(pool, state, *text, 6, false)) != 0) return;
        appendToLine(state, *text, type == 'B' ? " @BIN(" : " @GIN(");
        ADDNAMETOTEXT(pool, state, text, vars, &j, status);
        if (*status != 0) return;
        if ((*status = askRoom(pool, state, *text, 2, false)) != 0) return;
        appendToLine(state, *text, ");");
    }
    *status = endLine(pool, state, *text);
}

void GENBOUNDS(std::int32_t* pool, KSMTYPE* state, GENTEXT* text, const NAMELIST* vars,
               const std::int32_t* count, const double* lower, const double* upper,
               std::int32_t* status) {
    *status = 0;
    text->LINELEN = 0;
    for (std::int32_t j = 1; j <= *count; ++j) {
        double lo = lower[j - 1], hi = upper[j - 1];
        // A range from 0 to infinity is left out; nothing is written for such a variable.
        if (lo == 0.0 && hi >= kInfinity) continue;
        const std::string name(nameOf(pool, state, *vars, j));
        const auto nameLen = static_cast<std::int32_t>(name.size());
        std::string piece;
        std::int32_t room = 0;
        if (lo <= -kInfinity && hi >= kInfinity) {
            piece = " @FREE( " + name + ");";
            room = nameLen + 10;
        } else {
            // With only one side infinite, that side is still written, as 1.0e30 with its sign, so
            // larger values are cut to it.
            lo = std::clamp(lo, -kInfinity, kInfinity);
            hi = std::clamp(hi, -kInfinity, kInfinity);
            const std::string l = g16(std::fabs(lo)), h = g16(std::fabs(hi));
            // The sign is written apart from the absolute value and only below zero, so a negative
            // zero appears without "-".
            piece = " @BND( " + std::string(lo < 0.0 ? "-" : "") + l + ", " + name + ", " +
                    std::string(hi < 0.0 ? "-" : "") + h + ");";
            // The fixed characters come to 13 and the signs are counted separately, so 14 leaves
            // one to spare. Changing the layout of the piece means changing this number.
            room = nameLen + static_cast<std::int32_t>(l.size() + h.size()) +
                   (lo < 0.0 ? 1 : 0) + (hi < 0.0 ? 1 : 0) + 14;
        }
        if ((*status = askRoom(pool, state, *text, room, false)) != 0) return;
        appendToLine(state, *text, piece);
    }
    *status = endLine(pool, state, *text);
}

void GENSEMICONT(std::int32_t* pool, KSMTYPE* state, GENTEXT* text, const NAMELIST* vars,
                 std::int32_t* status) {
    *status = 0;
    text->LINELEN = 0;
    std::int32_t count = 0;
    if (const std::int32_t rc = ZSGETSEMICONTDATA(&state->ZSMODELHANDLE, &count); rc != 0) {
        recordLibraryFailure(state, rc, "ZSgetSemiContData");
        *status = 2;
        return;
    }
    // With no semicontinuous variables nothing has been appended, so there is no line to end.
    if (count <= 0) return;
    std::vector<std::int32_t> index;
    std::vector<double> lower, upper;
    try {
        index.resize(static_cast<std::size_t>(count));
        lower.resize(static_cast<std::size_t>(count));
        upper.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        *status = 1;
        return;
    }
    if (const std::int32_t rc = ZSGETSEMICONTDATA2(&state->ZSMODELHANDLE, &count, index.data(),
                                                   lower.data(), upper.data());
        rc != 0) {
        recordLibraryFailure(state, rc, "ZSgetSemiContData");
        *status = 2;
        return;
    }
    for (std::size_t k = 0; k < index.size(); ++k) {
        // The library's column indices start at 0, the name list at 1.
        const std::string name(nameOf(pool, state, *vars, index[k] + 1));
        const std::string l = signedNumber(lower[k]), h = signedNumber(upper[k]);
        const auto room = static_cast<std::int32_t>(name.size() + l.size() + h.size()) + 18;
        if ((*status = askRoom(pool, state, *text, room, false)) != 0) return;
        appendToLine(state, *text, " @SEMIC( " + l + ",  " + name + ", " + h + ");");
    }
    *status = endLine(pool, state, *text);
}

void GENSOSSETS(std::int32_t* pool, KSMTYPE* state, GENTEXT* text, const NAMELIST* vars,
                std::int32_t* status) {
    *status = 0;
    text->LINELEN = 0;
    std::int32_t nsets = 0, nmembers = 0;
    if (const std::int32_t rc = ZSGETSETSDATA2(&state->ZSMODELHANDLE, &nsets, &nmembers);
        rc != 0) {
        recordLibraryFailure(state, rc, "ZSgetSetsData");
        *status = 2;
        return;
    }
    if (nsets <= 0) return;
    std::vector<char> types;
    std::vector<std::int32_t> cards, counts, begins, members;
    try {
        const auto n = static_cast<std::size_t>(nsets);
        types.resize(n + 1);
        cards.resize(n + 1);
        counts.resize(n + 1);
        begins.resize(n + 1);
        // At least one element, so the library gets a usable array even when the sets have no
        // members.
        members.resize(static_cast<std::size_t>(std::max(nmembers, 1)));
    } catch (const std::bad_alloc&) {
        *status = 1;
        return;
    }
    if (const std::int32_t rc =
            ZSGETSETSDATA(&state->ZSMODELHANDLE, &nsets, &nmembers, types.data(), cards.data(),
                          counts.data(), begins.data(), members.data());
        rc != 0) {
        recordLibraryFailure(state, rc, "ZSgetSetsData");
        *status = 2;
        return;
    }
    for (std::int32_t s = 1; s <= nsets; ++s) {
        const auto u = static_cast<std::size_t>(s - 1);
        const char type = types[u];
        // The type is compared as a small number, not as a digit character.
        const char* head = type == 1   ? " @SOS1( 'SET"
                           : type == 2 ? " @SOS2( 'SET"
                           : type == 3 ? " @SOS3( 'SET"
                           : type == 4 ? " @CARD( 'SET"
                                       : nullptr;
        // A set of an unknown type is skipped but keeps its number, so the names of later sets
        // still follow their positions in the library.
        if (head == nullptr) continue;
        const std::string number = setNumber(s);
        // Each member gets a declaration of its own, tied together by the set's name: set 2 with
        // members X and Y gives two lines' worth of text, both naming 'SET2'.
        for (std::int32_t i = 0; i < counts[u]; ++i) {
            const std::int32_t at = begins[u] + i;
            // A position outside the member array is passed over instead of read.
            if (at < 0 || at >= nmembers) continue;
            const std::string name(nameOf(pool, state, *vars, members[static_cast<std::size_t>(at)] + 1));
            const auto room = static_cast<std::int32_t>(name.size() + number.size()) + 20;
            if ((*status = askRoom(pool, state, *text, room, true)) != 0) return;
            appendToLine(state, *text, head + number + "',  " + name + ");");
        }
        // A cardinality set needs one more declaration after its members, with the limit in place
        // of a variable: " @CARD( 'SET3', 2);".
        if (type == 4) {
            const std::string card = setNumber(cards[u]);
            const auto room = static_cast<std::int32_t>(number.size()) + 24;
            if ((*status = askRoom(pool, state, *text, room, false)) != 0) return;
            appendToLine(state, *text, head + number + "', " + card + ");");
        }
    }
    *status = endLine(pool, state, *text);
}

}  // extern "C"
