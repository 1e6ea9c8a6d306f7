/*
 * Gives the front end one engine value per call, picked by an integer code, in either direction.
 * LINKTOKESM first answers the few codes that need their own handling; for the rest slotOf turns
 * the code into a Slot, which either points into the engine state or carries a number worked out
 * on the spot. One final switch then copies between that address and the caller's argument.
 * LINKTOKESMTEXT works apart from this and moves the message text as a fixed-width field.
 */
#include "engine/reports/value_access.h"

#include <algorithm>
#include <cstring>

#include "engine/compiler/compile_driver.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"

namespace {

// Picks the pointer of a Slot that counts and the caller's argument it pairs with: Int and Wide
// travel through the integer argument, Real through the real one.
enum class Width { Int, Wide, Real };

// A known, writable slot has just the pointer that matches its width set. Read-only and unknown
// slots have no pointer at all yet keep the default width Int, so both flags must be tested before
// the width is used.
struct Slot {
    Width width = Width::Int;
    std::int32_t* i = nullptr;
    std::uint64_t* w = nullptr;
    double* d = nullptr;
    std::int32_t fixed = 0;  // value of a computed, read-only code
    bool readOnly = false;
    bool known = true;
};

Slot intSlot(std::int32_t& v) { return Slot{Width::Int, &v}; }
Slot realSlot(double& v) { return Slot{Width::Real, nullptr, nullptr, &v}; }
Slot computed(std::int32_t v) {
    Slot s;
    s.fixed = v;
    s.readOnly = true;
    return s;
}

// Used words are reported in two 32-bit parts, low + high * 2^30: 2500000000 words read as low
// 352516352 and high 2.
constexpr std::int64_t kGiga = std::int64_t{1} << 30;

std::int64_t usedWords(const KSMTYPE* s) { return std::max<std::int64_t>(0, s->POOLWORDS - s->FREEWORDS); }

// Model text length: the line-end word after the last line, less one.
std::int32_t modelChars(std::int32_t* pool, KSMTYPE* s) {
    if (s->NUMLINES < 1 || s->LINETAB < 1) return 0;
    // The entry read below is number NUMLINES counted from 0, so the block must hold NUMLINES + 1
    // of them; a shorter table counts as no text.
    if (s->BLKSIZE[s->LINETAB] < s->NUMLINES + 1) return 0;
    // The line-start table has one entry beyond the last line.
    const std::int32_t* starts = blockPtr<std::int32_t>(pool, s, s->LINETAB);
    return std::max(0, starts[s->NUMLINES] - 1);
}

std::int32_t intEntry(std::int32_t* pool, const KSMTYPE* s, std::int32_t h, std::int32_t i) {
    // Entries count from 1 here. A handle or index out of range gives 0, which a caller cannot
    // tell from a stored 0.
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || i > s->BLKSIZE[h]) return 0;
    return blockPtr<std::int32_t>(pool, s, h)[i - 1];
}

// The structural analysis fixes the first GENBASE rows and columns; the rest are solved.
bool generated(const KSMTYPE* s) { return s->LASTGENROW > 0 || s->NUMVARSTOTAL > 0; }

std::int32_t unfixedVariables(const KSMTYPE* s) {
    // With NUMVARSTOTAL 120 and GENBASE 20 this gives 100; a GENBASE above the total gives 0, not
    // a negative count.
    return generated(s) ? std::max(0, s->NUMVARSTOTAL - s->GENBASE) : 0;
}

std::int32_t firstScalarRow(const KSMTYPE* s) {
    return s->LASTGENROW > s->GENBASE ? s->GENBASE + 1 : 0;
}

// -1 minimise, 1 maximise, 0 without an objective row.
std::int32_t objectiveSense(std::int32_t* pool, const KSMTYPE* s) {
    if (s->OBJROW < 1) return 0;
    // Integer division drops the fraction towards zero: row codes -2 and 2 give -1 and 1, while
    // -1, 0 and 1 give 0.
    return intEntry(pool, s, s->ROWTYPECODES, s->OBJROW) / 2;
}

// Start word of a model-text block in the pool; 0 when the block does not exist.
std::int32_t startWord(const KSMTYPE* s, std::int32_t h) {
    if (h < 1 || h > KSM_MAXHANDLES || s->BLKSIZE[h] < 1) return 0;
    // A start beyond the 32-bit range is held at INT32_MAX instead of wrapping to a negative
    // number.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(s->BLKSTART[h], 0, INT32_MAX));
}

std::int32_t globalQuadratic(const KSMTYPE* s) {
    const bool quadratic = s->MODELCLASS >= 4 && s->MODELCLASS <= 6;
    return quadratic && s->OPTIONCOPIES.GLOBAL >= 1 ? 1 : 0;
}

