/*
 * Turns the model text into a stream of single characters and splices in sections of include files
 * where the text refers to them. readModelChar runs a small state machine: pushed-back characters
 * go first, then the current include unit, then the model text, and a character from the model
 * text is tested for an include reference before it is delivered. The steps share the push-back
 * buffer, READLINE, QUOTESTATE and the file unit table in KSMTYPE, so a call resumes where the
 * last one stopped. readPlainChars is a bulk shortcut for ordinary stretches and has to leave that
 * state as the single-character path would.
 */
#include "engine/core/model_char_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/accessors.h"
#include "engine/core/file_units.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/messages/errmsh.h"

namespace {

constexpr std::int32_t kErrNameTooLong = 116;  // "The maximum number of characters in a file name is:"
constexpr std::int32_t kPathCap = 4096;
// Without the "@", which the caller has already consumed when it looks for this keyword.
constexpr std::string_view kFileKeyword = "FILE(";

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isQuote(char c) { return c == '\'' || c == '"'; }

// Fills ERRFILE with blanks to its fixed width and puts a NUL behind it; a longer name is cut to
// KSM_TEXTLEN characters.
void setErrFile(KSMTYPE* state, std::string_view name) {
    std::memset(state->ERRFILE, ' ', KSM_TEXTLEN);
    std::memcpy(state->ERRFILE, name.data(), std::min<std::size_t>(name.size(), KSM_TEXTLEN));
    state->ERRFILE[KSM_TEXTLEN] = '\0';
}

// Strips the blank or NUL padding of a stored name. The view points into the unit table, so it
// holds only as long as that entry is unchanged.
std::string_view unitName(const FileUnitTable& t, std::int32_t u) {
    std::size_t n = KSM_UNITNAMEKEPT;
    while (n > 0 && (t.UNITNAME[u][n - 1] == ' ' || t.UNITNAME[u][n - 1] == '\0')) --n;
    return {t.UNITNAME[u], n};
}

// Has to follow a pool allocation, which may move the text block; with block 0 the caller's
// address is kept as it is.
void refresh(std::int32_t* pool, const KSMTYPE* state, ModelTextRef& text) {
    if (text.block > 0 && pool != nullptr) text.chars = blockPtr<char>(pool, state, text.block);
}

// Entry k of the line-start table (1..NUMLINES+1).
std::int32_t lineStart(std::int32_t* pool, const KSMTYPE* state, std::int32_t k) {
    // There is no range check here, so callers keep k within the table. Entry NUMLINES+1 is the
    // position just behind the last line, which lets line k always be bounded by entry k+1.
    return blockPtr<std::int32_t>(pool, state, state->LINETAB)[k - 1];
}

// PUSHBUF is used from element 1. PUSHLEN is the number of characters stored and PUSHCNT the
// number still to be taken.
void pushOne(KSMTYPE* state, char c) {
    state->PUSHBUF[1] = c;
    state->PUSHLEN = 1;
    state->PUSHCNT = 1;
}

// The marker of line READLINE, then a blank, then c; the marker's first NUL is delivered
// at once.
void pushLineMark(KSMTYPE* state, char c) {
    const auto line = static_cast<std::uint32_t>(state->READLINE);
    for (int i = 0; i < 4; ++i) state->PUSHBUF[1 + i] = static_cast<char>((line >> (8 * i)) & 0xFF);
    state->PUSHBUF[5] = '\0';
    state->PUSHBUF[6] = ' ';
    state->PUSHBUF[7] = c;
    state->PUSHLEN = 7;
    state->PUSHCNT = 7;
}

// Characters that end a plain run whatever the comment character is.
constexpr auto kRunStops = [] {
    std::array<bool, 256> stops{};
    for (const unsigned char c : {'\0', '@', '\'', '"'}) stops[c] = true;
    return stops;
}();

// An unset section character falls back to "~".
char sectionChar(const KSMTYPE* state) { return state->SECTIONCH != '\0' ? state->SECTIONCH : '~'; }

enum class Outcome { Deliver, ToModel, Fail };

// Reads the current include unit; Deliver with the character, ToModel when its section
// or its file ended, Fail with a status.
Outcome readInclude(std::int32_t* pool, KSMTYPE* state, char comment, ModelTextRef& text,
                    bool& newLine, char& out, std::int32_t& status) {
    FileUnitTable& t = state->FILEUNITS;
    std::int32_t u = t.UNITCUR;
    // A local flag is enough: a character is returned only outside a comment, so no comment is
    // open between two calls, while one that crosses a line end stays inside this loop.
    std::int32_t inComment = 0;
    std::int32_t noRecord = -1;
    for (;;) {
        // A position beyond the length means the line is used up; length 0 with position 1 is the
        // state of a unit with nothing buffered.
        if (t.UNITLINEPOS[u] <= t.UNITLINELEN[u]) {
            const std::int32_t before = t.UNITLINEPOS[u];
            char x = ' ';
            INCNEXTCHR(state, &comment, state->INCLINEBUF, &t.UNITLINEPOS[u], &t.UNITLINELEN[u],
                       &noRecord, &inComment, &x);
            if (x != ' ') {
                // A character read directly moves the position by one. From position 3 with two
                // blanks before an "x", the position becomes 6, and the difference of 3 shows that
                // something was passed over.
                const bool skipped = t.UNITLINEPOS[u] - before > 1;
                if (x == sectionChar(state)) {
                    // Keep the rest of the line for the next reference to this file.
                    std::int32_t type = BT_CHAR;
                    std::int32_t n = std::max(t.UNITLINELEN[u], 1);
                    // The status starts as a failure so that a null pool takes the same error path
                    // as a failed allocation.
                    std::int32_t st = BLK_NOMEMORY;
                    if (pool != nullptr) SETBLK(&type, &n, pool, state, &t.UNITSAVEDLINE[u], &st);
                    // SETBLK may have moved the model text, and the caller goes on reading through
                    // this reference.
                    refresh(pool, state, text);
                    if (st != BLK_DONE) {
                        RLSBLK(state, &t.UNITSAVEDLINE[u]);
                        setErrFile(state, unitName(t, u));
                        status = READER_NOUNIT;
                        return Outcome::Fail;
                    }
                    // INCLINEBUF is shared by all units and the next one would overwrite it.
                    // UNITLINEPOS already stands behind the section character, so the later
                    // reference resumes there.
                    std::memcpy(blockPtr<char>(pool, state, t.UNITSAVEDLINE[u]), state->INCLINEBUF,
                                static_cast<std::size_t>(std::max(t.UNITLINELEN[u], 0)));
                    // The unit stays open but is no longer current; reading goes back to the model
                    // text.
                    t.UNITCUR = 0;
                    return Outcome::ToModel;
                }
                // Skipped blanks, comments and line ends shrink to a single blank, which keeps the
                // neighbouring tokens apart. The character itself waits in the push-back buffer
                // for the next call.
                if (newLine || skipped) {
                    pushOne(state, x);
                    out = ' ';
                } else {
                    out = x;
                }
                return Outcome::Deliver;
            }
        }

        std::FILE* f = inputStream(t.UNITFILE[u]);
        // fgets stores at most KSM_TEXTLEN characters and a NUL. A longer line arrives in pieces,
        // and each piece is handled as a line.
        char line[KSM_TEXTLEN + 1];
        if (f == nullptr || std::fgets(line, KSM_TEXTLEN + 1, f) == nullptr) {
            if (f != nullptr && std::ferror(f)) {
                setErrFile(state, unitName(t, u));
                status = READER_READERR;
                return Outcome::Fail;
            }
            CLOSEUNIT(state, &u);
            t.UNITCUR = 0;
            return Outcome::ToModel;
        }
        const std::int32_t n = static_cast<std::int32_t>(strnlen(line, KSM_TEXTLEN));
        if (n == 0) continue;
        for (std::int32_t i = 0; i < n; ++i) {
            if (line[i] == '\t') line[i] = ' ';
        }
        // The line end becomes a blank; a CR before the LF is part of it on this platform.
        for (std::int32_t i = n - 1; i >= 0 && i >= n - 2; --i) {
            // Looks at the last two characters at most: in "ab" followed by CR and LF both
            // line-end characters turn blank and the "b" is not touched.
            if (line[i] != '\n' && line[i] != '\r') break;
            line[i] = ' ';
        }
        // No terminator is copied; UNITLINELEN alone bounds the buffer.
        std::memcpy(state->INCLINEBUF, line, static_cast<std::size_t>(n));
        t.UNITLINELEN[u] = n;
        t.UNITLINEPOS[u] = 1;
        newLine = true;
    }
}

// The name of an "@FILE(" reference, read after the keyword; MODPTR ends on the ")".
// Reading stops once the name is longer than a name may be, which the caller refuses.
std::int32_t readIncludeName(KSMTYPE* state, char comment, const ModelTextRef& text,
                             std::int32_t* modptr, std::int32_t end, std::string& name) {
    std::int32_t keep = 0;
    std::int32_t keepBlanks = 1;
    char x = ' ';
    // The first read skips blanks and comments to see whether the name is quoted. It also sets
    // QUOTESTATE, so a comment character inside a quoted name belongs to the name.
    const std::int32_t beforeQuote = *modptr;
    GETKX3(state, &comment, &state->QUOTESTATE, text.chars, modptr, &end, &keep, &x);
    char quote = '\0';
    // Without a quote the character just read is already part of the name, so the position steps
    // back by one and the loop below reads it again.
    if (isQuote(x)) {
        quote = x;
    } else {
        *modptr = std::max(beforeQuote, *modptr - 1);
    }
    // The loop can collect 512 characters, one more than allowed, and that extra one is how the
    // caller recognises an over-long name.
    while (static_cast<std::int32_t>(name.size()) <= INCLUDENAMEMAX) {
        // The text ended before the closing parenthesis.
        if (*modptr >= end) {
            setErrFile(state, name);
            return READER_BADNAME;
        }
        GETKX3(state, &comment, &state->QUOTESTATE, text.chars, modptr, &end, &keepBlanks, &x);
        // In a quoted name ")" is an ordinary character; only the matching quote ends it, and the
        // next non-blank character must then be ")".
        if (quote != '\0' && x == quote) {
            GETKX3(state, &comment, &state->QUOTESTATE, text.chars, modptr, &end, &keep, &x);
            if (x != ')') {
                setErrFile(state, name);
                return READER_BADNAME;
            }
            break;
        }
        if (x == ')') break;
        name += x;
    }
    if (static_cast<std::int32_t>(name.size()) > INCLUDENAMEMAX) return READER_OK;
    // Blanks before the ")" are not part of an unquoted name, whereas blanks inside quotes are
    // kept.
    if (quote == '\0') {
        while (!name.empty() && name.back() == ' ') name.pop_back();
    }
    if (name.empty()) {
        setErrFile(state, name);
        return READER_BADNAME;
    }
    return READER_OK;
}

// Makes the unit of the file named in an "@FILE(" reference current: the open unit of
// that file, whose suspended section goes on, or a new one.
std::int32_t enterInclude(std::int32_t* pool, KSMTYPE* state, const std::string& name) {
    FileUnitTable& t = state->FILEUNITS;
    if (static_cast<std::int32_t>(name.size()) > INCLUDENAMEMAX) {
        // Refused rather than cut: a cut name would open some other file.
        setErrFile(state, name);
        state->ERRINT1 = INCLUDENAMEMAX;
        std::int32_t err = kErrNameTooLong;
        ERRMSH(pool, state, &err);
        return READER_BADNAME;
    }
    char full[kPathCap + 1];
    std::int32_t cap = kPathCap;
    // One string serves for the search, the opening and the registration of the unit; if no full
    // path can be formed, the name is used as written.
    const std::string path = CFULLPATH(full, name.c_str(), &cap) != nullptr ? full : name;

    if (const std::int32_t u = FINDUNIT(state, path.c_str()); u != 0) {
        t.UNITCUR = u;
        // Puts back the line that was suspended at a section character. Its length and position
        // were kept in the unit table, so only the text has to be restored.
        if (t.UNITSAVEDLINE[u] > 0 && pool != nullptr) {
            const auto n = static_cast<std::size_t>(
                std::clamp(t.UNITLINELEN[u], 0, static_cast<std::int32_t>(KSM_TEXTLEN)));
            std::memcpy(state->INCLINEBUF, blockPtr<char>(pool, state, t.UNITSAVEDLINE[u]), n);
            RLSBLK(state, &t.UNITSAVEDLINE[u]);
        } else {
            // With no saved line, an empty buffer makes readInclude fetch the next line of the
            // file.
            t.UNITLINELEN[u] = 0;
            t.UNITLINEPOS[u] = 1;
        }
        return READER_OK;
    }
    // Checked before the file is opened, so this failure leaves no stream to close.
    if (t.UNITFREE < 1 || t.UNITFREE > KSM_NUMUNITS) {
        setErrFile(state, name);
        return READER_NOUNIT;
    }
    std::FILE* f = openTextStream(path.c_str(), "rt");
    if (f == nullptr) {
        setErrFile(state, name);
        return READER_NOOPEN;
    }
    std::int64_t file = streamInput(f);
    std::int32_t len = static_cast<std::int32_t>(path.size());
    // Until the unit is registered the stream belongs to this function, hence the fclose on
    // failure. After success it is reached through the unit, which readInclude expects to find in
    // UNITCUR.
    if (OPENUNIT(state, path.c_str(), &len, &file) != 0) {
        std::fclose(f);
        setErrFile(state, name);
        return READER_NOUNIT;
    }
    return READER_OK;
}

// Reads the model text. Deliver with a character that needs no "@" test (a blank before
// a pushed-back character, or a line marker's NUL), ToModel (meaning: test `out`), or
// Fail with endFlag set at the end of the text.
Outcome readModel(std::int32_t* pool, KSMTYPE* state, char comment, const ModelTextRef& text,
                  std::int32_t* modptr, std::int32_t end, bool newIncludeLine, char& out,
                  std::int32_t& endFlag) {
    const std::int32_t n = state->NUMLINES;
    // Without a text, a line table or a line left to read, the stream simply ends; this is not an
    // error status.
    if (n <= 0 || state->LINETAB <= 0 || text.chars == nullptr || pool == nullptr ||
        state->READLINE > n) {
        endFlag = -1;
        return Outcome::Fail;
    }
    std::int32_t keepBlanks = 1;
    const std::int32_t s = *modptr;
    char x = ' ';
    GETKX3(state, &comment, &state->QUOTESTATE, text.chars, modptr, &end, &keepBlanks, &x);
    if (state->OLDSYNTAX == 1) {
        // Moves to the last position of the line so that the next read gives the first character
        // of the following one. With lines starting at 1 and 11, a "!" at 6 moves MODPTR to 10.
        // The loop repeats because that line may start with "!" too.
        while (x == '!') {
            // Older syntax: the rest of the line is a comment.
            while (state->READLINE < n && lineStart(pool, state, state->READLINE + 1) <= *modptr)
                ++state->READLINE;
            *modptr = std::max(*modptr, lineStart(pool, state, state->READLINE + 1) - 1);
            GETKX3(state, &comment, &state->QUOTESTATE, text.chars, modptr, &end, &keepBlanks, &x);
        }
    }
    // A step of more than one position means a comment was skipped: after the "a" in "a!b;c", with
    // "!" as comment character, MODPTR goes from 1 to 5, and a blank is delivered before the "c".
    // A line read from an include section that has just ended needs the same blank.
    const bool pushed = *modptr > s + 1 || newIncludeLine;
    if (pushed) pushOne(state, x);

    // A line change replaces what was just pushed back, as the marker sequence brings its own
    // blank and the character.
    if (*modptr >= lineStart(pool, state, state->READLINE + 1)) {
        while (state->READLINE <= n && *modptr >= lineStart(pool, state, state->READLINE + 1))
            ++state->READLINE;
        // The character lies behind the last line, so the one pushed back above must be dropped.
        if (state->READLINE > n) {
            state->PUSHCNT = 0;
            endFlag = -1;
            return Outcome::Fail;
        }
        pushLineMark(state, x);
        out = '\0';
        return Outcome::Deliver;
    }
    if (pushed) {
        out = ' ';
        return Outcome::Deliver;
    }
    out = x;
    return Outcome::ToModel;
}

// True when "FILE(" follows, blanks and comments aside; MODPTR and the quote state then
// stand after it.
bool fileKeywordFollows(KSMTYPE* state, char comment, const ModelTextRef& text,
                        std::int32_t* modptr, std::int32_t end) {
    // Works on copies of the position and the quote state: on a mismatch the "@" is an ordinary
    // character and the text after it must be read again from the same place.
    std::int32_t p = *modptr;
    char q = state->QUOTESTATE;
    std::int32_t keep = 0;
    for (char k : kFileKeyword) {
        char y = ' ';
        GETKX3(state, &comment, &q, text.chars, &p, &end, &keep, &y);
        // Only the text is converted, so the keyword is matched in either case.
        if (upper(y) != k) return false;
    }
    *modptr = p;
    state->QUOTESTATE = q;
    return true;
}

void trace(KSMTYPE* state, const std::string& line) {
    PUTLINE(state, &state->CUROUTPUT, line.data(), static_cast<std::int32_t>(line.size()));
}

}  // namespace

