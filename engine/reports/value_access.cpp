#include "engine/reports/value_access.h"

#include <algorithm>
#include <cstring>

#include "engine/compiler/compile_driver.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"

namespace {

enum class Width { Int, Wide, Real };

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

constexpr std::int64_t kGiga = std::int64_t{1} << 30;

std::int64_t usedWords(const KSMTYPE* s) { return std::max<std::int64_t>(0, s->POOLWORDS - s->FREEWORDS); }

// Model text length: the line-end word after the last line, less one.
std::int32_t modelChars(std::int32_t* pool, KSMTYPE* s) {
    if (s->NUMLINES < 1 || s->LINETAB < 1) return 0;
    if (s->BLKSIZE[s->LINETAB] < s->NUMLINES + 1) return 0;
    // The line-start table has one entry beyond the last line.
    const std::int32_t* starts = blockPtr<std::int32_t>(pool, s, s->LINETAB);
    return std::max(0, starts[s->NUMLINES] - 1);
}

std::int32_t intEntry(std::int32_t* pool, const KSMTYPE* s, std::int32_t h, std::int32_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || i > s->BLKSIZE[h]) return 0;
    return blockPtr<std::int32_t>(pool, s, h)[i - 1];
}

// The structural analysis fixes the first GENBASE rows and columns; the rest are solved.
bool generated(const KSMTYPE* s) { return s->LASTGENROW > 0 || s->NUMVARSTOTAL > 0; }

std::int32_t unfixedVariables(const KSMTYPE* s) {
    return generated(s) ? std::max(0, s->NUMVARSTOTAL - s->GENBASE) : 0;
}

std::int32_t firstScalarRow(const KSMTYPE* s) {
    return s->LASTGENROW > s->GENBASE ? s->GENBASE + 1 : 0;
}

// -1 minimise, 1 maximise, 0 without an objective row.
std::int32_t objectiveSense(std::int32_t* pool, const KSMTYPE* s) {
    if (s->OBJROW < 1) return 0;
    return intEntry(pool, s, s->ROWTYPECODES, s->OBJROW) / 2;
}

// Start word of a model-text block in the pool; 0 when the block does not exist.
std::int32_t startWord(const KSMTYPE* s, std::int32_t h) {
    if (h < 1 || h > KSM_MAXHANDLES || s->BLKSIZE[h] < 1) return 0;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(s->BLKSTART[h], 0, INT32_MAX));
}

std::int32_t globalQuadratic(const KSMTYPE* s) {
    const bool quadratic = s->MODELCLASS >= 4 && s->MODELCLASS <= 6;
    return quadratic && s->OPTIONCOPIES.GLOBAL >= 1 ? 1 : 0;
}

