#include "engine/core/model_text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/messages/errmsh.h"

namespace {

constexpr std::int32_t kLineLimit = 2147483639;   // the line count stays below this
constexpr std::int32_t kCharLimit = GROWLIMIT / 2;  // and the character count below this
constexpr std::int32_t kFirstLineTab = 32;
constexpr std::int32_t kFirstTextCap = 512;
constexpr char CR = '\r';
constexpr char LF = '\n';

std::int32_t setBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int64_t n,
                      std::int32_t& h) {
    std::int32_t t = type;
    std::int32_t count = static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, GROWLIMIT));
    std::int32_t status = 0;
    SETBLK(&t, &count, pool, state, &h, &status);
    return status;
}

// Elements of the given size that block h really holds, whatever it was asked for.
std::int64_t blockElements(const KSMTYPE* state, std::int32_t h, std::int32_t elementSize) {
    if (h < 1 || h > KSM_MAXHANDLES || state->BLKSTART[h] < 1) return 0;
    return state->BLKSIZE[h] * 4 / elementSize;
}

std::int32_t lineRoom(const KSMTYPE* state) {
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(state->LINETABCAP, blockElements(state, state->LINETAB, 4)));
}

std::int32_t textRoom(const KSMTYPE* state) {
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(state->TEXTCAP, blockElements(state, state->TEXTBLK, 1)));
}

// The stored text as the routines below read it; addresses are valid until the next
// allocation.
struct StoreView {
    const std::int32_t* starts = nullptr;  // starts[k - 1] is entry k
    const char* text = nullptr;
    std::int32_t lines = 0;

    std::int32_t entry(std::int32_t k) const { return starts[k - 1]; }
    std::int32_t chars() const { return lines > 0 ? entry(lines + 1) - 1 : 0; }
};

// A view of the store named by its handles, or an empty one when they hold nothing that
// can be read safely.
StoreView viewOf(std::int32_t* pool, const KSMTYPE* state, std::int32_t lineTab,
                 std::int32_t textBlk, std::int32_t numLines) {
    StoreView v;
    if (numLines <= 0 || blockElements(state, lineTab, 4) < std::int64_t{numLines} + 1) return v;
    v.starts = blockPtr<std::int32_t>(pool, state, lineTab);
    const std::int32_t total = v.starts[numLines] - 1;
    if (v.starts[0] != 1 || total < 0) return StoreView{};
    if (total > 0) {
        if (blockElements(state, textBlk, 1) < total) return StoreView{};
        v.text = blockPtr<char>(pool, state, textBlk);
    }
    v.lines = numLines;
    return v;
}

StoreView viewOf(std::int32_t* pool, const KSMTYPE* state) {
    return viewOf(pool, state, state->LINETAB, state->TEXTBLK, state->NUMLINES);
}

