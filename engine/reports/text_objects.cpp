/*
 * Builds texts piece by piece on a stack of character blocks and prints them. The stack belongs to
 * the caller: parallel arrays of handles and lengths plus a count, with the top object in slot
 * count - 1. PUSHSTRING adds an object, the append, prepend and wrap routines lengthen one, and
 * APPENDTOPTWOOBJS joins the top two, so an expression can grow from its operands. Lengths, not
 * NUL bytes, mark where a text ends. These operations each create a Trace, which shows the stack
 * before and after at trace level 2 or higher.
 */
#include "engine/reports/text_objects.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/accessors.h"
#include "engine/core/output_channels.h"

namespace {

constexpr std::int32_t kCharType = 1;
constexpr std::int32_t kShownChars = 10000;

char* chars(std::int64_t handle) {
    return reinterpret_cast<char*>(static_cast<std::intptr_t>(handle));
}

// Rounds up to a multiple of 32, with negative counts taken as 0: 1 gives 32, 32 stays 32 and 33
// gives 64.
std::int32_t rounded(std::int32_t n) { return (std::max(n, 0) + 31) / 32 * 32; }

// Makes room for `want` characters in an object now holding `length` of them. Storage is
// always at least the rounded length, so a request within it needs no call.
bool reserve(std::int64_t* handle, std::int32_t length, std::int32_t want) {
    // Growing from 40 to 60 characters stays within 64 and keeps the block, while 70 needs 96 and
    // goes to ALLOCARRAY. Callers that append count on the old characters still being there
    // afterwards.
    if (*handle != 0 && length > 0 && rounded(want) <= rounded(length)) return true;
    std::int32_t type = kCharType, n = want, st = 0;
    ALLOCARRAY(&type, &n, handle, &st);
    return st == 0;
}

// Trailing blanks are dropped, so an all-blank text prints as an empty line.
void put(KSMTYPE* state, std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
}

bool tracing(const KSMTYPE* state) { return state->TRACELEVEL >= 2; }

void traceStep(KSMTYPE* state, std::string_view what, std::string_view routine,
               const char* text, std::int32_t n, const std::int64_t* handles,
               const std::int32_t* lengths, const std::int32_t* count) {
    put(state, "");
    put(state, std::string(" ") + std::string(what) + " " + std::string(routine) + ":");
    if (text != nullptr) put(state, "    STRING:" + std::string(text, static_cast<std::size_t>(std::max(n, 0))));
    SHOWSTACK(state, handles, lengths, count);
}

// Enter and exit lines of one operation while the trace level asks for them.
class Trace {
public:
    // Keeps pointers to the caller's arrays and count, not copies, so the exit lines show the
    // stack as the operation left it.
    Trace(KSMTYPE* state, std::string_view routine, const char* text, std::int32_t n,
          const std::int64_t* handles, const std::int32_t* lengths, const std::int32_t* count)
        : state_(state), routine_(routine), handles_(handles), lengths_(lengths), count_(count) {
        if (tracing(state_)) traceStep(state_, "ENTER", routine_, text, n, handles_, lengths_, count_);
    }
    // Runs on early failure returns too, so the operations need no exit call of their own.
    ~Trace() {
        if (tracing(state_))
            traceStep(state_, "EXIT", routine_, nullptr, 0, handles_, lengths_, count_);
    }
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

private:
    KSMTYPE* state_;
    std::string_view routine_;
    const std::int64_t* handles_;
    const std::int32_t* lengths_;
    const std::int32_t* count_;
};

}  // namespace

