/*
 * Turns one model object, or all rows or scalar variables, into a grid of text and number cells
 * held in six pool blocks. BUILDLISTTABLE resolves the name, picks a row builder by kind, and the
 * builder fills a Grid in ordinary heap memory, headings first and then cell by cell. Pool blocks
 * are requested after the grid is complete, so a failed lookup has nothing to release. Cell order
 * is the contract between the parts: each row must append exactly ncol cells, in heading order,
 * because the reader finds a cell by counting.
 */
#include "engine/reports/solution_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/reports/alter_and_values.h"
#include "engine/reports/data_exports.h"
#include "engine/reports/set_reports.h"
#include "engine/reports/solution_values.h"

namespace {

// Titles run together and are cut by the end offsets in kVarEnds: 8 to 14 gives PRIMAL. The short
// form takes the first two, so name and value must stay in front, and a changed title shifts every
// later end.
constexpr std::string_view kVarTitles = "VARIABLEPRIMALDUALLOWERUPPERTYPECLASS";
constexpr std::int32_t kVarEnds[] = {8, 14, 18, 23, 28, 32, 37};
constexpr std::string_view kRowTitles = "ROWSLACKDUALTYPECLASS";
constexpr std::int32_t kRowEnds[] = {3, 8, 12, 16, 21};
constexpr std::int32_t kNameRoom = 800;

// The grid while it is built; copied into pool blocks once complete.
struct Grid {
    std::int32_t ncol = 0;
    std::int32_t rows = 0;
    // One entry per cell in both vectors, pushed together by text() and number(); pushing to one
    // alone would misalign all later cells.
    std::vector<std::int32_t> kinds, positions;
    std::string texts, headings;
    std::vector<std::int32_t> headingPos;
    std::vector<double> numbers;
    std::int32_t headingRoom = 0;

    void heading(std::string_view h) {
        // The start is taken before appending and made 1-based. After a first heading "ROW" with
        // its NUL, the next one starts at 5.
        headingPos.push_back(static_cast<std::int32_t>(headings.size()) + 1);
        headings += h;
        headings += '\0';
    }
    void text(std::string_view t) {
        kinds.push_back(0);
        positions.push_back(static_cast<std::int32_t>(texts.size()) + 1);
        texts += t;
        texts += '\0';
    }
    void number(double v) {
        kinds.push_back(1);
        numbers.push_back(v);
        // Taken after the push, so the size is already the 1-based index of the new number.
        positions.push_back(static_cast<std::int32_t>(numbers.size()));
    }
};

void titles(Grid& g, std::string_view all, const std::int32_t* ends, std::int32_t n) {
    std::int32_t from = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        g.heading(all.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(ends[i] - from)));
        from = ends[i];
    }
}

// ZEROTOL works in place through a pointer; v is a by-value copy, so the value stored in the pool
// is not touched.
double tolerant(KSMTYPE* state, double v) {
    ZEROTOL(state, &v);
    return v;
}

double realAt(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int32_t i) {
    // Block sizes count 4-byte words, two per double: a size of 10 admits i from 1 to 5. The
    // product is taken in 64 bits so a large i cannot overflow. A missing block or an index
    // outside it reads as 0.
    if (!settab::holds(state, h) || i < 1 || std::int64_t{i} * 2 > state->BLKSIZE[h]) return 0.0;
    return blockPtr<double>(pool, state, h)[i - 1];
}

