/*
 * Keeps two lists of named objects, each with a kind and a level, that describe a model as a tree:
 * the outline and the object view. Both are stored in the session as parallel pool blocks for
 * kinds, levels and name ends, plus one block in which the names follow each other without
 * separators. List gives the same functions access to either. Objects are added at the end, so a
 * name can be extended just while its object is the last. Readers ask for the count and then fetch
 * by index from 1, and BUILDOBJVIEW replaces the object view as a whole from the symbol tables.
 */
#include "engine/compiler/model_outline.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"

namespace {

// Longest name handed to a reader. With the closing null, a caller's name buffer needs 256 bytes.
constexpr std::int32_t kNameOut = 255;
// Leaves room for the closing parenthesis: 253 + 1 = 254 characters still fit within kNameOut.
constexpr std::size_t kSetTextMost = 253;

// Object-view kinds.
constexpr std::int32_t OV_MODEL = 0, OV_SETS = 1, OV_SET = 6, OV_ATTR = 7, OV_ROWS = 17,
                       OV_ROW = 12, OV_UNNAMED = 13, OV_SCALARS = 16, OV_SCALAR = 10;

// The handle is checked against its range before it is used as an index into BLKSIZE.
bool blockExists(const KSMTYPE* state, std::int32_t h) {
    return h > 0 && h <= KSM_MAXHANDLES && state->BLKSIZE[h] > 0;
}

// Reads word i, counted from 1, of block h. A missing block or an index outside it gives no value,
// and each caller chooses its own default.
std::optional<std::int32_t> wordAt(std::int32_t* pool, const KSMTYPE* state, std::int32_t h,
                                   std::int64_t i) {
    if (!blockExists(state, h) || i < 1 || i > state->BLKSIZE[h]) return std::nullopt;
    return blockPtr<std::int32_t>(pool, state, h)[i - 1];
}

std::int32_t setBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int32_t& h,
                      std::int64_t n) {
    // The count handed to SETBLK has 32 bits, while callers compute sizes in 64 bits; a larger
    // request fails here instead of wrapping.
    if (n > 2147483640) return 1;
    std::int32_t count = static_cast<std::int32_t>(std::max<std::int64_t>(n, 1));
    // SETBLK receives count by address and may change it, so the request is kept for the check
    // below.
    const std::int32_t wanted = count;
    std::int32_t status = 0;
    SETBLK(&type, &count, pool, state, &h, &status);
    // Status 1 still passes if the count that came back is no smaller than the request.
    return (status == 0 || (status == 1 && count >= wanted)) ? 0 : 1;
}

// The two lists share their layout; Store names the fields of either.
struct List {
    // The members refer to fields of the session. Changes made through a copy of List reach the
    // stored list, which is why functions can take it by value.
    std::int32_t& count;
    std::int32_t& cap;
    std::int32_t& kinds;
    std::int32_t& levels;
    std::int32_t* lines;  // the outline only
    std::int32_t& ends;
    std::int32_t& chars;
    std::int32_t& charCap;
};

List outline(KSMTYPE* s) {
    auto& o = s->OUTLINESTORE;
    return {o.COUNT, o.CAP, o.KINDS, o.LEVELS, &o.LINES, o.ENDS, o.CHARS, o.CHARCAP};
}

List objectView(KSMTYPE* s) {
    auto& o = s->OBJVIEWSTORE;
    return {o.COUNT, o.CAP, o.KINDS, o.LEVELS, nullptr, o.ENDS, o.CHARS, o.CHARCAP};
}

// Name i runs from the end of name i - 1 up to its own end. Index 0 gives 0, so the first name
// starts at offset 0.
std::int32_t nameEnd(std::int32_t* pool, KSMTYPE* state, const List& l, std::int32_t i) {
    if (i < 1) return 0;
    return wordAt(pool, state, l.ends, i).value_or(0);
}

std::int32_t growChars(std::int32_t* pool, KSMTYPE* state, List& l, std::int32_t used,
                       std::int32_t n) {
    // The block must exist even when n is 0, because the caller goes on to form a pointer into it.
    // The sum is taken in 64 bits so that it cannot overflow.
    if (std::int64_t{used} + n <= l.charCap && blockExists(state, l.chars)) return 0;
    // With 100 characters used and 20 more wanted, the new size is 40 + 200 + 1024 = 1264, so
    // appending long runs of names seldom resizes. Callers rely on the characters already stored
    // staying in place.
    const std::int64_t cap = 2 * std::int64_t{n} + 2 * std::int64_t{used} + 1024;
    if (setBlock(pool, state, BT_CHAR, l.chars, cap) != 0) return 1;
    l.charCap = static_cast<std::int32_t>(cap);
    return 0;
}