Slot slotOf(std::int32_t* pool, KSMTYPE* s, std::int32_t code) {
    OptionCopies& o = s->OPTIONCOPIES;
    switch (code) {
    case LK_TERSEO: return intSlot(o.OUTLEVEL);
    case LK_IPTOLR: return realSlot(o.IPTOLR);
    case LK_HURDLESET: return intSlot(o.HURDLEFLAG);
    case LK_HURDLE: return realSlot(o.HURDLE);
    case LK_MODELLINES: return intSlot(s->NUMLINES);
    case LK_LASTROW: return intSlot(s->LASTROW);
    case LK_GENCOUNT7: return intSlot(s->NUMVARSTOTAL);
    case LK_NINTVARS: return intSlot(s->NUMINTVARS);
    case LK_MEMUSEDLOW: return computed(static_cast<std::int32_t>(usedWords(s) % kGiga));
    case LK_POOLWORDS: return computed(static_cast<std::int32_t>(std::min<std::int64_t>(s->POOLWORDS, INT32_MAX)));
    case LK_CONSOLECHAN: return intSlot(s->CONSOLECHANNEL);
    case LK_CMDINPUT: {
        Slot x{Width::Wide};
        x.w = reinterpret_cast<std::uint64_t*>(&s->CMDINPUT);
        return x;
    }
    case LK_LINLEN: return intSlot(o.LINLEN);
    case LK_ILFTOL: return realSlot(o.ILFTOL);
    case LK_FLFTOL: return realSlot(o.FLFTOL);
    case LK_INFTOL: return realSlot(o.INFTOL);
    case LK_FNFTOL: return realSlot(o.FNFTOL);
    // Block placement belongs to the pool's own manager: a start word is only read.
    case LK_LINEENDSBASE: return computed(startWord(s, s->LINETAB));
    case LK_TEXTBASE: return computed(startWord(s, s->TEXTBLK));
    case LK_RELINT: return realSlot(o.RELINT);
    case LK_LENPAG: return intSlot(o.LENPAG);
    case LK_SOLSTATUS: return intSlot(s->SOLSTATUS);
    case LK_HIDDEN: return intSlot(s->MODELHIDDEN);
    case LK_OBJROW: return intSlot(s->OBJROW);
    case LK_GENCOUNT28: return computed(unfixedVariables(s));
    case LK_TRACELEVEL: return intSlot(s->TRACELEVEL);
    case LK_MODELCHARS: return computed(modelChars(pool, s));
    case LK_NSCALARS: return intSlot(s->NUMSCALARS);
    case LK_NATTRS: return intSlot(s->SYMTABS[SYMKIND_ATTR].COUNT);
    case LK_NROWNAMES: return intSlot(s->SYMTABS[SYMKIND_ROW].COUNT);
    case LK_OROUTE: return intSlot(o.OROUTE);
    case LK_STAWIN: return intSlot(o.STAWIN);
    case LK_WNLINE: return intSlot(o.WNLINE);
    case LK_WNTRIM: return intSlot(o.WNTRIM);
    case LK_ITRLIM: return intSlot(o.ITRLIM);
    case LK_TIMLIM: return intSlot(o.TIMLIM);
    case LK_GENCOUNT40: return intSlot(s->GENROWCOUNT);
    case LK_ERRDLG: return intSlot(o.ERRDLG);
    case LK_OUTCHAN: {
        Slot x{Width::Wide};
        x.w = &s->CUROUTPUT;
        return x;
    }
    case LK_SCREENCHAN: {
        Slot x{Width::Wide};
        x.w = &s->SCREENCHANNEL;
        return x;
    }
    case LK_FIRSTROW: return computed(firstScalarRow(s));
    case LK_ROWVALH: return intSlot(s->ROWSLACKS);
    case LK_VARVALH: return intSlot(s->VARVALUES);
    case LK_SENSH: return intSlot(s->VARRANGEA);
    case LK_SCLRLM: return intSlot(o.SCLRLM);
    case LK_GENFIELD61: return intSlot(s->NONUNIQUECOUNT);
    case LK_SCLRDL: return intSlot(o.SCLRDL);
    case LK_PRNCLR: return intSlot(o.PRNCLR);
    case LK_CUTOFF: return realSlot(o.CUTOFF);
    case LK_OBJSENSE: return computed(objectiveSense(pool, s));
    case LK_MXMEMB: return intSlot(o.MXMEMB);
    case LK_NVARS: return intSlot(s->NUMVARS);
    case LK_NROWS: return intSlot(s->NUMROWS);
    case LK_MSGNO: return intSlot(s->LASTERRNO);
    case LK_OLDSYNTAX: return intSlot(s->OLDSYNTAX);
    case LK_LNRISE: return intSlot(o.LNRISE);
    case LK_LINECAP: return computed(KSM_TEXTLEN);
    case LK_NSETS: return intSlot(s->NUMSETS);
    case LK_MREGEN: return intSlot(o.MREGEN);
    case LK_NKBEST: return intSlot(s->KBESTSTORED);
    case LK_MEMUSEDHIGH: {
        const std::int64_t u = usedWords(s);
        return computed(u > kGiga - 1 ? static_cast<std::int32_t>(u / kGiga) : 0);
    }
    case LK_OUTSUPPRESS: return intSlot(s->OUTSUPPRESS);
    case LK_TITLELEN: return intSlot(s->TITLELEN);
    case LK_SOLVEDEPTH: return intSlot(s->SOLVEDEPTH);  // SOLVER calls in progress
    // Code 86 reaches POSDCOUNT; the value of MODELCLASS itself has code 88.
    case LK_MODELCLASS: return intSlot(s->POSDCOUNT);
    case LK_MODELCLASS2: return intSlot(s->MODELCLASS);
    case LK_CALCRUNNING: return intSlot(s->CALCRUNNING);
    case LK_MSGLEN1: return intSlot(s->ERRINT1);
    case LK_MSGOBJ: return intSlot(s->ERRINT2);
    case LK_MSGLEN3: return intSlot(s->ERRINT3);
    // Codes 69 and 87 have no case here and would end up as unknown; LINKTOKESM must catch them
    // before it calls.
    default: {
        Slot x;
        x.known = false;
        return x;
    }
    }
}

}  // namespace