void variableRows(std::int32_t* pool, KSMTYPE* state, Grid& g, const std::vector<std::int32_t>& vars,
                  bool full) {
    g.ncol = full ? 7 : 2;
    // Room for all seven titles with their NULs is 37 + 7 = 44 characters; this gives 45 in the
    // full form.
    g.headingRoom = g.ncol + 38;
    titles(g, kVarTitles, kVarEnds, g.ncol);
    for (std::int32_t v : vars) {
        g.text(msgfmt::variableName(pool, state, v, kNameRoom));
        std::int32_t var = v, tolerance = 1;
        double value = 0, reduced = 0;
        GETVARVALS(pool, state, &var, &value, &reduced, &tolerance);
        g.number(value);
        if (full) {
            g.number(reduced);
            double lower = realAt(pool, state, state->VARLOWERBLK, v);
            double upper = realAt(pool, state, state->VARUPPERBLK, v);
            // A variable stored with lower 0 and upper at or below -BOUNDLIMIT is shown as
            // unbounded on both sides. Without this swap the row would read 0 and -INFINITY.
            if (upper <= -state->BOUNDLIMIT && lower == 0.0) {
                lower = -state->BOUNDLIMIT;
                upper = state->BOUNDLIMIT;
            }
            for (double b : {lower, upper}) {
                // An infinite bound becomes a text cell, so the LOWER and UPPER columns can hold
                // either kind from row to row, and a reader has to consult the cell kind rather
                // than the column.
                if (std::fabs(b) >= state->BOUNDLIMIT) g.text(b < 0 ? "-INFINITY" : "+INFINITY");
                else g.number(tolerant(state, b));
            }
            g.text(settab::word(pool, state, state->VARINTBLK, v) == 1 ? "I" : "C");
            g.text(std::string(1, variableClass(pool, state, v)));
        }
        ++g.rows;
    }
}

void rowRows(std::int32_t* pool, KSMTYPE* state, Grid& g, const std::vector<std::int32_t>& rows, bool full) {
    g.ncol = full ? 5 : 2;
    // The five row titles need 21 + 5 = 26 characters; the full form reserves 27.
    g.headingRoom = g.ncol + 22;
    titles(g, kRowTitles, kRowEnds, g.ncol);
    for (std::int32_t r : rows) {
        g.text(msgfmt::rowName(pool, state, r, kNameRoom));
        std::int32_t row = r, tolerance = 1;
        double slack = 0, dual = 0;
        GETROWVALS(pool, state, &row, &slack, &dual, &tolerance);
        g.number(slack);
        if (full) {
            g.number(dual);
            g.text(std::string(1, rowType(pool, state, r)));
            g.text(settab::word(pool, state, state->RBROWNL, r) == 1 ? "N" : "L");
        }
        ++g.rows;
    }
}

void setRows(std::int32_t* pool, KSMTYPE* state, Grid& g, std::int32_t q, bool withAttributes) {
    const std::int32_t dims = settab::dimension(pool, state, q);
    const std::int32_t first = settab::get(pool, state, &KSMTYPE::SETATTRSTART, q);
    // With no attributes wanted, nattr is 0, which drops the value columns, their headings and the
    // value loop below together.
    const std::int32_t nattr = withAttributes ? settab::attributes(pool, state, q) : 0;
    g.ncol = dims + nattr;
    g.headingRoom = g.ncol * 64 + 64;
    // A primitive set is headed by its own name; any other set gets one heading per tuple
    // position, named after the set that position draws from.
    if (settab::primitive(pool, state, q)) {
        g.heading(msgfmt::symbolName(pool, state, SYMKIND_SET, q));
    } else {
        for (std::int32_t d = 1; d <= dims; ++d)
            g.heading(msgfmt::symbolName(pool, state, SYMKIND_SET, settab::positionSet(pool, state, q, d)));
    }
    for (std::int32_t a = first; a < first + nattr; ++a) g.heading(msgfmt::symbolName(pool, state, SYMKIND_ATTR, a));
    const std::int32_t n = settab::count(pool, state, q);
    const std::int32_t base = settab::get(pool, state, &KSMTYPE::SETVARBASE, q);
    std::vector<std::int32_t> tuple(static_cast<std::size_t>(settab::MAXDIM) + 1);
    for (std::int32_t k = 1; k <= n; ++k) {
        settab::memberTuple(pool, state, q, k, tuple.data());
        for (std::int32_t d = 1; d <= dims; ++d) {
            const std::int32_t p = settab::positionSet(pool, state, q, d);
            const std::int32_t start = settab::get(pool, state, &KSMTYPE::SETMEMBERSTART, p);
            // Tuple entries are 1-based ordinals within the position's set. With that set's
            // members starting at 20, entry 3 is member 22.
            g.text(settab::memberName(pool, state, start + tuple[static_cast<std::size_t>(d - 1)] - 1));
        }
        // Values lie member by member, with all attributes of one member side by side. For base 11
        // and three attributes, the second attribute (a = 1) of member 2 is at 11 + 3 + 1 = 15.
        for (std::int32_t a = 0; a < nattr; ++a)
            g.number(tolerant(state, realAt(pool, state, state->VARVALUES, base + (k - 1) * nattr + a)));
        ++g.rows;
    }
}