std::int32_t appendObject(std::int32_t* pool, KSMTYPE* state, List l, std::int32_t kind,
                          std::int32_t level, std::int32_t line, const char* text,
                          std::int32_t n) {
    n = std::max(n, 0);
    // Taken before the count goes up: the end of the last name is where the new one starts.
    const std::int32_t used = nameEnd(pool, state, l, l.count);
    l.count += 1;
    if (l.count > l.cap) {
        // Capacity goes from 0 to 64, then to 192, and so on.
        const std::int64_t cap = 2 * std::int64_t{l.cap} + 64;
        if (setBlock(pool, state, BT_INT, l.kinds, cap) != 0 ||
            setBlock(pool, state, BT_INT, l.levels, cap) != 0 ||
            setBlock(pool, state, BT_INT, l.ends, cap) != 0 ||
            (l.lines != nullptr && setBlock(pool, state, BT_INT, *l.lines, cap) != 0))
            return 1;
        // Raised once all lists have the new size, so it does not claim room that one of them
        // lacks.
        l.cap = static_cast<std::int32_t>(cap);
    }
    blockPtr<std::int32_t>(pool, state, l.kinds)[l.count - 1] = kind;
    blockPtr<std::int32_t>(pool, state, l.levels)[l.count - 1] = level;
    if (l.lines != nullptr) blockPtr<std::int32_t>(pool, state, *l.lines)[l.count - 1] = line;
    // The object exists from here on, with an empty name until its characters fit.
    blockPtr<std::int32_t>(pool, state, l.ends)[l.count - 1] = used;
    if (growChars(pool, state, l, used, n) != 0) return 1;
    std::memcpy(blockPtr<char>(pool, state, l.chars) + used, text, static_cast<std::size_t>(n));
    blockPtr<std::int32_t>(pool, state, l.ends)[l.count - 1] = used + n;
    // Remembers the kind of the latest level 1 object, whichever list it was added to.
    if (level == 1) state->OUTLINESTORE.SECTION = kind;
    return 0;
}

void copyName(std::int32_t* pool, KSMTYPE* state, const List& l, std::int32_t i, char* name) {
    const std::int32_t from = nameEnd(pool, state, l, i - 1);
    const std::int32_t to = nameEnd(pool, state, l, i);
    // A negative span becomes an empty name, and a longer one is cut to what the reader's buffer
    // holds.
    const std::int32_t n = std::clamp(to - from, 0, kNameOut);
    if (n > 0) std::memcpy(name, blockPtr<char>(pool, state, l.chars) + from, static_cast<std::size_t>(n));
    name[n] = '\0';
}

void trim(std::int32_t* pool, KSMTYPE* state, List l) {
    // Capacity is cut to what is in use, so the next object added finds the lists full and makes
    // them grow again.
    l.charCap = nameEnd(pool, state, l, l.count);
    l.cap = std::max(l.count, 0);
    // A size of 0 would release a block the readers still name; keep one element.
    if (blockExists(state, l.chars)) setBlock(pool, state, BT_CHAR, l.chars, l.charCap);
    for (std::int32_t* h : {&l.kinds, &l.levels, &l.ends, l.lines})
        if (h != nullptr && blockExists(state, *h)) setBlock(pool, state, BT_INT, *h, l.cap);
}

void release(KSMTYPE* state, List l) {
    // The counters are cleared along with the blocks, so the next object added starts by
    // allocating.
    l.count = l.cap = l.charCap = 0;
    RLSBLK(state, &l.kinds);
    RLSBLK(state, &l.levels);
    RLSBLK(state, &l.ends);
    RLSBLK(state, &l.chars);
    if (l.lines != nullptr) RLSBLK(state, l.lines);
}

std::string modelTitle(std::int32_t* pool, KSMTYPE* state) {
    if (state->TITLELEN < 1 || !blockExists(state, state->TITLEBLK)) return {};
    // BLKSIZE counts words of four characters. A stored length beyond the block is cut to it: 12
    // characters claimed in a block of 2 words give 8.
    const auto n = std::min<std::int64_t>(state->TITLELEN, state->BLKSIZE[state->TITLEBLK] * 4);
    std::string t(blockPtr<char>(pool, state, state->TITLEBLK), static_cast<std::size_t>(n));
    while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
    return t;
}