ModelTextRef modelTextRef(std::int32_t* pool, const KSMTYPE* state, const char* chars) {
    // The handle is range-checked before it is used for the comparison. Text held elsewhere gets
    // block 0 and keeps its address.
    if (pool != nullptr && state->TEXTBLK > 0 && state->TEXTBLK <= KSM_MAXHANDLES &&
        chars == blockPtr<char>(pool, state, state->TEXTBLK))
        return {chars, state->TEXTBLK};
    return {chars, 0};
}

std::int32_t readPlainChars(std::int32_t* pool, KSMTYPE* state, char comment,
                            const ModelTextRef& text, std::int32_t* modptr, std::int32_t end,
                            char* out, std::int32_t room) {
    const std::int32_t n = state->NUMLINES;
    // In these states single characters need the full reader, for example because it writes a
    // trace line for each one or treats "!" specially. A result of 0 tells the caller to use
    // readModelChar.
    if (room <= 0 || state->PUSHCNT >= 1 || state->FILEUNITS.UNITCUR != 0 ||
        state->OLDSYNTAX == 1 || state->QUOTESTATE != '\0' || state->TRACELEVEL >= 6 || n <= 0 ||
        state->LINETAB <= 0 || text.chars == nullptr || pool == nullptr || state->READLINE > n ||
        state->READLINE < 0)
        return 0;
    // starts[k] is where line k + 1 begins.
    const std::int32_t* starts = blockPtr<std::int32_t>(pool, state, state->LINETAB);
    const char* chars = text.chars;
    // A blank comment character marks nothing; NUL stops the run anyway.
    const char commentMark = comment != ' ' ? comment : '\0';
    auto plain = [&](char x) {
        return !kRunStops[static_cast<unsigned char>(x)] && x != commentMark;
    };
    std::int32_t p = std::max(*modptr, 0);
    std::int32_t k = 0;
    bool lineChanged = false;
    char lastFirst = ' ';
    for (;;) {
        const std::int32_t lineEnd = starts[state->READLINE] - 1;
        const std::int32_t limit = std::min(lineEnd, end);
        const std::int32_t stop = std::min(limit, p + (room - k));
        std::int32_t q = p;
        while (q < stop && plain(chars[q])) ++q;
        if (q > p) std::memcpy(out + k, chars + p, static_cast<std::size_t>(q - p));
        k += q - p;
        p = q;
        // Goes on only if the run reached the end of its line; a full buffer, a special character
        // or the end of the text stops it.
        if (k >= room || p < limit || p >= end || p != lineEnd) break;
        // The change to the next line, as the reader delivers it when the next line begins
        // with a character it passes as it is: its marker, a blank, that character.
        if (room - k < LINEMARKLEN + 2) break;
        // Nothing has been changed yet, so breaking off here leaves the whole line change, marker
        // included, to readModelChar.
        const char x = chars[p];
        if (!plain(x)) break;
        std::int32_t line = state->READLINE;
        while (line <= n && p + 1 >= starts[line]) ++line;
        // Behind the last line; readModelChar reports the end of the text.
        if (line > n) break;
        state->READLINE = line;
        const auto number = static_cast<std::uint32_t>(line);
        out[k] = '\0';
        for (int i = 0; i < 4; ++i) out[k + 1 + i] = static_cast<char>((number >> (8 * i)) & 0xFF);
        out[k + 5] = '\0';
        out[k + 6] = ' ';
        out[k + 7] = x;
        k += LINEMARKLEN + 2;
        ++p;
        lineChanged = true;
        lastFirst = x;
    }
    if (lineChanged) {
        // The push-back buffer as the last delivered marker left it.
        pushLineMark(state, lastFirst);
        // The marker has already gone to `out`; a count left at 7 would deliver it a second time.
        state->PUSHCNT = 0;
    }
    *modptr = p;
    return k;
}