// One block of n elements holding `data`; false when the pool has no room.
template <class T>
bool toBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int32_t* h, const T* data,
             std::size_t n, std::size_t reserve) {
    // At least one element is requested, so an empty grid still gets a block for each part.
    const std::size_t size = std::max<std::size_t>({n, reserve, 1});
    // Keeps the byte size within a signed 32-bit range, which also makes the narrowing of size to
    // int32 below lossless.
    if (size > 2147483000u / sizeof(T)) return false;
    std::int32_t count = static_cast<std::int32_t>(size), status = 0, t = type;
    SETBLK(&t, &count, pool, state, h, &status);
    if (status != 0) return false;
    T* at = blockPtr<T>(pool, state, *h);
    // Clears the reserved tail too, so elements past n read as zero.
    std::fill(at, at + size, T{});
    if (n > 0) std::memcpy(at, data, n * sizeof(T));
    return true;
}

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) { ERRMSH(pool, state, &number); }

// Error 102 names the object from the command line's first word.
void unknownObject(std::int32_t* pool, KSMTYPE* state, std::string_view name) {
    char saved[KSM_TEXTLEN + 1];
    // CMDLINE is borrowed for the message and put back afterwards; the copy includes the byte at
    // KSM_TEXTLEN, the furthest place the terminating NUL below can land.
    std::memcpy(saved, state->CMDLINE, sizeof saved);
    // The added blank ends the first word right after the name.
    const std::string shown = std::string(name) + " ";
    const std::size_t n = std::min<std::size_t>(shown.size(), KSM_TEXTLEN);
    std::memset(state->ERRTEXT, ' ', KSM_TEXTLEN);
    std::memcpy(state->ERRTEXT, shown.data(), n);
    std::memcpy(state->CMDLINE, shown.data(), n);
    state->CMDLINE[n] = '\0';
    message(pool, state, 102);
    std::memcpy(state->CMDLINE, saved, sizeof saved);
}

std::string objectName(const char* name) {
    // Reads at most NAMEWIDTH characters, so a blank-padded name without a NUL is accepted. A null
    // pointer gives an empty name.
    std::string n(name != nullptr ? name : "", name != nullptr ? strnlen(name, NAMEWIDTH) : 0);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
}

}  // namespace