std::int32_t addView(std::int32_t* pool, KSMTYPE* state, std::int32_t kind, std::int32_t level,
                     std::string_view text) {
    return appendObject(pool, state, objectView(state), kind, level, 0, text.data(),
                        static_cast<std::int32_t>(text.size()));
}

// Builds the name followed by the parent sets, as in LINKS( A, B) for a set LINKS with parents A
// and B. A set without parents is just its name.
std::string setText(std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    std::string text = msgfmt::symbolName(pool, state, SYMKIND_SET, q);
    const std::int32_t start = wordAt(pool, state, state->SETPARENTSTART, q).value_or(0);
    // The parents of q end where those of q + 1 start. If there is no such entry, next equals
    // start and the set is shown without parents.
    const std::int32_t next =
        q + 1 <= state->SETCAP ? wordAt(pool, state, state->SETPARENTSTART, q + 1).value_or(start) : start;
    if (next <= start) return text;
    text += "( ";
    for (std::int32_t j = start; j < next; ++j) {
        const std::int32_t parent = wordAt(pool, state, state->SETPARENTS, j).value_or(0);
        const std::string name = msgfmt::symbolName(pool, state, SYMKIND_SET, parent);
        const std::string piece = (j > start ? ", " : "") + name;
        // The list stops before a parent that would not fit whole, and the missing closing
        // parenthesis shows that it was cut.
        if (text.size() + piece.size() > kSetTextMost) return text;
        text += piece;
    }
    return text + ")";
}

}  // namespace

std::int32_t addOutlineObject(std::int32_t* pool, KSMTYPE* state, std::int32_t kind,
                              std::int32_t level, std::int32_t line, const char* text,
                              std::int32_t n) {
    return appendObject(pool, state, outline(state), kind, level, line, text, n);
}

// Sets the counts back but keeps blocks and capacities for the next model, unlike DELETEOUTLINE,
// which releases them. With a count of 0, names start again at offset 0.
void resetModelBrowser(KSMTYPE* state) {
    state->OBJVIEWSTORE.COUNT = 0;
    state->OUTLINESTORE.COUNT = 0;
    state->OUTLINESTORE.SECTION = -1;
}