void printError(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

// Grows the line-start table so that it holds at least `need` entries: doubling, and
// the growth limit once past half of it.
bool growLineTable(std::int32_t* pool, KSMTYPE* state, std::int64_t need) {
    if (lineRoom(state) >= need) return true;
    if (need > GROWLIMIT) return false;
    std::int64_t cap = std::max<std::int64_t>(state->LINETABCAP, kFirstLineTab);
    while (cap < need) cap = cap > GROWLIMIT / 2 ? GROWLIMIT : 2 * cap;
    const std::int32_t old = state->LINETABCAP;
    if (setBlock(pool, state, BT_INT, cap, state->LINETAB) != 0) {
        state->LINETABCAP = std::min(old, lineRoom(state));
        return false;
    }
    state->LINETABCAP = static_cast<std::int32_t>(cap);
    return true;
}

bool growText(std::int32_t* pool, KSMTYPE* state, std::int64_t need) {
    if (need <= 0 || textRoom(state) >= need) return true;
    if (need > GROWLIMIT) return false;
    std::int64_t cap = std::max<std::int64_t>(state->TEXTCAP, kFirstTextCap);
    while (cap < need) cap = cap > GROWLIMIT / 2 ? GROWLIMIT : 2 * cap;
    const std::int32_t old = state->TEXTCAP;
    if (setBlock(pool, state, BT_CHAR, cap, state->TEXTBLK) != 0) {
        state->TEXTCAP = std::min(old, textRoom(state));
        return false;
    }
    state->TEXTCAP = static_cast<std::int32_t>(cap);
    return true;
}

std::int32_t* mutableStarts(std::int32_t* pool, const KSMTYPE* state) {
    return blockPtr<std::int32_t>(pool, state, state->LINETAB);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The comparison of a caller's text with the stored text.

void NEXTSTOREDCHR(std::int32_t* pool, KSMTYPE* state, std::int32_t* lineTab,
                   std::int32_t* textBlk, std::int32_t* numLines, std::int32_t* line,
                   std::int32_t* position, char* character) {
    const StoreView v = viewOf(pool, state, *lineTab, *textBlk, *numLines);
    *character = '\0';
    if (*line < 1 || *line > v.lines) return;
    if (*position >= v.entry(*line + 1) - 1) {
        // The current line is finished: lines are joined by single CRs.
        if (*line >= v.lines) return;
        ++*line;
        *character = CR;
        return;
    }
    *character = v.text[*position];
    ++*position;
}

void NEXTINPUTCHR(const char* text, std::int32_t* n, std::int32_t* position, char* character) {
    *character = '\0';
    if (*position < 0 || *position >= *n) return;
    const char c = text[*position];
    ++*position;
    if (c == '\0') {
        *position = *n;
        return;
    }
    if (c == CR) {
        // The loader's line end: a run of CRs and one LF after them.
        while (*position < *n && text[*position] == CR) ++*position;
        if (*position < *n && text[*position] == LF) ++*position;
        *character = CR;
        return;
    }
    *character = c == LF ? CR : c;
}

void SAMEASSTORED(std::int32_t* pool, KSMTYPE* state, std::int32_t* lineTab,
                  std::int32_t* textBlk, std::int32_t* numLines, const char* text,
                  std::int32_t* n, std::int32_t* same) {
    std::int32_t line = 1, stored = 0, taken = 0;
    auto fromStore = [&] {
        char c = '\0';
        NEXTSTOREDCHR(pool, state, lineTab, textBlk, numLines, &line, &stored, &c);
        return c;
    };
    auto fromInput = [&] {
        char c = '\0';
        NEXTINPUTCHR(text, n, &taken, &c);
        return c;
    };
    *same = 0;
    char a = fromStore();
    char b = fromInput();
    bool skipped = false;
    for (;;) {
        if (a == '\0' && b == '\0') {
            *same = -1;
            return;
        }
        if (a != '\0' && b != '\0') {
            if (a != b) return;
            a = fromStore();
            b = fromInput();
            continue;
        }
        // One side has ended: one line end on the other side does not count, once.
        if (skipped) return;
        skipped = true;
        if (a == CR) {
            a = fromStore();
        } else if (b == CR) {
            b = fromInput();
        } else {
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Loading and handing out the text.

extern "C" void LOADMODEL(std::int32_t* pool, KSMTYPE* state, const char* text,
                          std::int32_t* n) {
    if (state->NUMLINES > 0 && text != nullptr) {
        std::int32_t same = 0;
        SAMEASSTORED(pool, state, &state->LINETAB, &state->TEXTBLK, &state->NUMLINES, text, n,
                     &same);
        if (same != 0) return;
    }
    const std::int32_t count = *n;
    state->NUMLINES = 0;
    state->TEXTCAP = count;
    state->LINETABCAP = kFirstLineTab;
    const std::int32_t textStatus = setBlock(pool, state, BT_CHAR, count, state->TEXTBLK);
    const std::int32_t tableStatus = setBlock(pool, state, BT_INT, kFirstLineTab, state->LINETAB);
    if (textStatus != 0 || tableStatus != 0) {
        printError(pool, state, 0);
        return;
    }
    if (count <= 0 || text == nullptr) return;

    mutableStarts(pool, state)[0] = 1;
    std::int32_t c = 0;  // characters stored
    const char* p = text;
    for (;;) {
        // A line starts: room for the entry that ends it and one more.
        if (state->LINETABCAP - state->NUMLINES <= 2) {
            const std::int64_t grown = state->LINETABCAP > GROWLIMIT / 2
                                           ? std::int64_t{GROWLIMIT}
                                           : 2 * std::int64_t{state->LINETABCAP};
            if (!growLineTable(pool, state, grown)) {
                printError(pool, state, 0);
                return;
            }
        }
        std::int32_t* starts = mutableStarts(pool, state);
        char* chars = c < textRoom(state) ? blockPtr<char>(pool, state, state->TEXTBLK) : nullptr;
        const std::int32_t room = textRoom(state);
        bool lineEnded = false;
        while (!lineEnded) {
            const char ch = *p;
            if (ch == '\0') {
                ++state->NUMLINES;
                starts[state->NUMLINES] = c + 1;
                state->LINETABCAP = state->NUMLINES + 2;
                if (setBlock(pool, state, BT_INT, state->LINETABCAP, state->LINETAB) != 0) {
                    printError(pool, state, 0);
                    return;
                }
                state->TEXTCAP = c + 1;
                setBlock(pool, state, BT_CHAR, state->TEXTCAP, state->TEXTBLK);
                return;
            }
            ++p;
            if (ch == CR || ch == LF) {
                ++state->NUMLINES;
                starts[state->NUMLINES] = c + 1;
                if (ch == CR) {
                    while (*p == CR) ++p;
                    if (*p == LF) ++p;
                }
                lineEnded = true;
                continue;
            }
            // The caller's count sized the block: more characters than that stop the load.
            if (c >= room || chars == nullptr) {
                printError(pool, state, 0);
                return;
            }
            chars[c] = ch == '\t' ? ' ' : ch;
            ++c;
        }
    }
}

extern "C" void GTLINE(std::int32_t* pool, KSMTYPE* state, std::int32_t* k, std::int32_t* len,
                       char* buffer) {
    // A hidden model's text stays inside the engine.
    if (state->MODELHIDDEN > 0) return;
    const StoreView v = viewOf(pool, state);
    if (*k < 1 || *k > v.lines) return;
    const std::int32_t from = v.entry(*k);
    const std::int32_t to = v.entry(*k + 1);
    for (std::int32_t p = from; p < to; ++p) buffer[(*len)++] = v.text[p - 1];
    buffer[(*len)++] = CR;
    buffer[(*len)++] = LF;
}

std::int32_t CHKMODELTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* report) {
    const StoreView v = viewOf(pool, state);
    if (v.lines > 0 && v.entry(v.lines + 1) > 0) return 0;
    if (*report & 1) printError(pool, state, 5);
    return -1;
}

void DELLINES(std::int32_t* pool, KSMTYPE* state, std::int32_t* first, std::int32_t* last) {
    const StoreView v = viewOf(pool, state);
    if (v.starts != nullptr) {
        const std::int32_t f = std::max(*first, 1);
        const std::int32_t l = std::min(*last, v.lines);
        if (f <= l) {
            std::int32_t* starts = mutableStarts(pool, state);
            if (l == v.lines) {
                state->NUMLINES = f - 1;
            } else {
                const std::int32_t s = starts[l], t = starts[f - 1], e = starts[v.lines];
                if (e > s) {
                    char* chars = blockPtr<char>(pool, state, state->TEXTBLK);
                    std::memmove(chars + t - 1, chars + s - 1, static_cast<std::size_t>(e - s));
                }
                const std::int32_t d = l - f + 1;
                state->NUMLINES = v.lines - d;
                for (std::int32_t k = f + 1; k <= state->NUMLINES + 1; ++k)
                    starts[k - 1] = starts[k + d - 1] - (s - t);
            }
        }
        state->TEXTCAP = mutableStarts(pool, state)[std::max(state->NUMLINES, 0)];
        if (state->NUMLINES <= 0) state->TEXTCAP = 1;
        setBlock(pool, state, BT_CHAR, state->TEXTCAP, state->TEXTBLK);
        state->LINETABCAP = std::max(state->NUMLINES, 0) + 2;
        setBlock(pool, state, BT_INT, state->LINETABCAP, state->LINETAB);
    }
    if (state->NUMLINES <= 0) state->MODELHIDDEN = 0;
}

// ---------------------------------------------------------------------------------------
// Snapshots.

namespace {

// The compile's, the generation's and the solve's snapshots, as handle and length.
std::array<std::pair<std::int32_t*, std::int32_t*>, 3> snapshots(KSMTYPE* state) {
    return {{{&state->COMPTEXT, &state->COMPTEXTLEN},
             {&state->GENTEXT, &state->GENTEXTLEN},
             {&state->SOLVETEXT, &state->SOLVETEXTLEN}}};
}

bool isSnapshot(KSMTYPE* state, const std::int32_t* h) {
    for (const auto& [handle, length] : snapshots(state))
        if (handle == h) return true;
    return false;
}

// Whether a snapshot other than *h holds the block *h.
bool heldElsewhere(KSMTYPE* state, const std::int32_t* h) {
    for (const auto& [handle, length] : snapshots(state))
        if (handle != h && *handle == *h) return true;
    return false;
}

}  // namespace

void releaseSnapshot(KSMTYPE* state, std::int32_t* h) {
    if (*h > 0 && isSnapshot(state, h) && heldElsewhere(state, h)) {
        *h = 0;
        return;
    }
    RLSBLK(state, h);
}

void SAVEMODELTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* len) {
    const StoreView v = viewOf(pool, state);
    if (v.lines <= 0 || v.chars() <= 0) {
        *len = 0;
        releaseSnapshot(state, h);
        return;
    }
    // The three snapshots of one text share its copy: an imported model's text is large,
    // and the compile, the generation and the solve each take one of the same text.
    if (isSnapshot(state, h)) {
        if (*h > 0 && heldElsewhere(state, h)) *h = 0;
        for (const auto& [handle, length] : snapshots(state)) {
            if (handle == h || *handle < 1 || SAMEMODELTEXT(pool, state, handle, length) == 0) continue;
            RLSBLK(state, h);
            *h = *handle;
            *len = *length;
            return;
        }
    }
    const std::int64_t size = std::int64_t{v.chars()} + v.lines;
    if (size > GROWLIMIT || setBlock(pool, state, BT_CHAR, size, *h) != 0) {
        *len = 0;
        RLSBLK(state, h);
        return;
    }
    *len = static_cast<std::int32_t>(size);
    const StoreView now = viewOf(pool, state);
    char* out = blockPtr<char>(pool, state, *h);
    std::int64_t at = 0;
    for (std::int32_t k = 1; k <= now.lines; ++k) {
        const std::int32_t from = now.entry(k), to = now.entry(k + 1);
        if (to > from) std::memcpy(out + at, now.text + from - 1, static_cast<std::size_t>(to - from));
        at += to - from;
        out[at++] = CR;
    }
}

std::int32_t SAMEMODELTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* h,
                           std::int32_t* len) {
    if (*h == 0 || *len <= 0) return 0;
    const StoreView v = viewOf(pool, state);
    if (std::int64_t{v.chars()} + v.lines != *len || blockElements(state, *h, 1) < *len) return 0;
    const char* snap = blockPtr<char>(pool, state, *h);
    std::int64_t at = 0;
    for (std::int32_t k = 1; k <= v.lines; ++k) {
        const std::int32_t from = v.entry(k), to = v.entry(k + 1);
        if (to > from && std::memcmp(snap + at, v.text + from - 1, static_cast<std::size_t>(to - from)) != 0)
            return 0;
        at += to - from;
        if (snap[at++] != CR) return 0;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------
// Text-item blocks and small text services.

void APPENDTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* used,
                std::int32_t* capacity, const char* text, std::int32_t* n, std::int32_t* status) {
    if (*n < 0 || *h < 0 || *used < 0 || *capacity < 0) {
        *status = 1;
        return;
    }
    const std::int64_t need = std::int64_t{*used} + *n;
    if (*capacity <= need) {
        const std::int64_t grown = std::max<std::int64_t>(2 * (need + 1), 256);
        if (grown > GROWLIMIT || setBlock(pool, state, BT_CHAR, grown, *h) != 0) {
            *status = 2;
            return;
        }
        *capacity = static_cast<std::int32_t>(grown);
    }
    char* block = blockPtr<char>(pool, state, *h);
    if (*n > 0) std::memcpy(block + *used, text, static_cast<std::size_t>(*n));
    block[need] = '\0';
    *used = static_cast<std::int32_t>(need + 1);
    *status = 0;
}

void GETBLKSTR(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* start,
               char* buffer, std::int32_t* length) {
    const std::int32_t cap = std::max(state->LINECAP, 1);
    const std::int64_t size = blockElements(state, *h, 1);
    *length = 0;
    if (*start >= 1 && *start <= size) {
        const char* block = blockPtr<char>(pool, state, *h);
        for (std::int64_t p = *start; p <= size && *length < cap - 1; ++p) {
            const char c = block[p - 1];
            if (c == '\0') break;
            buffer[(*length)++] = c;
        }
    }
    buffer[*length] = '\0';
}

void UPCASE(char* out, const char* in) {
    const char c = *in;
    *out = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void INTTEXT(std::int32_t* value, char* text, std::int32_t* length) {
    const std::string digits = std::to_string(std::llabs(static_cast<long long>(*value)));
    std::memset(text, ' ', 10);
    const std::size_t n = std::min<std::size_t>(digits.size(), 10);
    std::memcpy(text, digits.data(), n);
    *length = static_cast<std::int32_t>(n);
}

// ---------------------------------------------------------------------------------------
// Direct access.

std::int32_t modelTextChars(std::int32_t* pool, const KSMTYPE* state) {
    return viewOf(pool, state).chars();
}

std::string modelLine(std::int32_t* pool, const KSMTYPE* state, std::int32_t k) {
    const StoreView v = viewOf(pool, state);
    if (k < 1 || k > v.lines) return {};
    const std::int32_t from = v.entry(k), to = v.entry(k + 1);
    if (to <= from) return {};
    return std::string(v.text + from - 1, static_cast<std::size_t>(to - from));
}

std::string modelTextWithEnds(std::int32_t* pool, const KSMTYPE* state, std::string_view lineEnd) {
    const StoreView v = viewOf(pool, state);
    std::string out;
    out.reserve(static_cast<std::size_t>(v.chars()) + lineEnd.size() * static_cast<std::size_t>(v.lines));
    for (std::int32_t k = 1; k <= v.lines; ++k) {
        const std::int32_t from = v.entry(k), to = v.entry(k + 1);
        if (to > from) out.append(v.text + from - 1, static_cast<std::size_t>(to - from));
        out += lineEnd;
    }
    return out;
}

StoreStatus startModelText(std::int32_t* pool, KSMTYPE* state) {
    state->NUMLINES = 0;
    state->TEXTCAP = kFirstTextCap;
    state->LINETABCAP = kFirstLineTab;
    const std::int32_t textStatus = setBlock(pool, state, BT_CHAR, kFirstTextCap, state->TEXTBLK);
    const std::int32_t tableStatus = setBlock(pool, state, BT_INT, kFirstLineTab, state->LINETAB);
    if (tableStatus != 0 || lineRoom(state) < 1) {
        state->LINETABCAP = lineRoom(state);
        return StoreStatus::NoLineRoom;
    }
    mutableStarts(pool, state)[0] = 1;
    if (textStatus != 0) {
        state->TEXTCAP = textRoom(state);
        return StoreStatus::NoTextRoom;
    }
    return StoreStatus::Done;
}

StoreStatus insertModelLine(std::int32_t* pool, KSMTYPE* state, std::int32_t k,
                            std::string_view line) {
    if (state->NUMLINES <= 0 || viewOf(pool, state).starts == nullptr) {
        if (state->NUMLINES > 0 || k != 1) return StoreStatus::NoLineRoom;
        if (const StoreStatus s = startModelText(pool, state); s != StoreStatus::Done) return s;
    }
    const std::int32_t lines = state->NUMLINES;
    if (k < 1 || k > lines + 1) return StoreStatus::NoLineRoom;
    if (lines + 1 >= kLineLimit) return StoreStatus::TooManyLines;
    const std::int32_t chars = modelTextChars(pool, state);
    const std::int64_t newChars = std::int64_t{chars} + static_cast<std::int64_t>(line.size());
    if (newChars >= kCharLimit) return StoreStatus::TooManyChars;
    if (!growLineTable(pool, state, std::int64_t{lines} + 2)) return StoreStatus::NoLineRoom;
    if (!growText(pool, state, newChars)) return StoreStatus::NoTextRoom;

    std::int32_t* starts = mutableStarts(pool, state);
    const auto len = static_cast<std::int32_t>(line.size());
    const std::int32_t at = starts[k - 1];
    if (len > 0) {
        char* text = blockPtr<char>(pool, state, state->TEXTBLK);
        const std::int32_t end = starts[lines];  // characters + 1
        if (end > at) std::memmove(text + at - 1 + len, text + at - 1, static_cast<std::size_t>(end - at));
        std::memcpy(text + at - 1, line.data(), line.size());
    }
    for (std::int32_t j = lines + 1; j >= k; --j) starts[j] = starts[j - 1] + len;
    starts[k - 1] = at;
    state->NUMLINES = lines + 1;
    return StoreStatus::Done;
}

StoreStatus appendModelLine(std::int32_t* pool, KSMTYPE* state, std::string_view line) {
    return insertModelLine(pool, state, std::max(state->NUMLINES, 0) + 1, line);
}

void trimModelText(std::int32_t* pool, KSMTYPE* state) {
    if (state->LINETAB == 0) return;
    const std::int32_t lines = std::max(state->NUMLINES, 0);
    state->LINETABCAP = lines + 2;
    setBlock(pool, state, BT_INT, state->LINETABCAP, state->LINETAB);
    state->TEXTCAP = modelTextChars(pool, state) + 1;
    setBlock(pool, state, BT_CHAR, state->TEXTCAP, state->TEXTBLK);
}
