/*
 * Moves message arguments between the engine state and a caller's record, and keeps deferred
 * errors in a growing store until they are raised. Records hold blank-padded texts while the state
 * holds NUL-terminated ones, so the copies convert on the way. DEFERERROR writes a record and
 * leaves its 1-based number in a stack entry's tag; RAISEDEFERRED follows that tag back to the
 * same words. FMTERRREF stands apart and builds the text of an indexed attribute reference for a
 * message.
 */
#include "engine/calc/error_state.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/symbol_tables.h"
#include "engine/messages/message_format.h"

namespace {

// Both arrays of the store use this stride, so one offset finds a record in either: record 3
// starts at word 12 of ints and of reals.
constexpr std::int32_t RECWORDS = 6;

bool isBlank(const char* text, std::size_t n) {
    return std::all_of(text, text + n, [](char c) { return c == ' ' || c == '\0'; });
}

// A state text field (NUL-terminated or blank-padded) into a blank-padded record field.
void copyToRecord(const char* from, char* to) {
    // The bound comes first, so a field filled to KSM_TEXTLEN without a NUL is never read past its
    // end.
    std::size_t n = 0;
    while (n < KSM_TEXTLEN && from[n] != '\0') ++n;
    std::memcpy(to, from, n);
    std::memset(to + n, ' ', KSM_TEXTLEN - n);
}

// A record field into a state text field, trailing blanks cut and NUL-terminated.
void copyToState(const char* from, char* to) {
    // Cutting from the end keeps inner blanks: "AB C" followed by padding gives n = 4.
    std::size_t n = KSM_TEXTLEN;
    while (n > 0 && (from[n - 1] == ' ' || from[n - 1] == '\0')) --n;
    std::memcpy(to, from, n);
    // A record field with no trailing blanks puts the NUL at index KSM_TEXTLEN, so the state field
    // needs room for KSM_TEXTLEN + 1 characters.
    to[n] = '\0';
}

}  // namespace