extern "C" {

std::int32_t LINKTOKESM(std::int32_t* pool, KSMTYPE* state, std::int32_t* direction,
                        std::int32_t* code, double* real, std::int32_t* integer) {
    const bool write = *direction == 1;
    // The stability flag: any nonzero write is true, and it reads as 1 or 0.
    if (*code == 87) {
        if (write) state->STABILITY = *integer != 0 ? 1 : 0;
        else *integer = state->STABILITY != 0 ? 1 : 0;
        return 0;
    }
    // Answered in either direction.
    if (*code == 69) {
        *integer = globalQuadratic(state);
        return 0;
    }
    // The older syntax is switched through the compiler, which adjusts options with it.
    if (*code == 72 && write) {
        // Only the write is caught here; a read of 72 goes on to slotOf. The compiler gets a copy,
        // so the caller's integer stays as it was.
        std::int32_t on = *integer;
        SETLPSYNTAX(state, &on);
        return 0;
    }
    const Slot slot = slotOf(pool, state, *code);
    if (!slot.known) {
        if (!write) {
            *integer = -1;
            *real = -1.0;
        }
        return 0;
    }
    // Writes end here too, before the switch could follow the null pointer of a computed slot.
    if (slot.readOnly) {
        if (!write) *integer = slot.fixed;
        return 0;
    }
    switch (slot.width) {
    case Width::Int:
        if (write) *slot.i = *integer;
        else *integer = *slot.i;
        break;
    case Width::Wide: {
        // Eight bytes are moved here, so the caller must have a 64-bit variable behind integer for
        // these codes.
        auto* wide = reinterpret_cast<std::uint64_t*>(integer);
        if (write) *slot.w = *wide;
        else *wide = *slot.w;
        break;
    }
    case Width::Real:
        if (write) *slot.d = *real;
        else *real = *slot.d;
        break;
    }
    return 0;
}

std::int32_t LINKTOKESMTEXT(std::int32_t*, KSMTYPE* state, std::int32_t* direction,
                            std::int32_t* code, char* text) {
    if (*code != 1) return 0;
    if (*direction == 1) {
        char copy[KSM_TEXTLEN];
        // Blanks first, then the text: "ABC" is stored as three letters and 797 blanks, so nothing
        // of a longer earlier message stays behind. The local copy also lets text point into
        // ERRTEXT itself.
        std::memset(copy, ' ', sizeof copy);
        std::memcpy(copy, text, strnlen(text, KSM_TEXTLEN));
        std::memcpy(state->ERRTEXT, copy, KSM_TEXTLEN);
        state->ERRTEXT[KSM_TEXTLEN] = '\0';
    } else {
        // The full width is copied and no NUL is added, so the buffer needs 800 bytes and the
        // caller must go by the length.
        std::memcpy(text, state->ERRTEXT, KSM_TEXTLEN);
    }
    return 0;
}

}  // extern "C"
