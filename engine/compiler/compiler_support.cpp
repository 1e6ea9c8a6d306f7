/*
 * Grows and fills the compiler's tables, which live in pool blocks reached through handles in
 * KSMTYPE, and answers small questions about numbers, tokens and pending codes. A list has a
 * handle, a used count and a capacity; room is made before words are written, and the capacity is
 * stored only once the resize has succeeded. Output requests take two steps: words are appended to
 * OUTREQWORDS, then closeRequest records where they end. Handles and table positions count from 1,
 * while the pointers from ints index from 0.
 */
#include "engine/compiler/compiler_support.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/compiler/instruction_code.h"
#include "engine/compiler/token_table.h"
#include "engine/core/model_scanner.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"

namespace {

constexpr std::int32_t MODE_WRITE = 'W';
constexpr std::int32_t INDEXLIST_MIN = 128;
constexpr std::int32_t FILEWORDS_STEP = 256;

// Handle 0 stands for no block, so a table that was not made yet fails here and the callers then
// create it.
bool blockExists(const KSMTYPE* state, std::int32_t h) {
    return h > 0 && h <= KSM_MAXHANDLES && state->BLKSIZE[h] > 0;
}

// Reads entry i, counted from 1; a missing block or an index outside it gives nullopt, so callers
// choose their own default.
std::optional<std::int32_t> wordAt(std::int32_t* pool, const KSMTYPE* state, std::int32_t h,
                                   std::int64_t i) {
    if (!blockExists(state, h) || i < 1 || i > state->BLKSIZE[h]) return std::nullopt;
    return blockPtr<std::int32_t>(pool, state, h)[i - 1];
}

// Resizes (or creates) an int32 block to n entries; 0 or the SETBLK status.
std::int32_t resize(std::int32_t* pool, KSMTYPE* state, std::int32_t& h, std::int64_t n) {
    if (n > 2147483640) return BLK_NOMEMORY;
    std::int32_t type = BT_INT;
    auto count = static_cast<std::int32_t>(std::max<std::int64_t>(n, 1));
    const std::int32_t wanted = count;
    std::int32_t status = 0;
    SETBLK(&type, &count, pool, state, &h, &status);
    // SETBLK hands back the size it reached in count. A cut block that still holds the wanted
    // entries passes; a smaller one is reported as no memory.
    if (status == BLK_CUT && count >= wanted) status = 0;
    return status == BLK_CUT ? BLK_NOMEMORY : status;
}

std::int32_t* ints(std::int32_t* pool, KSMTYPE* state, std::int32_t h) {
    return blockPtr<std::int32_t>(pool, state, h);
}

// Ends the request whose words were appended last.
enum class Closer { Request, File };

// Request k covers the words after the end of request k - 1 up to its own end: requests of 3 and 5
// words store the ends 3 and 8. Whatever was appended since the last close therefore belongs to
// the request closed now.
std::int32_t closeRequest(std::int32_t* pool, KSMTYPE* state, Closer by) {
    const std::int32_t count = state->OUTREQCOUNT + 1;
    if (count > state->OUTREQENDCAP || !blockExists(state, state->OUTREQENDS)) {
        // The closer only selects how much room is added. From an empty table, Request makes 9
        // entries and File makes 16.
        const std::int32_t cap =
            std::max(count, by == Closer::Request ? count + 8 : state->OUTREQENDCAP + 16);
        if (const std::int32_t s = resize(pool, state, state->OUTREQENDS, cap); s != 0) return s;
        state->OUTREQENDCAP = cap;
    }
    // Counted only after the resize succeeded, so a failed close leaves the number of requests as
    // it was.
    state->OUTREQCOUNT = count;
    ints(pool, state, state->OUTREQENDS)[count - 1] = state->OUTREQUSED;
    return 0;
}

std::int32_t appendRequestWord(std::int32_t* pool, KSMTYPE* state, std::int32_t word) {
    if (state->OUTREQUSED + 1 > state->OUTREQCAP || !blockExists(state, state->OUTREQWORDS)) {
        const std::int32_t cap = state->OUTREQCAP + FILEWORDS_STEP;
        if (resize(pool, state, state->OUTREQWORDS, cap) != 0) return 1;
        state->OUTREQCAP = cap;
    }
    ints(pool, state, state->OUTREQWORDS)[state->OUTREQUSED] = word;
    state->OUTREQUSED += 1;
    return 0;
}

// The NUL-terminated texts of a character block, one after another.
class TextItems {
public:
    TextItems(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
        // BLKSIZE counts four-byte words, hence the factor 4 for characters.
        if (blockExists(state, h))
            chars_ = std::string_view(blockPtr<char>(pool, state, h),
                                      static_cast<std::size_t>(state->BLKSIZE[h]) * 4);
    }
    // The next text with its NUL (a text the block ends in gets one all the same).
    std::string_view next(bool& terminated) {
        const std::size_t end = chars_.find('\0', at_);
        terminated = end != std::string_view::npos;
        const std::size_t stop = terminated ? end : chars_.size();
        // After an unterminated text at_ lies one past the end, where substr would throw. Both min
        // calls clamp it, so further calls return empty texts.
        std::string_view text = chars_.substr(std::min(at_, chars_.size()), stop - std::min(at_, stop));
        at_ = stop + 1;
        return text;
    }

private:
    std::string_view chars_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" {

void PUTINLINESTR(std::int32_t* pool, KSMTYPE* state, const char* text, std::int32_t* n) {
    const std::int32_t len = std::max(*n, 0);
    icode::emitTextOperand(pool, state, std::string_view(text, static_cast<std::size_t>(len)));
}

void COPYCHARS(std::int32_t* n, const char* source, char* destination) {
    // Copies upwards one character at a time, so an overlapping destination below the source is
    // still copied correctly.
    for (std::int32_t i = 0; i < *n; ++i) destination[i] = source[i];
}

void COPYBYTES(std::int32_t* n, const void* source, void* destination) {
    const auto* from = static_cast<const unsigned char*>(source);
    auto* to = static_cast<unsigned char*>(destination);
    for (std::int32_t i = 0; i < *n; ++i) to[i] = from[i];
}

std::int32_t MATCHTOKEN(KSMTYPE* state, std::int32_t* k, std::int32_t* position) {
    const std::string_view token = tokenText(*k);
    std::int32_t pos = *position;
    // The statement buffer holds no comments any more: the reader made them blanks.
    const char noComment = ' ';
    // Only the text side is upper-cased, so a token matches only if its own text holds no
    // lower-case letters. GETKX2 moves the local pos, not the caller's position.
    for (char expected : token) {
        char c = ' ';
        std::int32_t spare = 0;
        GETKX2(state, &noComment, state->SYMBUFF, &pos, &state->BUFFEND, &spare, &c);
        if (std::toupper(static_cast<unsigned char>(c)) != static_cast<unsigned char>(expected))
            return 0;
    }
    return -1;
}

void ADDINDEXSETS(std::int32_t* pool, KSMTYPE* state, std::int32_t* count,
                  const std::int32_t* sets, std::int32_t* dimension, std::int32_t* status) {
    *status = 0;
    // Entries of 0 or below are skipped and add nothing to the dimension. On a failed resize the
    // sets handled before it stay in the list and stay counted.
    for (std::int32_t i = 0; i < *count; ++i) {
        const std::int32_t q = sets[i];
        if (q <= 0) continue;
        // The parents of q lie in SETPARENTS from its start up to, not including, the start of set
        // q + 1. With starts 5 and 7 they are entries 5 and 6. The last possible set has no
        // following start and so counts as having no parents.
        const std::int32_t start = wordAt(pool, state, state->SETPARENTSTART, q).value_or(0);
        const std::int32_t next =
            q + 1 <= state->SETCAP ? wordAt(pool, state, state->SETPARENTSTART, q + 1).value_or(start)
                                   : start;
        const std::int32_t parents = std::max(0, next - start);
        const std::int32_t needed = std::max(parents, 1);
        if (state->INDEXSETUSED + needed > state->INDEXSETCAP ||
            !blockExists(state, state->INDEXSETLIST)) {
            // Doubling keeps resizes rare: 126 used and 3 needed gives 258. The sum is 64-bit so
            // that resize can refuse an oversized request before the cast below.
            const std::int64_t cap =
                std::max<std::int64_t>(2 * (std::int64_t{state->INDEXSETUSED} + needed), INDEXLIST_MIN);
            if (resize(pool, state, state->INDEXSETLIST, cap) != 0) {
                *status = 1;
                return;
            }
            state->INDEXSETCAP = static_cast<std::int32_t>(cap);
        }
        std::int32_t* list = ints(pool, state, state->INDEXSETLIST);
        if (parents == 0) {
            list[state->INDEXSETUSED++] = q;
        } else {
            for (std::int32_t j = start; j < next; ++j)
                list[state->INDEXSETUSED++] = wordAt(pool, state, state->SETPARENTS, j).value_or(0);
        }
        *dimension += needed;
    }
}

void ADDOUTREQ(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* n,
               std::int32_t* status) {
    const std::int32_t count = std::max(*n, 0);
    // A count of 0 needs no source block and closes the request without adding words.
    if (count > 0 && (!blockExists(state, *h) || state->BLKSIZE[*h] < count)) {
        *status = BLK_BADHANDLE;
        return;
    }
    if (std::int64_t{state->OUTREQUSED} + count > state->OUTREQCAP ||
        !blockExists(state, state->OUTREQWORDS)) {
        const std::int64_t cap = std::int64_t{state->OUTREQUSED} + count + 64;
        if ((*status = resize(pool, state, state->OUTREQWORDS, cap)) != 0) return;
        state->OUTREQCAP = static_cast<std::int32_t>(cap);
    }
    const std::int32_t* from = ints(pool, state, *h);
    std::copy(from, from + count, ints(pool, state, state->OUTREQWORDS) + state->OUTREQUSED);
    state->OUTREQUSED += count;
    *status = closeRequest(pool, state, Closer::Request);
}

void ADDOUTFILE(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* nargs,
                std::int32_t* status) {
    if (*nargs > 2) {
        *status = 2;
        return;
    }
    // Remembered so that each later failure can take back the words of this call.
    const std::int32_t before = state->OUTREQUSED;
    auto fail = [&](std::int32_t code) {
        // Half a destination would become the head of the next request.
        state->OUTREQUSED = before;
        *status = code;
    };
    // Stores one character per word and a closing 0, so the name "ab" becomes 97, 98, 0. The
    // unsigned cast keeps characters above 127 positive.
    auto appendText = [&](std::string_view text, std::int32_t& words) {
        for (char c : text) {
            if (appendRequestWord(pool, state, static_cast<unsigned char>(c)) != 0) return false;
            ++words;
        }
        ++words;
        return appendRequestWord(pool, state, 0) == 0;
    };
    TextItems items(pool, state, *h);
    bool terminated = false;
    std::int32_t words = 0;
    // Without arguments the file name is an empty text, and the mode is W unless two arguments are
    // given.
    if (*nargs <= 0) {
        if (!appendText({}, words)) return fail(1);
    } else if (!appendText(items.next(terminated), words)) {
        return fail(1);
    }
    if (*nargs == 2) {
        std::int32_t modeWords = 0;
        const std::string_view mode = items.next(terminated);
        if (mode.size() != 1) return fail(2);
        if (!appendText(mode, modeWords)) return fail(1);
    } else if (appendRequestWord(pool, state, MODE_WRITE) != 0) {
        return fail(1);
    }
    if (closeRequest(pool, state, Closer::File) != 0) return fail(1);
    *status = 0;
}

std::int32_t GETWHOLENUM(const double* x, std::int32_t* k) {
    // Tested before the cast, since converting NaN or a value outside the int32 range is
    // undefined.
    if (std::isnan(*x) || std::fabs(*x) > 2147483640.0) return 0;
    *k = static_cast<std::int32_t>(std::trunc(*x));
    // Truncation goes toward zero, so 3.000000001 passes with 3, while 2.999999999 is compared
    // with 2 and fails. *k has been overwritten in both cases.
    return std::fabs(*k - *x) <= 1e-8 ? -1 : 0;
}

void PACKNAMES(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* n,
               std::int32_t* status) {
    const std::int32_t count = std::max(*n, 0);
    std::int32_t type = BT_CHAR;
    // Counted in characters, with room for at least one name so that the block is not empty even
    // for a count of 0.
    std::int32_t size = std::max(NAMEWIDTH * count, NAMEWIDTH);
    std::int32_t fresh = 0;
    *status = 0;
    SETBLK(&type, &size, pool, state, &fresh, status);
    if (*status != 0 || size < NAMEWIDTH * count) {
        RLSBLK(state, &fresh);
        *status = 1;
        return;
    }
    std::int32_t kept = 0;
    std::int32_t width = NAMEWIDTH;
    for (std::int32_t i = 1; i <= count; ++i) {
        char name[NAMEWIDTH];
        std::int32_t len = 0;
        GETTBLNAME(blockPtr<char>(pool, state, *h), &i, &width, name, &len);
        // Later names move down over a blank one: with slot 2 of 3 blank, the third name lands in
        // slot 2 and *n becomes 2. Name numbers held elsewhere no longer fit after that.
        if (len <= 0) continue;
        ++kept;
        PUTTBLNAME(pool, blockPtr<char>(pool, state, fresh), &kept, name, &len);
    }
    // The old block goes only after its last name has been copied, which keeps *h and *n valid on
    // the failure path above.
    RLSBLK(state, h);
    *h = fresh;
    *n = kept;
}

void MARKSUBMSET(std::int32_t* pool, KSMTYPE* state, std::int32_t* insub, std::int32_t* s,
                 std::int32_t* status) {
    // Slot 1 belongs to the statements outside submodels and submodel k uses slot k + 1, so with
    // two submodels the newest one has slot 3.
    const std::int32_t e = *insub <= 0 ? 1 : symbolCount(*state, SYMKIND_SUBMODEL) + 1;
    const std::int32_t sets = state->NUMSETS;
    if (*s < 1 || *s > sets) return;
    if (e > state->SUBMSETCAP || !blockExists(state, state->SUBMSETFLAGS)) {
        const std::int32_t cap = std::max(e, 2 * state->SUBMSETCAP);
        const std::int32_t old = blockExists(state, state->SUBMSETFLAGS) ? state->SUBMSETCAP : 0;
        if (resize(pool, state, state->SUBMSETFLAGS, cap) != 0 ||
            resize(pool, state, state->SUBMSETCOUNT, cap) != 0) {
            *status = 1;
            return;
        }
        // New slots must be 0, because a slot's value is read as the handle of its flag block.
        // SUBMSETCAP is set last, so after a failed resize the next call clears the tail again.
        std::fill(ints(pool, state, state->SUBMSETFLAGS) + old, ints(pool, state, state->SUBMSETFLAGS) + cap, 0);
        std::fill(ints(pool, state, state->SUBMSETCOUNT) + old, ints(pool, state, state->SUBMSETCOUNT) + cap, 0);
        state->SUBMSETCAP = cap;
    }
    std::int32_t flags = ints(pool, state, state->SUBMSETFLAGS)[e - 1];
    std::int32_t size = ints(pool, state, state->SUBMSETCOUNT)[e - 1];
    if (!blockExists(state, flags)) {
        flags = 0;
        if (resize(pool, state, flags, sets) != 0) {
            *status = 1;
            return;
        }
        std::fill(ints(pool, state, flags), ints(pool, state, flags) + sets, 0);
        size = sets;
        *status = 0;
    } else if (size < sets && (e == 1 || *s > size)) {
        // A set declared after the block was made: grow it to cover the set before marking.
        if (resize(pool, state, flags, sets) != 0) {
            *status = 1;
            return;
        }
        std::fill(ints(pool, state, flags) + size, ints(pool, state, flags) + sets, 0);
        size = sets;
        *status = 0;
    }
    // Written back because resize may have put a new handle in the local copy.
    ints(pool, state, state->SUBMSETFLAGS)[e - 1] = flags;
    ints(pool, state, state->SUBMSETCOUNT)[e - 1] = size;
    ints(pool, state, flags)[*s - 1] = 1;
}

std::int32_t SCANFORCODES(KSMTYPE* state, std::int32_t* n, const std::int32_t* values,
                          const std::int32_t* kinds, std::int32_t* c1, std::int32_t* lo,
                          std::int32_t* c3, std::int32_t* c4, std::int32_t* c5, std::int32_t* c6,
                          std::int32_t* c7, std::int32_t* c8, std::int32_t* c9) {
    // At a COMPDEPTH above 0 the answer is true without looking at the entries.
    if (state->COMPDEPTH > 0) return -1;
    // Walks from the newest entry down. Each step must cover the whole item, or a value belonging
    // to it would be compared as if it were a code.
    for (std::int32_t h = *n; h > 0;) {
        const std::int32_t value = values[h - 1];
        const std::int32_t kind = kinds[h - 1];
        if (kind == 0) {
            if (value == *c1 || value == *c5 || value == *c6 || value == *c7 || value == *c8 ||
                value == *c9 || (value >= *lo && value <= *lo + 3))
                return -1;
            // An item is found by its last entry: c3 takes three entries, other codes below c4
            // take one, the rest two. With c3 at entry 5 the walk goes on at entry 2.
            h -= value == *c3 ? 3 : (value < *c4 ? 1 : 2);
        } else {
            h -= (kind >= 1 && kind <= 3) ? 2 : 1;
        }
    }
    return 0;
}
}