extern "C" {

// A cleared record is neutral for MERGEERRSTATE: zeros and blank texts are what it skips, so
// merging one leaves the state as it was.
void CLEARERRSTATE(ERRSTATERECORD* record) {
    std::fill(std::begin(record->INTS), std::end(record->INTS), 0);
    std::fill(std::begin(record->REALS), std::end(record->REALS), 0.0);
    std::memset(record->TEXT, ' ', KSM_TEXTLEN);
    std::memset(record->FILE, ' ', KSM_TEXTLEN);
}

void SAVEERRSTATE(std::int32_t*, KSMTYPE* state, ERRSTATERECORD* record) {
    record->INTS[0] = state->ERRINT1;
    record->INTS[1] = state->ERRINT2;
    record->INTS[2] = state->ERRINT3;
    record->INTS[3] = state->ERRINT4;
    record->REALS[0] = state->ERRREAL1;
    record->REALS[1] = state->ERRREAL2;
    record->REALS[2] = state->ERRREAL3;
    record->REALS[3] = state->ERRREAL4;
    record->REALS[4] = state->ERRREAL5;
    copyToRecord(state->ERRTEXT, record->TEXT);
    copyToRecord(state->ERRFILE, record->FILE);
}

void RESTOREERRSTATE(KSMTYPE* state, const ERRSTATERECORD* record) {
    state->ERRINT1 = record->INTS[0];
    state->ERRINT2 = record->INTS[1];
    state->ERRINT3 = record->INTS[2];
    state->ERRINT4 = record->INTS[3];
    state->ERRREAL1 = record->REALS[0];
    state->ERRREAL2 = record->REALS[1];
    state->ERRREAL3 = record->REALS[2];
    state->ERRREAL4 = record->REALS[3];
    state->ERRREAL5 = record->REALS[4];
    copyToState(record->TEXT, state->ERRTEXT);
    copyToState(record->FILE, state->ERRFILE);
}

void MERGEERRSTATE(std::int32_t*, KSMTYPE* state, const ERRSTATERECORD* record) {
    std::int32_t* ints[] = {&state->ERRINT1, &state->ERRINT2, &state->ERRINT3, &state->ERRINT4};
    double* reals[] = {&state->ERRREAL1, &state->ERRREAL2, &state->ERRREAL3, &state->ERRREAL4,
                       &state->ERRREAL5};
    // Zero stands for "not given", so a zero in the record cannot replace an older non-zero
    // argument; RESTOREERRSTATE copies zeros as well.
    for (int i = 0; i < 4; ++i)
        if (record->INTS[i] != 0) *ints[i] = record->INTS[i];
    for (int i = 0; i < 5; ++i)
        if (record->REALS[i] != 0) *reals[i] = record->REALS[i];
    if (!isBlank(record->TEXT, KSM_TEXTLEN)) copyToState(record->TEXT, state->ERRTEXT);
    if (!isBlank(record->FILE, KSM_TEXTLEN)) copyToState(record->FILE, state->ERRFILE);
}

std::int32_t DEFERERROR(std::int32_t*, KSMTYPE*, const ERRSTATERECORD* record,
                        const std::int32_t* sourceLine, const std::int32_t* errnum,
                        DEFERREDSTORE* store, std::int32_t* tags, const std::int32_t* sp,
                        const std::int32_t* constFlag) {
    const std::int32_t n = store->count;
    // The test leaves more headroom than the six words written. With n = 0 the arrays grow to 24
    // words, with n = 1 to 48 (28 is more than 24), which then serves until n = 5 asks for 144.
    if (store->capacity < RECWORDS * n + 22) {
        const std::int32_t want = 24 * n + 24;
        try {
            store->ints.resize(static_cast<std::size_t>(want));
            store->reals.resize(static_cast<std::size_t>(want));
        } catch (const std::bad_alloc&) {
            return 0;
        }
        // Set only after both arrays have grown. If the second resize fails, the old capacity
        // stands, count and tag are unchanged, and the next call tries both again.
        store->capacity = want;
    }
    const auto at = static_cast<std::size_t>(RECWORDS * n);
    store->ints[at] = *sourceLine;
    store->ints[at + 1] = *errnum;
    for (int i = 0; i < 4; ++i) store->ints[at + 2 + i] = record->INTS[i];
    for (int i = 0; i < 5; ++i) store->reals[at + i] = record->REALS[i];
    // The flag travels as a double because the line, the error number and four integers already
    // fill the six integer words.
    store->reals[at + 5] = *constFlag != 0 ? 1.0 : 0.0;
    store->count = n + 1;
    tags[*sp - 1] = n + 1;
    return 1;
}

void RAISEDEFERRED(std::int32_t*, KSMTYPE*, ERRSTATERECORD* record, std::int32_t* sourceLine,
                   std::int32_t* errnum, const DEFERREDSTORE* store, const std::int32_t* tags,
                   const std::int32_t* sp, std::int32_t* constFlag) {
    const std::int32_t r = tags[*sp - 1];
    // A tag that names no record leaves the outputs untouched, so the caller must preset them to
    // what it wants in that case.
    if (r < 1 || r > store->count) return;
    const auto at = static_cast<std::size_t>(RECWORDS * (r - 1));
    *sourceLine = store->ints[at];
    *errnum = store->ints[at + 1];
    for (int i = 0; i < 4; ++i) record->INTS[i] = store->ints[at + 2 + i];
    for (int i = 0; i < 5; ++i) record->REALS[i] = store->reals[at + i];
    *constFlag = store->reals[at + 5] != 0 ? 1 : 0;
}

void FMTERRREF(std::int32_t* pool, KSMTYPE* state, const std::int32_t* attr,
               const std::int32_t* set, const double* values, char* text,
               std::int32_t* length) {
    // The text buffer needs room for this many characters; the clamp keeps LINECAP from asking for
    // none or for more than KSM_TEXTLEN.
    const std::size_t cap =
        static_cast<std::size_t>(std::clamp(state->LINECAP, 1, KSM_TEXTLEN));
    *length = 0;
    std::int32_t q = *set;
    // The range test runs first, so SETDIM sees only set numbers within the table.
    const std::int32_t dim = (*set >= 1 && *set <= state->NUMSETS) ? SETDIM(pool, state, &q) : -1;
    if (*attr < 1 || *attr > state->SYMTABS[SYMKIND_ATTR].COUNT || dim < 1) {
        std::memset(text, ' ', cap);
        return;
    }
    std::string out = msgfmt::symbolName(pool, state, SYMKIND_ATTR, *attr) + "(";
    bool whole = true;
    for (std::int32_t i = 0; i < dim; ++i) {
        const std::string item = (i > 0 ? "," : "") + msgfmt::realG16(values[i]);
        // An index that does not fit is dropped whole. With cap 10, "COST(" and items "1", ",2",
        // ",30" stop at "COST(1,2": the last would make 11, and no closing parenthesis follows.
        if (out.size() + item.size() > cap) {
            whole = false;
            break;
        }
        out += item;
    }
    if (whole && out.size() < cap) out += ')';
    // Needed when the name and its parenthesis alone exceed cap, since the loop checks the length
    // only when adding an index.
    out.resize(std::min(out.size(), cap));
    std::memcpy(text, out.data(), out.size());
    *length = static_cast<std::int32_t>(out.size());
}

}  // extern "C"