extern "C" {

// Status 2 means the stack already holds UNPARSEMAX objects, and 1 that no storage was had; the
// arrays and the count are unchanged in both cases.
void PUSHSTRING(KSMTYPE* state, const char* text, const std::int32_t* n, std::int64_t* handles,
                std::int32_t* lengths, std::int32_t* count, std::int32_t* status) {
    Trace trace(state, "PUSHSTRING", text, *n, handles, lengths, count);
    if (*count >= UNPARSEMAX) {
        *status = 2;
        return;
    }
    const std::int32_t len = std::max(*n, 0);
    std::int64_t handle = 0;
    if (!reserve(&handle, 0, len)) {
        *status = 1;
        return;
    }
    if (len > 0) std::memcpy(chars(handle), text, static_cast<std::size_t>(len));
    // From here the slot owns the block; it is filled only after the text has been stored.
    handles[*count] = handle;
    lengths[*count] = len;
    ++*count;
    *status = 0;
}

void APPENDSTRINGTOOBJ(KSMTYPE* state, const std::int32_t* k, const char* text,
                       const std::int32_t* n, std::int64_t* handles, std::int32_t* lengths,
                       std::int32_t* count, std::int32_t* status) {
    Trace trace(state, "APPENDSTRINGTOOBJ", text, *n, handles, lengths, count);
    *status = 0;
    const std::int32_t len = std::max(*n, 0), i = *k - 1;
    // An empty group closes to nothing.
    if (len > 0 && text[0] == ')' && *k == *count && lengths[i] == 2 && chars(handles[i])[0] == '(') {
        // Appending a text that starts with ')' to a two-character object that starts with '('
        // removes the object and drops the new text with it. Only the top object qualifies,
        // because lowering the count gives up the last slot.
        FREEALLOC(&handles[i]);
        lengths[i] = 0;
        --*count;
        return;
    }
    if (len == 0) return;
    // reserve can change the handle, so the address to copy to is worked out only after it.
    if (!reserve(&handles[i], lengths[i], lengths[i] + len)) {
        *status = 1;
        return;
    }
    std::memcpy(chars(handles[i]) + lengths[i], text, static_cast<std::size_t>(len));
    lengths[i] += len;
}

void PREPENDSTRINGTOOBJ(KSMTYPE* state, const std::int32_t* k, const char* text,
                        const std::int32_t* n, std::int64_t* handles, std::int32_t* lengths,
                        std::int32_t* count, std::int32_t* status) {
    Trace trace(state, "PREPENDSTRINGTOOBJ", text, *n, handles, lengths, count);
    const std::int32_t len = std::max(*n, 0), i = *k - 1;
    std::int64_t fresh = 0;
    // Both parts are copied into a new block, prefix first, and the old block is freed only after
    // that. If no storage is had, the object stays as it was.
    if (!reserve(&fresh, 0, lengths[i] + len)) {
        *status = 1;
        return;
    }
    if (len > 0) std::memcpy(chars(fresh), text, static_cast<std::size_t>(len));
    if (lengths[i] > 0)
        std::memcpy(chars(fresh) + len, chars(handles[i]), static_cast<std::size_t>(lengths[i]));
    FREEALLOC(&handles[i]);
    handles[i] = fresh;
    lengths[i] += len;
    *status = 0;
}

void APPENDTOPTWOOBJS(KSMTYPE* state, std::int32_t* count, std::int64_t* handles,
                      std::int32_t* lengths, std::int32_t* status) {
    Trace trace(state, "APPENDTOPTWOOBJS", nullptr, 0, handles, lengths, count);
    *status = 0;
    // With fewer than two objects there is nothing to join, and the status stays 0.
    if (*count < 2) return;
    const std::int32_t left = *count - 2, right = *count - 1;
    // A sum with zero or a product with one: keep the right operand alone.
    if (lengths[left] == 4 && (std::memcmp(chars(handles[left]), " 0 +", 4) == 0 ||
                               std::memcmp(chars(handles[left]), " 1 *", 4) == 0)) {
        // The right block moves to the left slot without a copy: " 0 +" below " X" leaves " X".
        // The right slot is zeroed so that two slots do not hold the same handle.
        FREEALLOC(&handles[left]);
        handles[left] = handles[right];
        lengths[left] = lengths[right];
        handles[right] = 0;
        lengths[right] = 0;
        --*count;
        return;
    }
    // The left text comes first: " A +" of length 4 and " B" of length 2 become " A + B" of length
    // 6.
    if (!reserve(&handles[left], lengths[left], lengths[left] + lengths[right])) {
        *status = 1;
        return;
    }
    if (lengths[right] > 0)
        std::memcpy(chars(handles[left]) + lengths[left], chars(handles[right]),
                    static_cast<std::size_t>(lengths[right]));
    lengths[left] += lengths[right];
    FREEALLOC(&handles[right]);
    lengths[right] = 0;
    --*count;
}

void WRAPTOPWITHPARENS(KSMTYPE* state, std::int64_t* handles, std::int32_t* lengths,
                       const std::int32_t* k, std::int32_t* status) {
    Trace trace(state, "WRAPTOPWITHPARENS", nullptr, 0, handles, lengths, k);
    // k is the object's number counted from 1, and the trace takes it as the stack count as well.
    const std::int32_t i = *k - 1, len = lengths[i];
    std::int64_t fresh = 0;
    if (!reserve(&fresh, 0, len + 4)) {
        *status = 1;
        return;
    }
    // Two characters go before the text and one after it: " A+B" of length 4 becomes " ( A+B)" of
    // length 7.
    char* out = chars(fresh);
    out[0] = ' ';
    out[1] = '(';
    if (len > 0) std::memcpy(out + 2, chars(handles[i]), static_cast<std::size_t>(len));
    out[len + 2] = ')';
    FREEALLOC(&handles[i]);
    handles[i] = fresh;
    lengths[i] = len + 3;
    *status = 0;
}

void SHOWSTACK(KSMTYPE* state, const std::int64_t* handles, const std::int32_t* lengths,
               const std::int32_t* count) {
    const std::int32_t n = *count;
    put(state, " SHOW STACK, NOBJS= " + std::to_string(n));
    // Slot 2 exists only on a stack of two or more objects (a line accumulator has one).
    put(state, " SHOW STACK, nobjhand(2)= " + std::to_string(n >= 2 ? handles[1] : 0));
    // Objects are listed from the top down, each text cut at kShownChars; a zero handle shows as
    // an empty text.
    for (std::int32_t k = n; k >= 1; --k) {
        put(state, "   OBJECT #:" + std::to_string(k));
        const std::int32_t shown = std::clamp(lengths[k - 1], 0, kShownChars);
        std::string line = "   OBJ TEXT:";
        if (shown > 0 && handles[k - 1] != 0) line.append(chars(handles[k - 1]), static_cast<std::size_t>(shown));
        put(state, line);
    }
}

void PRINTTEXTOBJ(KSMTYPE* state, const char* label, const std::int32_t* labelLength,
                  const std::int64_t* handle, const std::int32_t* length) {
    const std::int32_t width = state->OPTIONCOPIES.LINLEN;
    // With LINLEN 80, a word that would take the line past 78 characters moves to the next line,
    // and text is added only up to 79.
    const std::int32_t fit = width - 2, full = width - 1;
    std::string line = " ";
    std::size_t start = 1;
    if (*labelLength > 0) {
        // The leading blank and the brackets take three characters, so a label of LINLEN - 4 just
        // fills the line to full.
        const std::int32_t shown = std::min(*labelLength, std::max(width - 4, 0));
        line += '[';
        line.append(label, static_cast<std::size_t>(shown));
        line += ']';
    }
    const std::int32_t len = *handle != 0 ? std::max(*length, 0) : 0;
    const char* text = len > 0 ? chars(*handle) : "";
    std::int32_t pos = 0;
    while (pos < len) {
        std::int32_t end = pos;
        bool seen = false;
        // Finds the next word together with its leading blanks and the one blank that ends it; all
        // of them count when testing the fit.
        while (end < len) {
            const char c = text[end++];
            if (c != ' ')
                seen = true;
            else if (seen)
                break;
        }
        // A word that does not fit starts a new line, unless the line holds nothing yet.
        if (line.size() > start && static_cast<std::int32_t>(line.size()) + (end - pos) > fit) {
            put(state, line);
            line = "  ";
            start = 2;
        }
        for (std::int32_t p = pos; p < end; ++p) {
            // Reached when a word is too long even for an otherwise empty line; the rest of it is
            // not printed.
            if (static_cast<std::int32_t>(line.size()) >= full) break;
            // A run of blanks shrinks to one.
            if (text[p] == ' ' && line.back() == ' ' && line.size() > start) continue;
            line += text[p];
        }
        pos = end;
    }
    // This also runs for an empty object, so its label is still printed.
    put(state, line);
}

}  // extern "C"