extern "C" {

std::int32_t GETOUTLOBJCOUNT(std::int32_t*, KSMTYPE* state) {
    return std::max(state->OUTLINESTORE.COUNT, 0);
}

// Index *i counts from 1. An index outside the list gives -1 for the numbers and an empty name.
void GETOUTLOBJ(std::int32_t* pool, KSMTYPE* state, std::int32_t* i, std::int32_t* kind,
                std::int32_t* level, std::int32_t* line, char* name) {
    const List l = outline(state);
    *kind = *level = *line = -1;
    name[0] = '\0';
    if (*i < 1 || *i > l.count) return;
    *kind = blockPtr<std::int32_t>(pool, state, l.kinds)[*i - 1];
    *level = blockPtr<std::int32_t>(pool, state, l.levels)[*i - 1];
    *line = blockPtr<std::int32_t>(pool, state, *l.lines)[*i - 1];
    copyName(pool, state, l, *i, name);
}

std::int32_t GETOBJVWCOUNT(std::int32_t*, KSMTYPE* state) {
    return std::max(state->OBJVIEWSTORE.COUNT, 0);
}

// Follows the same rules as GETOUTLOBJ, but has no line to return because the object view stores
// none.
void GETOBJVWOBJ(std::int32_t* pool, KSMTYPE* state, std::int32_t* i, std::int32_t* kind,
                 std::int32_t* level, char* name) {
    const List l = objectView(state);
    *kind = *level = -1;
    name[0] = '\0';
    if (*i < 1 || *i > l.count) return;
    *kind = blockPtr<std::int32_t>(pool, state, l.kinds)[*i - 1];
    *level = blockPtr<std::int32_t>(pool, state, l.levels)[*i - 1];
    copyName(pool, state, l, *i, name);
}

void DELETEOUTLINE(std::int32_t*, KSMTYPE* state) {
    state->OUTLINESTORE.SECTION = -1;
    release(state, outline(state));
}

// Adds no object: it lengthens the name of the last one in the outline. If that name ends at 10,
// three more characters move its end to 13. Status is 0 when done, 1 when the characters cannot be
// stored and 2 when the outline is empty.
void ADDOBJTOOUTLINE(std::int32_t* pool, KSMTYPE* state, const char* text, std::int32_t* n,
                     std::int32_t* status) {
    List l = outline(state);
    if (l.count < 1) {
        // Only the compiler calls this, after it added the object: report it, go on.
        std::int32_t internal = 9999;
        ERRMSH(pool, state, &internal);
        *status = 2;
        return;
    }
    const std::int32_t add = std::max(*n, 0);
    const std::int32_t used = nameEnd(pool, state, l, l.count);
    // The end has not been moved yet, so on failure the name keeps its old length.
    if (growChars(pool, state, l, used, add) != 0) {
        *status = 1;
        return;
    }
    std::memcpy(blockPtr<char>(pool, state, l.chars) + used, text, static_cast<std::size_t>(add));
    blockPtr<std::int32_t>(pool, state, l.ends)[l.count - 1] = used + add;
    *status = 0;
}

void TRIMOUTLINE(std::int32_t* pool, KSMTYPE* state) { trim(pool, state, outline(state)); }

void ADDOBJVIEWOBJ(std::int32_t* pool, KSMTYPE* state, std::int32_t* kind, std::int32_t* level,
                   const char* text, std::int32_t* n, std::int32_t* status) {
    *status = appendObject(pool, state, objectView(state), *kind, *level, 0, text, *n);
}

void BUILDOBJVIEW(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    // New objects are appended, so the old view has to go first. The status is then set to 1, and
    // any early return below reports a failure.
    RLSOBJVIEW(pool, state);
    *status = 1;
    const std::string title = modelTitle(pool, state);
    if (addView(pool, state, OV_MODEL, 0, title.empty() ? "MODEL:" : "MODEL " + title + ":") != 0)
        return;
    if (state->NUMSETS >= 1) {
        if (addView(pool, state, OV_SETS, 1, "SETS:") != 0) return;
        const std::int32_t attrs = state->SYMTABS[SYMKIND_ATTR].COUNT;
        for (std::int32_t q = 1; q <= state->NUMSETS; ++q) {
            if (addView(pool, state, OV_SET, 2, setText(pool, state, q)) != 0) return;
            const std::int32_t first = wordAt(pool, state, state->SETATTRSTART, q).value_or(0);
            // The attributes of a set end where those of the next set start, or after the last
            // attribute when q is the last slot. With SETCAP 2, starts 1 and 4 and five
            // attributes, set 1 has 1 to 3 and set 2 has 4 and 5.
            const std::int32_t next = q + 1 <= state->SETCAP
                                          ? wordAt(pool, state, state->SETATTRSTART, q + 1).value_or(attrs + 1)
                                          : attrs + 1;
            // The bounds keep a within 1 to attrs, whatever the start table holds.
            for (std::int32_t a = std::max(first, 1); a < next && a <= attrs; ++a)
                if (addView(pool, state, OV_ATTR, 3, msgfmt::symbolName(pool, state, SYMKIND_ATTR, a)) != 0)
                    return;
        }
    }
    if (addView(pool, state, OV_ROWS, 1, "ROWS:") != 0) return;
    const std::int32_t named = state->SYMTABS[SYMKIND_ROW].COUNT;
    for (std::int32_t r = 1; r <= named; ++r)
        if (addView(pool, state, OV_ROW, 2, msgfmt::symbolName(pool, state, SYMKIND_ROW, r)) != 0)
            return;
    // The heading is added with the first unnamed row, so a model whose rows all have names shows
    // none.
    bool header = false;
    for (std::int32_t r = 1; r <= state->LASTGENROW; ++r) {
        const auto owner = wordAt(pool, state, state->ROWNAMEDROW, r);
        // Owner 0 marks a row without a name. A row that has no entry in the table is left out,
        // not listed as unnamed.
        if (!owner || *owner != 0) continue;
        if (!header) {
            if (addView(pool, state, OV_UNNAMED, 2, "<UNNAMED ROWS>") != 0) return;
            header = true;
        }
        // An unnamed row is shown by its number, one level below the heading.
        if (addView(pool, state, OV_ROW, 3, std::to_string(r)) != 0) return;
    }
    if (state->NUMSCALARS >= 1) {
        if (addView(pool, state, OV_SCALARS, 1, "SCALARS:") != 0) return;
        for (std::int32_t v = 1; v <= state->NUMSCALARS; ++v)
            if (addView(pool, state, OV_SCALAR, 2, msgfmt::symbolName(pool, state, SYMKIND_SCALAR, v)) != 0)
                return;
    }
    *status = 0;
}

void TRIMOBJVIEW(std::int32_t* pool, KSMTYPE* state) { trim(pool, state, objectView(state)); }

void RLSOBJVIEW(std::int32_t*, KSMTYPE* state) { release(state, objectView(state)); }
}
