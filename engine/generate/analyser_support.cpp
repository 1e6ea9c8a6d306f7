/*
 * Marks variables for the analyser and offers small text and operand helpers. Both marking
 * routines take a zeroed byte block from freshMarks() and set bytes through mark(), which drops
 * variable numbers out of range, so a failed pool read (0) does no harm. MARKPOSD first has to
 * turn attributes into variable numbers through the set tables, while MARKALLDIFF reads variable
 * numbers straight from its list. The remaining routines share no state with these two.
 */
#include "engine/generate/analyser_support.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/symtab.h"
#include "engine/core/symbol_tables.h"
#include "engine/eval/expression_evaluator.h"
#include "engine/messages/message_format.h"

namespace {

std::int32_t word(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int64_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || i > state->BLKSIZE[h]) return 0;
    return blockPtr<std::int32_t>(pool, state, h)[i - 1];
}

// The larger count, so that a mark block covers a number valid under either. freshMarks() sizes by
// it and mark() checks against it, so the counts must not grow between the two.
std::int32_t variableCount(const KSMTYPE* state) {
    return std::max(state->VARCOUNT, state->NUMSCALARS + state->NUMVECVARS);
}

// A zeroed one-byte mark per variable in block h; false when the pool refuses it.
bool freshMarks(std::int32_t* pool, KSMTYPE* state, std::int32_t& h) {
    std::int32_t type = BT_CHAR, n = std::max(1, variableCount(state)), status = 0;
    // SETBLK takes n by address and may change it; the request is kept to tell whether the block
    // came out too small.
    const std::int32_t want = n;
    SETBLK(&type, &n, pool, state, &h, &status);
    if (status != 0 || n < want) return false;
    std::fill_n(blockPtr<unsigned char>(pool, state, h), want, 0);
    return true;
}

// Checks v but not h: the block must come from a freshMarks() call that succeeded.
void mark(std::int32_t* pool, KSMTYPE* state, std::int32_t h, std::int32_t v) {
    if (v >= 1 && v <= variableCount(state)) blockPtr<unsigned char>(pool, state, h)[v - 1] = 1;
}

// The set an attribute is defined on: the one whose attribute range holds it.
std::int32_t definingSet(std::int32_t* pool, const KSMTYPE* state, std::int32_t a) {
    for (std::int32_t q = 1; q <= state->NUMSETS; ++q) {
        const std::int32_t first = word(pool, state, state->SETATTRSTART, q);
        // Ranges are half open: with starts 1, 4 and 6, attribute 4 belongs to set 2. A set in the
        // last slot has no next start, so its range runs to the end of the attribute table.
        const std::int32_t next = q + 1 <= state->SETCAP && state->SETATTRSTART >= 1
                                      ? word(pool, state, state->SETATTRSTART, q + 1)
                                      : state->SYMTABS[SYMKIND_ATTR].COUNT + 1;
        if (a >= first && a < next) return q;
    }
    return 0;
}