void readModelChar(std::int32_t* pool, KSMTYPE* state, char comment, ModelTextRef& text,
                   std::int32_t* modptr, std::int32_t end, std::int32_t* more, char* character,
                   std::int32_t* endFlag, std::int32_t* status) {
    *status = READER_OK;
    *endFlag = 0;
    *character = ' ';
    // Lives across the steps of one call, so that a line end met just before a section ends still
    // yields a blank ahead of the next model character.
    bool newIncludeLine = false;
    char x = ' ';

    enum class Step { Include, Model, AtTest };
    Step step = state->FILEUNITS.UNITCUR != 0 ? Step::Include : Step::Model;
    if (state->PUSHCNT >= 1) {
        --state->PUSHCNT;
        // With PUSHLEN 7, the counts 6 down to 0 left after the decrement select elements 1 to 7.
        x = state->PUSHBUF[std::clamp(state->PUSHLEN - state->PUSHCNT, 1, 7)];
        // Marker bytes must not be tested for "@": the low byte of line number 64 is that very
        // character. Only the last pushed-back character, taken from the model text, goes on to
        // the test; characters of an include file are delivered untested, so references inside it
        // are not expanded.
        if (state->PUSHCNT >= 1 || state->FILEUNITS.UNITCUR != 0) {
            *character = x;
            *more = state->PUSHCNT;
            return;
        }
        step = Step::AtTest;
    }

    for (;;) {
        switch (step) {
        case Step::Include: {
            const Outcome r = readInclude(pool, state, comment, text, newIncludeLine, x, *status);
            if (r == Outcome::Fail) {
                *more = state->PUSHCNT;
                return;
            }
            if (r == Outcome::Deliver) {
                *character = x;
                *more = state->PUSHCNT;
                return;
            }
            step = Step::Model;
            break;
        }
        case Step::Model: {
            std::int32_t endHere = 0;
            const Outcome r =
                readModel(pool, state, comment, text, modptr, end, newIncludeLine, x, endHere);
            // The status stays READER_OK here; the end of the text is told by the flag alone.
            if (r == Outcome::Fail) {
                *endFlag = endHere;
                *more = 0;
                return;
            }
            if (r == Outcome::Deliver) {
                *character = x;
                *more = state->PUSHCNT;
                return;
            }
            step = Step::AtTest;
            break;
        }
        case Step::AtTest: {
            if (x != '@' || !fileKeywordFollows(state, comment, text, modptr, end)) {
                *character = x;
                *more = state->PUSHCNT;
                return;
            }
            // Counted before the name is read, so references that fail count as well.
            ++state->INCLUDECOUNT;
            std::string name;
            std::int32_t st = readIncludeName(state, comment, text, modptr, end, name);
            if (st == READER_OK) st = enterInclude(pool, state, name);
            if (st != READER_OK) {
                *status = st;
                *more = state->PUSHCNT;
                return;
            }
            // The section may be empty or end at once, in which case the loop falls back to the
            // model text within the same call.
            step = Step::Include;
            break;
        }
        }
    }
}