extern "C" std::int32_t BUILDLISTTABLE(std::int32_t* pool, KSMTYPE* state, std::int32_t* kind,
                                       const char* name, std::int32_t* cellKinds,
                                       std::int32_t* cellPos, std::int32_t* texts,
                                       std::int32_t* numbers, std::int32_t* headings,
                                       std::int32_t* headingPos, std::int32_t* nrow,
                                       std::int32_t* ncol, std::int32_t* ntext, std::int32_t* nnum,
                                       std::int32_t) {
    std::int32_t* blocks[] = {cellKinds, cellPos, texts, numbers, headings, headingPos};
    const auto releaseAll = [&] {
        for (std::int32_t* h : blocks) RLSBLK(state, h);
    };
    // Must come before anything that can fail: releaseAll passes all six handles, including those
    // not yet built. Whatever a handle held on entry is overwritten, not released.
    for (std::int32_t* h : blocks) *h = 0;
    *nrow = *ncol = *ntext = *nnum = 0;
    try {
        Grid g;
        const std::string text = objectName(name);
        std::string key = text;
        // Only ever pads, as objectName has already limited the length to NAMEWIDTH.
        key.resize(NAMEWIDTH, ' ');
        std::int32_t found = 0, index = 0;
        // Sets are looked up by FINDSETNAME instead, which does its own cleaning of the name.
        if (*kind != 1 && *kind != 2) FINDNAME(pool, state, key.c_str(), &found, &index);
        switch (*kind) {
        case 1:
        case 2: {
            char cleaned[NAMEWIDTH];
            std::int32_t len = 0;
            const std::int32_t q = FINDSETNAME(pool, state, text.c_str(), cleaned, &len);
            if (q == 0) {
                message(pool, state, 24);
                return 0;
            }
            setRows(pool, state, g, q, *kind == 2);
            break;
        }
        case 3:
        case 4:
        case 7:
        case 8: {
            const bool attribute = *kind <= 4;
            if (found != (attribute ? SYMKIND_ATTR : SYMKIND_SCALAR) || index < 1) {
                unknownObject(pool, state, text);
                return 0;
            }
            const std::vector<std::int32_t> vars =
                attribute ? attributeVariables(pool, state, index) : std::vector<std::int32_t>{index};
            // A scalar's index serves directly as its variable number, so it passes as a
            // one-element list through the same path as an attribute's variables.
            variableRows(pool, state, g, vars, *kind == 4 || *kind == 8);
            break;
        }
        case 16:
        case 17: {
            std::vector<std::int32_t> vars;
            // Scalars hold the variable numbers from 1 to NUMSCALARS.
            for (std::int32_t v = 1; v <= state->NUMSCALARS; ++v) vars.push_back(v);
            variableRows(pool, state, g, vars, *kind == 17);
            break;
        }
        case 5:
        case 6: {
            if (found != SYMKIND_ROW || index < 1) {
                unknownObject(pool, state, text);
                return 0;
            }
            std::vector<std::int32_t> rows;
            // One name can stand for several rows; each becomes a grid row. A nonzero result ends
            // the call with message 142.
            if (dataexp::namedRows(pool, state, index, rows) != 0) {
                message(pool, state, 142);
                return 0;
            }
            rowRows(pool, state, g, rows, *kind == 6);
            break;
        }
        case 14:
        case 15: {
            std::vector<std::int32_t> rows;
            for (std::int32_t r = 1; r <= state->LASTROW; ++r) rows.push_back(r);
            rowRows(pool, state, g, rows, *kind == 15);
            break;
        }
        default: message(pool, state, 142); return 0;
        }
        const std::size_t cells = static_cast<std::size_t>(g.rows) * static_cast<std::size_t>(g.ncol);
        // The chain stops at the first block that cannot be made, leaving later handles at 0. For
        // kinds from 3 up, the number block is reserved at one element per cell, more than is
        // filled: a single scalar in short form has 2 cells but 1 number, and nnum reports 1.
        const bool built =
            toBlock(pool, state, BT_INT, cellKinds, g.kinds.data(), g.kinds.size(), cells) &&
            toBlock(pool, state, BT_INT, cellPos, g.positions.data(), g.positions.size(), cells) &&
            toBlock(pool, state, BT_CHAR, texts, g.texts.data(), g.texts.size(), 0) &&
            toBlock(pool, state, BT_DOUBLE, numbers, g.numbers.data(), g.numbers.size(),
                    *kind >= 3 ? cells : 0) &&
            toBlock(pool, state, BT_CHAR, headings, g.headings.data(), g.headings.size(),
                    static_cast<std::size_t>(g.headingRoom)) &&
            toBlock(pool, state, BT_INT, headingPos, g.headingPos.data(), g.headingPos.size(), 0);
        if (!built) {
            releaseAll();
            message(pool, state, 0);
            return 0;
        }
        *nrow = g.rows;
        *ncol = g.ncol;
        *ntext = static_cast<std::int32_t>(g.texts.size());
        *nnum = static_cast<std::int32_t>(g.numbers.size());
        return -1;
    } catch (...) {
        // Reached when the heap containers run out of memory, for example; the exception must not
        // leave a function with C linkage, so it ends like a full pool, with message 0 and a
        // return of 0.
        releaseAll();
        *nrow = *ncol = *ntext = *nnum = 0;
        message(pool, state, 0);
        return 0;
    }
}