void traceMark(std::int32_t* pool, KSMTYPE* state, std::int32_t v) {
    std::string line = " MARKING VARIABLE AS POSD: " + std::to_string(v) + " " +
                       msgfmt::variableName(pool, state, v, 196);
    line.resize(std::min<std::size_t>(line.size(), 802));
    PUTLINE(state, &state->CUROUTPUT, line.c_str(), static_cast<std::int32_t>(line.size()));
    PRINTB();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

extern "C" {

void MARKPOSD(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    *status = 0;
    // With nothing listed, POSDMARK keeps whatever it held and the status is still 0.
    if (state->POSDCOUNT <= 0) return;
    if (!freshMarks(pool, state, state->POSDMARK)) {
        *status = 1;
        return;
    }
    for (std::int32_t i = 1; i <= state->POSDCOUNT; ++i) {
        const std::int32_t a = word(pool, state, state->POSDLIST, i);
        const std::int32_t q = definingSet(pool, state, a);
        // An attribute outside the sets' ranges is passed over without an error.
        if (q < 1) continue;
        const std::int32_t start1 = word(pool, state, state->SETATTRSTART, q);
        const std::int32_t start2 = word(pool, state, state->SETVARBASE, q);
        const std::int32_t next = q + 1 <= state->SETCAP && state->SETATTRSTART >= 1
                                      ? word(pool, state, state->SETATTRSTART, q + 1)
                                      : state->SYMTABS[SYMKIND_ATTR].COUNT + 1;
        const std::int32_t n = word(pool, state, state->SETCOUNT, q);
        for (std::int32_t m = 1; m <= n; ++m) {
            // A set's variables lie member by member, one per attribute. With start1 = 4, next =
            // 7, start2 = 20 and a = 5, member 2 gives 5 + 20 - 4 + 1 * 3 = 24.
            const std::int32_t v = a + start2 - start1 + (m - 1) * (next - start1);
            mark(pool, state, state->POSDMARK, v);
            if (state->TRACELEVEL > 0) traceMark(pool, state, v);
        }
    }
}

void MARKALLDIFF(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    *status = 0;
    // The group count decides whether marks are made at all; the loop below runs over the listed
    // members of the groups together.
    if (state->ALLDIFFGROUPS <= 0) return;
    if (!freshMarks(pool, state, state->ALLDIFFMARK)) {
        *status = 1;
        return;
    }
    for (std::int32_t i = 1; i <= state->ALLDIFFCOUNT; ++i)
        mark(pool, state, state->ALLDIFFMARK, word(pool, state, state->ALLDIFFLIST, i));
}

// Scans down from hi: in "ab cd ef" with lo = 1 and hi = 7 it gives 6, and with lo = 7 it gives 8.
// An unusable block also gives hi + 1.
std::int32_t LASTBLANK(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* lo,
                       std::int32_t* hi) {
    if (*h >= 1 && *h <= KSM_MAXHANDLES && state->BLKSIZE[*h] > 0) {
        const char* s = blockPtr<const char>(pool, state, *h);
        // The size is in words of four characters; positions past it are skipped unread.
        const std::int64_t room = state->BLKSIZE[*h] * 4;
        for (std::int32_t i = *hi; i >= *lo && i >= 1; --i)
            if (i <= room && s[i - 1] == ' ') return i;
    }
    return *hi + 1;
}

// Copies exactly n characters, adding no terminator; a negative n copies nothing.
void COPYNCHARS(const char* src, std::int32_t* n, char* dst) {
    std::copy_n(src, std::max(0, *n), dst);
}

std::int32_t CHKFMTSPEC(char* text, std::int32_t* numeric) {
    std::size_t i = 0;
    if (text[i++] != '%') return 0;
    if (text[i] == ' ' || text[i] == '#' || text[i] == '+' || text[i] == '-') ++i;
    // Width and precision take at most two digits each: "%-12.4f" passes for a number, while
    // "%123f" stops at its third digit.
    for (int d = 0; d < 2 && isDigit(text[i]); ++d) ++i;
    if (isDigit(text[i])) return 0;
    if (text[i] == '.') {
        ++i;
        for (int d = 0; d < 2 && isDigit(text[i]); ++d) ++i;
        if (isDigit(text[i])) return 0;
    }
    // A reference into the caller's text, so F or S is lowered there even when the format is then
    // refused.
    char& conv = text[i];
    if (conv == 'F') conv = 'f';
    if (conv == 'S') conv = 's';
    // The lowest bit of numeric decides, so both 1 and -1 mean a number.
    const bool ok = (*numeric & 1) ? (conv == 'e' || conv == 'E' || conv == 'f' || conv == 'g' ||
                                      conv == 'G')
                                   : conv == 's';
    // Text after the conversion is refused, so a format cannot ask for a second value.
    if (!ok || text[i + 1] != '\0') return 0;
    return -1;
}

void COMBINEKINDS(std::int32_t* pool, KSMTYPE* state, std::int32_t* kinds, std::int32_t* idx,
                  std::int32_t* n) {
    // Without a pool, a state or a valid handle the count passed on is 0. A variable reference
    // with idx of 1 or more then exceeds it and becomes unknown before the null status pointer is
    // read.
    const std::int32_t h = state != nullptr ? state->VARSTATUS : 0;
    const bool held = pool != nullptr && h >= 1 && h <= KSM_MAXHANDLES;
    combineKindsOver(kinds, idx, *n, held ? blockPtr<std::int32_t>(pool, state, h) : nullptr,
                     held ? state->BLKSIZE[h] : 0, VK_NUMBER, VK_VARREF, VK_UNKNOWN);
}
}