extern "C" {

void NEXTCHR(std::int32_t* pool, KSMTYPE* state, const char* comment, const char* chars,
             std::int32_t* modptr, std::int32_t* end, std::int32_t* more, char* character,
             std::int32_t* endFlag, std::int32_t* status) {
    ModelTextRef text = modelTextRef(pool, state, chars);
    readModelChar(pool, state, *comment, text, modptr, *end, more, character, endFlag, status);
}

void GETKX3(KSMTYPE* state, const char* comment, char* quote, const char* chars,
            std::int32_t* pos, std::int32_t* end, std::int32_t* keepBlanks, char* character) {
    const std::int32_t e = *end;
    // Clamping makes reads at the end repeatable: each gives a blank and leaves the position at
    // end + 1.
    std::int32_t p = std::min(std::max(*pos, 0), std::max(e, 0));
    const char c = *comment;
    char result = ' ';
    for (;;) {
        ++p;
        if (p > e) break;
        const char x = chars[p - 1];
        if (x == ' ') {
            if (*keepBlanks != 0) break;
            continue;
        }
        // A blank comment character means there is none, and inside quotes the character is
        // ordinary text.
        if (c != ' ' && x == c && *quote == '\0' && state->OLDSYNTAX != 1) {
            // Stops on the ";", which the outer loop then steps over. An unclosed comment runs to
            // the end and yields the blank.
            while (++p <= e && chars[p - 1] != ';') {
            }
            if (p > e) break;
            continue;
        }
        result = x;
        // Only the kind of quote that opened a string closes it: in "it's" within double quotes
        // the apostrophe changes nothing.
        if (*quote == '\0' && isQuote(x)) {
            *quote = x;
        } else if (*quote != '\0' && x == *quote) {
            *quote = '\0';
        }
        break;
    }
    *pos = p;
    *character = result;
    if (state->TRACELEVEL >= 6) trace(state, std::string(" EXIT GETKX3 - KHR: ") + result);
}

void INCNEXTCHR(KSMTYPE*, const char* comment, const char* line, std::int32_t* pos,
                std::int32_t* length, std::int32_t*, std::int32_t* inComment, char* character) {
    const char c = *comment;
    // Here the position names the next character to read, not the last one read as in GETKX3.
    std::int32_t p = std::max(*pos, 1);
    while (p <= *length) {
        const char x = line[p - 1];
        ++p;
        // The flag belongs to the caller, so a comment without ";" on this line continues on the
        // next. Quotes play no part in this scan.
        if (*inComment != 0) {
            if (x == ';') *inComment = 0;
            continue;
        }
        if (x == ' ') continue;
        if (c != ' ' && x == c) {
            *inComment = 1;
            continue;
        }
        *pos = p;
        *character = x;
        return;
    }
    *pos = p;
    *character = ' ';
}

}  // extern "C"