Slot slotOf(std::int32_t* pool, KSMTYPE* s, std::int32_t code) {
    OptionCopies& o = s->OPTIONCOPIES;
    switch (code) {
    case 1: return intSlot(o.OUTLEVEL);
    case 2: return realSlot(o.IPTOLR);
    case 3: return intSlot(o.HURDLEFLAG);
    case 4: return realSlot(o.HURDLE);
    case 5: return intSlot(s->NUMLINES);
    case 6: return intSlot(s->LASTROW);
    case 7: return intSlot(s->NUMVARSTOTAL);
    case 8: return intSlot(s->NUMINTVARS);
    case 10: return computed(static_cast<std::int32_t>(usedWords(s) % kGiga));
    case 11: return computed(static_cast<std::int32_t>(std::min<std::int64_t>(s->POOLWORDS, INT32_MAX)));
    case 14: return intSlot(s->CONSOLECHANNEL);
    case 15: {
        Slot x{Width::Wide};
        x.w = reinterpret_cast<std::uint64_t*>(&s->CMDINPUT);
        return x;
    }
    case 16: return intSlot(o.LINLEN);
    case 17: return realSlot(o.ILFTOL);
    case 18: return realSlot(o.FLFTOL);
    case 19: return realSlot(o.INFTOL);
    case 20: return realSlot(o.FNFTOL);
    // Block placement belongs to the pool's own manager: a start word is only read.
    case 21: return computed(startWord(s, s->LINETAB));
    case 22: return computed(startWord(s, s->TEXTBLK));
    case 23: return realSlot(o.RELINT);
    case 24: return intSlot(o.LENPAG);
    case 25: return intSlot(s->SOLSTATUS);
    case 26: return intSlot(s->MODELHIDDEN);
    case 27: return intSlot(s->OBJROW);
    case 28: return computed(unfixedVariables(s));
    case 29: return intSlot(s->TRACELEVEL);
    case 30: return computed(modelChars(pool, s));
    case 31: return intSlot(s->NUMSCALARS);
    case 32: return intSlot(s->SYMTABS[SYMKIND_ATTR].COUNT);
    case 33: return intSlot(s->SYMTABS[SYMKIND_ROW].COUNT);
    case 34: return intSlot(o.OROUTE);
    case 35: return intSlot(o.STAWIN);
    case 36: return intSlot(o.WNLINE);
    case 37: return intSlot(o.WNTRIM);
    case 38: return intSlot(o.ITRLIM);
    case 39: return intSlot(o.TIMLIM);
    case 40: return intSlot(s->GENROWCOUNT);
    case 41: return intSlot(o.ERRDLG);
    case 42: {
        Slot x{Width::Wide};
        x.w = &s->CUROUTPUT;
        return x;
    }
    case 43: {
        Slot x{Width::Wide};
        x.w = &s->SCREENCHANNEL;
        return x;
    }
    case 51: return computed(firstScalarRow(s));
    case 52: return intSlot(s->ROWSLACKS);
    case 53: return intSlot(s->VARVALUES);
    case 54: return intSlot(s->VARRANGEA);
    case 60: return intSlot(o.SCLRLM);
    case 61: return intSlot(s->NONUNIQUECOUNT);
    case 62: return intSlot(o.SCLRDL);
    case 63: return intSlot(o.PRNCLR);
    case 64: return realSlot(o.CUTOFF);
    case 65: return computed(objectiveSense(pool, s));
    case 66: return intSlot(o.MXMEMB);
    case 67: return intSlot(s->NUMVARS);
    case 68: return intSlot(s->NUMROWS);
    case 70: return intSlot(s->LASTERRNO);
    case 72: return intSlot(s->OLDSYNTAX);
    case 73: return intSlot(o.LNRISE);
    case 76: return computed(KSM_TEXTLEN);
    case 77: return intSlot(s->NUMSETS);
    case 78: return intSlot(o.MREGEN);
    case 79: return intSlot(s->KBESTSTORED);
    case 80: {
        const std::int64_t u = usedWords(s);
        return computed(u > kGiga - 1 ? static_cast<std::int32_t>(u / kGiga) : 0);
    }
    case 81: return intSlot(s->OUTSUPPRESS);
    case 83: return intSlot(s->TITLELEN);
    case 85: return intSlot(s->SOLVEDEPTH);  // SOLVER calls in progress
    case 86: return intSlot(s->POSDCOUNT);
    case 88: return intSlot(s->MODELCLASS);
    case 89: return intSlot(s->CALCRUNNING);
    case 90: return intSlot(s->ERRINT1);
    case 91: return intSlot(s->ERRINT2);
    case 92: return intSlot(s->ERRINT3);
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
        std::memset(copy, ' ', sizeof copy);
        std::memcpy(copy, text, strnlen(text, KSM_TEXTLEN));
        std::memcpy(state->ERRTEXT, copy, KSM_TEXTLEN);
        state->ERRTEXT[KSM_TEXTLEN] = '\0';
    } else {
        std::memcpy(text, state->ERRTEXT, KSM_TEXTLEN);
    }
    return 0;
}

}  // extern "C"
