/*
 * Sets the engine's parameters, by name from code or through the SET dialogue. Each value lives
 * twice: in the table PARAMIVAL and PARAMDVAL, indexed by parameter number, and in the working
 * copies in OPTIONCOPIES. COLLECTPARAMS copies the working values into the table and
 * APPLYPARAMTABLE copies the table back, both through kCopies. Since a change to one parameter
 * ends by applying the whole table, the table must be current beforehand, which is why SETCMD
 * collects first. SETCMD then asks for a parameter and a value, hands them to SETPARAMBYNAME for
 * checking and storing, and lists the change.
 */
#include "engine/solver/parameter_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/config.h"
#include "engine/core/command_dialogue.h"
#include "engine/core/host.h"
#include "engine/core/option_copies.h"
#include "engine/core/output_channels.h"
#include "engine/generate/thread_count.h"
#include "engine/messages/errmsh.h"

namespace {

// The working copies of parameter i: an integer field, a real field, or both.
struct CopySlot {
    // Either pointer may be null, meaning the parameter has no copy of that kind; both copying
    // loops test for it.
    std::int32_t OptionCopies::*intCopy;
    double OptionCopies::*realCopy;
};

// Indexed by parameter number, so the order must match PARAMTABLE; entry 0 is a placeholder
// because numbering starts at 1. An entry with both pointers pairs an on/off flag with its real
// value. A slot left empty is skipped by the copying loops, so that parameter would never reach
// its working copy.
constexpr CopySlot kCopies[KSM_NUMPARAMS + 1] = {
    {nullptr, nullptr},
    {nullptr, &OptionCopies::ILFTOL},  // 1 ILFTOL
    {nullptr, &OptionCopies::FLFTOL},  // 2 FLFTOL
    {nullptr, &OptionCopies::INFTOL},  // 3 INFTOL
    {nullptr, &OptionCopies::FNFTOL},  // 4 FNFTOL
    {nullptr, &OptionCopies::RELINT},  // 5 RELINT
    {nullptr, &OptionCopies::NOPTOL},  // 6 NOPTOL
    {&OptionCopies::ITRSLW, nullptr},  // 7 ITRSLW
    {&OptionCopies::DERCMP, nullptr},  // 8 DERCMP
    {&OptionCopies::ITRLIM, nullptr},  // 9 ITRLIM
    {&OptionCopies::TIMLIM, nullptr},  // 10 TIMLIM
    {&OptionCopies::OBJCTS, nullptr},  // 11 OBJCTS
    {&OptionCopies::MXMEMB, nullptr},  // 12 MXMEMB
    {&OptionCopies::CUTAPP, nullptr},  // 13 CUTAPP
    {nullptr, &OptionCopies::ABSINT},  // 14 ABSINT
    {&OptionCopies::HEURIS, nullptr},  // 15 HEURIS
    {&OptionCopies::HURDLEFLAG, &OptionCopies::HURDLE},  // 16 HURDLE
    {nullptr, &OptionCopies::IPTOLA},  // 17 IPTOLA
    {nullptr, &OptionCopies::IPTOLR},  // 18 IPTOLR
    {&OptionCopies::TIM2RL, nullptr},  // 19 TIM2RL
    {&OptionCopies::NODESL, nullptr},  // 20 NODESL
    {&OptionCopies::LENPAG, nullptr},  // 21 LENPAG
    {&OptionCopies::LINLEN, nullptr},  // 22 LINLEN
    {&OptionCopies::OUTLEVEL, nullptr},  // 23 TERSEO
    {&OptionCopies::STAWIN, nullptr},  // 24 STAWIN
    {&OptionCopies::SPLASH, nullptr},  // 25 SPLASH
    {&OptionCopies::OROUTE, nullptr},  // 26 OROUTE
    {&OptionCopies::WNLINE, nullptr},  // 27 WNLINE
    {&OptionCopies::WNTRIM, nullptr},  // 28 WNTRIM
    {&OptionCopies::STABAR, nullptr},  // 29 STABAR
    {&OptionCopies::FILFMT, nullptr},  // 30 FILFMT
    {&OptionCopies::TOOLBR, nullptr},  // 31 TOOLBR
    {&OptionCopies::CHKDUP, nullptr},  // 32 CHKDUP
    {&OptionCopies::ECHOIN, nullptr},  // 33 ECHOIN
    {&OptionCopies::ERRDLG, nullptr},  // 34 ERRDLG
    {&OptionCopies::USEPNM, nullptr},  // 35 USEPNM
    {&OptionCopies::NSTEEP, nullptr},  // 36 NSTEEP
    {&OptionCopies::NCRASH, nullptr},  // 37 NCRASH
    {&OptionCopies::NSLPDR, nullptr},  // 38 NSLPDR
    {&OptionCopies::SELCON, nullptr},  // 39 SELCON
    {&OptionCopies::PRBLVL, nullptr},  // 40 PRBLVL
    {&OptionCopies::SOLVEL, nullptr},  // 41 SOLVEL
    {&OptionCopies::REDUCE, nullptr},  // 42 REDUCE
    {&OptionCopies::SCALEM, nullptr},  // 43 SCALEM
    {&OptionCopies::PRIMPR, nullptr},  // 44 PRIMPR
    {&OptionCopies::DUALPR, nullptr},  // 45 DUALPR
    {&OptionCopies::DUALCO, nullptr},  // 46 DUALCO
    {&OptionCopies::RCMPSN, nullptr},  // 47 RCMPSN
    {&OptionCopies::MREGEN, nullptr},  // 48 MREGEN
    {&OptionCopies::BRANDR, nullptr},  // 49 BRANDR
    {&OptionCopies::BRANPR, nullptr},  // 50 BRANPR
    {nullptr, &OptionCopies::CUTOFF},  // 51 CUTOFF
    {&OptionCopies::STRONG, nullptr},  // 52 STRONG
    {&OptionCopies::REOPTB, nullptr},  // 53 REOPTB
    {&OptionCopies::REOPTX, nullptr},  // 54 REOPTX
    {&OptionCopies::MAXCTP, nullptr},  // 55 MAXCTP
    {nullptr, &OptionCopies::RCTLIM},  // 56 RCTLIM
    {&OptionCopies::GUBCTS, nullptr},  // 57 GUBCTS
    {&OptionCopies::FLWCTS, nullptr},  // 58 FLWCTS
    {&OptionCopies::LFTCTS, nullptr},  // 59 LFTCTS
    {&OptionCopies::PLOCTS, nullptr},  // 60 PLOCTS
    {&OptionCopies::DISCTS, nullptr},  // 61 DISCTS
    {&OptionCopies::KNPCTS, nullptr},  // 62 KNPCTS
    {&OptionCopies::LATCTS, nullptr},  // 63 LATCTS
    {&OptionCopies::GOMCTS, nullptr},  // 64 GOMCTS
    {&OptionCopies::COFCTS, nullptr},  // 65 COFCTS
    {&OptionCopies::GCDCTS, nullptr},  // 66 GCDCTS
    {&OptionCopies::SCLRLM, nullptr},  // 67 SCLRLM
    {&OptionCopies::SCLRDL, nullptr},  // 68 SCLRDL
    {&OptionCopies::PRNCLR, nullptr},  // 69 PRNCLR
    {&OptionCopies::MULTIS, nullptr},  // 70 MULTIS
    {&OptionCopies::USEQPR, nullptr},  // 71 USEQPR
    {&OptionCopies::GLOBAL, nullptr},  // 72 GLOBAL
    {&OptionCopies::LNRISE, nullptr},  // 73 LNRISE
    {nullptr, &OptionCopies::LNBIGM},  // 74 LNBIGM
    {nullptr, &OptionCopies::LNDLTA},  // 75 LNDLTA
    {&OptionCopies::BASCTS, nullptr},  // 76 BASCTS
    {&OptionCopies::MAXCTR, nullptr},  // 77 MAXCTR
    {&OptionCopies::HUMNTM, nullptr},  // 78 HUMNTM
    {&OptionCopies::DECOMP, nullptr},  // 79 DECOMP
    {nullptr, &OptionCopies::GLBOPT},  // 80 GLBOPT
    {nullptr, &OptionCopies::GLBDLT},  // 81 GLBDLT
    {nullptr, &OptionCopies::GLBVBD},  // 82 GLBVBD
    {&OptionCopies::GLBUBD, nullptr},  // 83 GLBUBD
    {&OptionCopies::GLBBRN, nullptr},  // 84 GLBBRN
    {&OptionCopies::GLBBXS, nullptr},  // 85 GLBBXS
    {&OptionCopies::GLBREF, nullptr},  // 86 GLBREF
    {&OptionCopies::SUBOUT, nullptr},  // 87 SUBOUT
    {&OptionCopies::NLPVER, nullptr},  // 88 NLPVER
    {&OptionCopies::DBGCLD, nullptr},  // 89 DBGCLD
    {&OptionCopies::DBGWRM, nullptr},  // 90 DBGWRM
    {&OptionCopies::LCRASH, nullptr},  // 91 LCRASH
    {&OptionCopies::BCROSS, nullptr},  // 92 BCROSS
    {&OptionCopies::LOWMEM, nullptr},  // 93 LOWMEM
    {&OptionCopies::FILOUT, nullptr},  // 94 FILOUT
    {&OptionCopies::DBGLVL, nullptr},  // 95 DBGLVL
    {&OptionCopies::UNARYM, nullptr},  // 96 UNARYM
    {&OptionCopies::LINEAR, nullptr},  // 97 LINEAR
    {nullptr, &OptionCopies::LOPTOL},  // 98 LOPTOL
    {&OptionCopies::SECORD, nullptr},  // 99 SECORD
    {&OptionCopies::NONNEG, nullptr},  // 100 NONNEG
    {nullptr, &OptionCopies::BIGMVL},  // 101 BIGMVL
    {&OptionCopies::KILLSC, nullptr},  // 102 KILLSC
    {&OptionCopies::TATSLV, nullptr},  // 103 TATSLV
    {&OptionCopies::KBESTS, nullptr},  // 104 KBESTS
    {&OptionCopies::LCORES, nullptr},  // 105 LCORES
    {&OptionCopies::LCORE1, nullptr},  // 106 LCORE1
    {&OptionCopies::LCORE2, nullptr},  // 107 LCORE2
    {&OptionCopies::LCORE3, nullptr},  // 108 LCORE3
    {&OptionCopies::LCORE4, nullptr},  // 109 LCORE4
    {nullptr, &OptionCopies::SCALEW},  // 110 SCALEW
    {&OptionCopies::REFRAQ, nullptr},  // 111 REFRAQ
    {&OptionCopies::SPSMSZ, nullptr},  // 112 SPSMSZ
    {&OptionCopies::SPSCON, nullptr},  // 113 SPSCON
    {&OptionCopies::SPSEED, nullptr},  // 114 SPSEED
    {&OptionCopies::SPMTHD, nullptr},  // 115 SPMTHD
    {&OptionCopies::SPEXPV, nullptr},  // 116 SPEXPV
    {&OptionCopies::SPMAXS, nullptr},  // 117 SPMAXS
    {&OptionCopies::PRECIS, nullptr},  // 118 PRECIS
    {&OptionCopies::LOOPOP, nullptr},  // 119 LOOPOP
    {&OptionCopies::HEUCUT, nullptr},  // 120 HEUCUT
    {&OptionCopies::NUMBIN, nullptr},  // 121 NUMBIN
    {nullptr, &OptionCopies::SPBIGM},  // 122 SPBIGM
    {&OptionCopies::NSLPSV, nullptr},  // 123 NSLPSV
    {&OptionCopies::FORCEB, nullptr},  // 124 FORCEB
    {&OptionCopies::NTHRDS, nullptr},  // 125 NTHRDS
    {&OptionCopies::MTMODE, nullptr},  // 126 MTMODE
    {&OptionCopies::BNPBLK, nullptr},  // 127 BNPBLK
    {&OptionCopies::BNPHEU, nullptr},  // 128 BNPHEU
    {&OptionCopies::REPROD, nullptr},  // 129 REPROD
    {nullptr, &OptionCopies::STARTP},  // 130 STARTP
    {&OptionCopies::HRDLMSFLAG, &OptionCopies::HRDLMS},  // 131 HRDLMS
    {&OptionCopies::SOLVLG, nullptr},  // 132 SOLVLG
    {&OptionCopies::SPSCEN, nullptr},  // 133 SPSCEN
    {&OptionCopies::SEPCHR, nullptr},  // 134 SEPCHR
    {&OptionCopies::XSOLVR, nullptr},  // 135 XSOLVR
    {&OptionCopies::CLRAPI, nullptr},  // 136 CLRAPI
    {&OptionCopies::SPERRC, nullptr},  // 137 SPERRC
    {&OptionCopies::BASEYR, nullptr},  // 138 BASEYR
    {&OptionCopies::IPSTRT, nullptr},  // 139 IPSTRT
};

// Printed when a SET command ends without a change, in some cases after a more specific message.
constexpr std::int32_t kErrDisregarded = 61;
// Goes with ERRINT1, the number typed, and ERRINT2, the highest valid number.
constexpr std::int32_t kErrIndex = 128;
// Goes with the parameter number in ERRINT1.
constexpr std::int32_t kErrValue = 129;
// Goes with the unknown name, blank-padded, in ERRTEXT.
constexpr std::int32_t kErrName = 130;

// Names are compared on six characters, so DEFAULT is cut to this before the comparison.
constexpr std::string_view kDefaultName = "DEFAUL";

// Leaves an empty C string in a blank-filled field. The last write is at index KSM_TEXTLEN, so the
// field must have KSM_TEXTLEN + 1 characters.
void clearModuleName(KSMTYPE* state) {
    std::memset(state->XSOLVRTEXT, ' ', KSM_TEXTLEN);
    state->XSOLVRTEXT[0] = '\0';
    state->XSOLVRTEXT[KSM_TEXTLEN] = '\0';
}

// Returns a copy without trailing blanks, which stays valid when the field is cleared or
// overwritten; SETCMD relies on this to put an old name back.
std::string moduleName(const KSMTYPE* state) {
    std::size_t n = 0;
    while (n < KSM_TEXTLEN && state->XSOLVRTEXT[n] != '\0') ++n;
    while (n > 0 && state->XSOLVRTEXT[n - 1] == ' ') --n;
    return std::string(state->XSOLVRTEXT, n);
}

// The field is cleared before the copy, so name must not be a view into XSOLVRTEXT itself. Names
// longer than KSM_TEXTLEN - 1 characters are cut to leave room for the NUL.
void setModuleName(KSMTYPE* state, std::string_view name) {
    clearModuleName(state);
    const std::size_t n = std::min<std::size_t>(name.size(), KSM_TEXTLEN - 1);
    std::memcpy(state->XSOLVRTEXT, name.data(), n);
    state->XSOLVRTEXT[n] = '\0';
}

// A six-character name: up to its first NUL, blank-padded.
std::string sixChars(const char* name) {
    std::string s(6, ' ');
    // Stops after six characters, so a name of exactly six needs no NUL. Letter case is kept, and
    // a lower-case name does not match an upper-case one.
    for (std::size_t i = 0; i < 6 && name[i] != '\0'; ++i) s[i] = name[i];
    return s;
}

std::int32_t effectiveIntMax(const ParamDef& def) {
    // NOUPPERLIMIT is a marker in the table, not a bound to compare with; an integer without a
    // maximum is still held to INTPARAMLIMIT.
    return def.intMax == NOUPPERLIMIT ? INTPARAMLIMIT : def.intMax;
}

double effectiveRealMax(const KSMTYPE* state, const ParamDef& def) {
    // For reals the marker stands for the engine's own BOUNDLIMIT, read from the state at each
    // call.
    return def.realMax == NOUPPERLIMIT ? state->BOUNDLIMIT : def.realMax;
}

void printError(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

void putText(KSMTYPE* state, std::string_view text) {
    std::string line(text);
    // An empty text goes out as one blank, so PUTLINE gets a length of at least 1.
    if (line.empty()) line = " ";
    PUTLINE(state, &state->CUROUTPUT, line.data(), static_cast<std::int32_t>(line.size()));
}

void putBlank(KSMTYPE* state) {
    std::int32_t one = 1;
    PUTBLANKS(state, &state->CUROUTPUT, &one);
}

void rejectValue(std::int32_t* pool, KSMTYPE* state, std::int32_t index) {
    // The message takes the parameter number from ERRINT1, so it has to be set before the call.
    state->ERRINT1 = index;
    printError(pool, state, kErrValue);
    putBlank(state);
}

// ---- The command line as the SET dialogue reads it -------------------------------------
// GETCMDLINE leaves CMDCURSOR on the first character of the next word (1-based); a value
// read here leaves the cursor on its last character.

using cmddialogue::ask;
using cmddialogue::lineChar;

// Puts the cursor on the last character, the same position a reader leaves after taking the whole
// line, so that nothing of a refused answer is read as the next one.
void dropRestOfLine(KSMTYPE* state) { state->CMDCURSOR = std::max(state->CMDLEN, 0); }

void skipBlanks(KSMTYPE* state) {
    std::int32_t pos = std::max(state->CMDCURSOR, 1);
    while (pos <= state->CMDLEN && lineChar(state, pos) == ' ') ++pos;
    // When only blanks remain, the cursor ends at CMDLEN + 1; the readers therefore test against
    // CMDLEN before they accept a character.
    state->CMDCURSOR = pos;
}

// An unsigned number at the cursor (digits, point, exponent); its magnitude is capped at
// BOUNDLIMIT. The cursor moves onto its last character only when one was read.
std::optional<double> readNumber(KSMTYPE* state) {
    skipBlanks(state);
    std::int32_t pos = state->CMDCURSOR;
    std::string text;
    std::int32_t digits = 0;
    auto isDigit = [&](std::int32_t p) {
        const char c = lineChar(state, p);
        return p <= state->CMDLEN && c >= '0' && c <= '9';
    };
    while (isDigit(pos)) text += lineChar(state, pos++), ++digits;
    if (pos <= state->CMDLEN && lineChar(state, pos) == '.') {
        text += lineChar(state, pos++);
        while (isDigit(pos)) text += lineChar(state, pos++), ++digits;
    }
    // A lone point or a word has no digits and is no number. The cursor then still stands on its
    // first character, so the caller can read the same text as a word.
    if (digits == 0) return std::nullopt;
    const char e = lineChar(state, pos);
    // D is accepted as an exponent letter too and is passed to strtod as e: 1.5D3 becomes 1.5e3,
    // which is 1500.
    if (pos <= state->CMDLEN && (e == 'E' || e == 'D')) {
        std::int32_t p = pos + 1;
        std::string exp = "e";
        const char s = lineChar(state, p);
        if (p <= state->CMDLEN && (s == '+' || s == '-')) exp += s, ++p;
        // The exponent is taken only when a digit follows; for 5EX the result is 5 and the cursor
        // stays on the 5.
        if (isDigit(p)) {
            while (isDigit(p)) exp += lineChar(state, p++);
            text += exp;
            pos = p;
        }
    }
    state->CMDCURSOR = pos - 1;
    double value = std::strtod(text.c_str(), nullptr);
    // An exponent too large for a double makes strtod return infinity, which this also brings down
    // to BOUNDLIMIT.
    if (!(value <= state->BOUNDLIMIT)) value = state->BOUNDLIMIT;
    return value;
}

// An optional sign at the cursor: +1, -1 (the cursor moves past it) or 0.
int readSign(KSMTYPE* state) {
    skipBlanks(state);
    const char c = lineChar(state, state->CMDCURSOR);
    if (state->CMDCURSOR <= state->CMDLEN && (c == '+' || c == '-')) {
        // Unlike the other readers, this one steps beyond what it took, because readNumber starts
        // at the cursor. Blanks between the sign and the number are skipped there, so "- 5" is
        // read as minus five.
        ++state->CMDCURSOR;
        return c == '-' ? -1 : 1;
    }
    return 0;
}

// The word at the cursor, at most `width` characters, blank-padded; the cursor moves
// onto the last character taken.
std::string readWord(KSMTYPE* state, std::size_t width) {
    skipBlanks(state);
    std::string word;
    std::int32_t pos = state->CMDCURSOR;
    // A longer word is cut at width, and its remaining characters stay on the line after the
    // cursor.
    while (pos <= state->CMDLEN && word.size() < width && lineChar(state, pos) != ' ')
        word += lineChar(state, pos++);
    // With nothing read, the cursor stays put and the result is all blanks.
    if (!word.empty()) state->CMDCURSOR = pos - 1;
    word.resize(width, ' ');
    return word;
}

bool isWhole(double x) { return std::floor(x) == x; }

// ---- Listings ---------------------------------------------------------------------------

std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(' ');
    // A text of blanks only has no first character to keep; returning here also means the second
    // search always finds one.
    if (first == std::string::npos) return {};
    s.erase(0, first);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// formatG pads to 14 characters; the padding is removed for use inside a sentence.
std::string realText(double v) { return trimmed(formatG(v, 14, 6)); }

std::string fixedInt(std::int32_t v, int width) {
    char buf[32];
    // The width is a minimum, so a longer number is written in full and not cut.
    std::snprintf(buf, sizeof buf, "%*d", width, v);
    return buf;
}

std::string hurdleField(std::int32_t flag, double value) {
    // Ten blanks and the four letters of NONE make 14 characters, the width given to formatG, so
    // the columns line up.
    return flag != 0 ? formatG(value, 14, 6) : std::string(10, ' ') + "NONE";
}

void listCurrentValue(KSMTYPE* state, std::int32_t index) {
    const ParamDef& def = PARAMTABLE.entry[index];
    const std::string head = " Current value for parameter " + std::string(def.name) + " is: ";
    const std::string dflt = "        Default value for parameter is: ";
    const std::int32_t iv = state->PARAMIVAL[index];
    const double dv = state->PARAMDVAL[index];
    // The solver choice is tested by its index because its value is the integer code, whatever its
    // type in the table says.
    if (def.type == PARAM_INTEGER || index == param::XSOLVR) {
        putText(state, head + std::to_string(iv));
        putText(state, dflt + std::to_string(def.intDefault));
    } else if (def.type == PARAM_REAL) {
        putText(state, head + realText(dv));
        putText(state, dflt + realText(def.realDefault));
    } else if (index == param::HURDLE || index == param::HRDLMS) {
        // The integer is the on/off flag here; when it is 0, the real value is ignored and NONE is
        // shown.
        putText(state, head + (iv != 0 ? realText(dv) : std::string("NONE")));
        putText(state, dflt + "NONE");
    } else {
        putText(state, head + "UNKNOWN PARAMETER");
    }
}

// Old and new value after a change.
void listChange(KSMTYPE* state, std::int32_t index, std::int32_t oldInt, double oldReal) {
    // The new values are read from the table, so this must run after the change was stored. The
    // old ones have to be passed in, since the table no longer has them.
    const ParamDef& def = PARAMTABLE.entry[index];
    const std::string name = "    " + std::string(def.name);
    const std::int32_t iv = state->PARAMIVAL[index];
    const double dv = state->PARAMDVAL[index];
    putBlank(state);
    putText(state, "   Parameter        Old Value     New Value");
    if (def.type == PARAM_INTEGER || index == param::XSOLVR) {
        putText(state, name + fixedInt(oldInt, 14) + fixedInt(iv, 14));
    } else if (def.type == PARAM_REAL) {
        putText(state, name + std::string(7, ' ') + formatG(oldReal, 14, 6) + formatG(dv, 14, 6));
    } else {
        putText(state, name + std::string(7, ' ') + hurdleField(oldInt, oldReal) +
                           hurdleField(iv, dv));
    }
}

// The parameter that "Parameter?" names: its index, 0 when the dialogue ended.
std::int32_t askParameter(std::int32_t* pool, KSMTYPE* state) {
    for (;;) {
        if (!ask(state, "Parameter?")) {
            printError(pool, state, kErrDisregarded);
            return 0;
        }
        // A number is tried before a name, so both forms of answer work. Numbers are read
        // unsigned: -5 is not one, falls through to the name lookup and is reported as an unknown
        // name.
        if (auto number = readNumber(state)) {
            // The test for a whole number keeps 2.5 from being cut to parameter 2.
            if (isWhole(*number) && *number >= 1 && *number <= PARAMTABLE.count)
                return static_cast<std::int32_t>(*number);
            // The clamp keeps the conversion within the integer range: 1E12 is reported as
            // 2147483647.
            state->ERRINT1 = static_cast<std::int32_t>(std::clamp(*number, -2147483648.0, 2147483647.0));
            state->ERRINT2 = PARAMTABLE.count;
            printError(pool, state, kErrIndex);
            dropRestOfLine(state);
            // The question is repeated only while typedAnswers holds; otherwise one bad answer
            // ends the command.
            if (!typedAnswers(state)) return 0;
            continue;
        }
        const std::string name = readWord(state, 6);
        // This restores all parameters at once, so 0 is returned and SETCMD has no value left to
        // ask for.
        if (name == kDefaultName) {
            DEFPARAM(state);
            putBlank(state);
            putText(state, " Default parameter values restored.");
            putBlank(state);
            return 0;
        }
        std::int32_t index = 0;
        FINDPARAM(state, name.c_str(), &index);
        if (index > 0) return index;
        std::memset(state->ERRTEXT, ' ', KSM_TEXTLEN);
        // The field is blanked first and the six-character name copied in without a NUL of its
        // own; the closing NUL goes at the very end of the field.
        std::memcpy(state->ERRTEXT, name.data(), name.size());
        state->ERRTEXT[KSM_TEXTLEN] = '\0';
        printError(pool, state, kErrName);
        dropRestOfLine(state);
        if (!typedAnswers(state)) return 0;
    }
}

// The new value that "New value?" gives; nullopt when nothing was given (the current
// value has then been listed).
struct NewValue {
    // For a hurdle this is the flag: 1 when a value is set, 0 for NONE.
    std::int32_t intValue;
    double realValue;
};

std::optional<NewValue> askValue(std::int32_t* pool, KSMTYPE* state, std::int32_t index) {
    const ParamDef& def = PARAMTABLE.entry[index];
    // SETCMD sends the solver choice to SOLVERCODEPROMPT instead, so a special parameter that
    // arrives here is treated as a hurdle.
    const bool hurdle = def.type == PARAM_SPECIAL;
    for (bool asked = false;; asked = true) {
        // The first pass always asks; after a refused value the question comes again only when
        // typedAnswers holds.
        if (asked && !typedAnswers(state)) return std::nullopt;
        if (!ask(state, "New value?")) {
            listCurrentValue(state, index);
            putBlank(state);
            return std::nullopt;
        }
        // The sign is read apart from the number because readNumber takes unsigned text only, and
        // it is applied after the cap below.
        const int sign = readSign(state);
        if (auto number = readNumber(state)) {
            double x = *number;
            if (def.type == PARAM_INTEGER) {
                // Capping the magnitude before the sign treats both directions alike. Typing 1E15
                // gives INTPARAMLIMIT, which is accepted for a parameter without a maximum but
                // refused by the range test for one whose maximum is 10.
                x = std::min(x, static_cast<double>(INTPARAMLIMIT));
                if (!isWhole(x)) {
                    rejectValue(pool, state, index);
                    dropRestOfLine(state);
                    continue;
                }
            }
            if (sign < 0) x = -x;
            if (def.type == PARAM_INTEGER) {
                if (x > effectiveIntMax(def) || x < def.intMin) {
                    rejectValue(pool, state, index);
                    dropRestOfLine(state);
                    continue;
                }
                // The range test has passed, so the conversion loses nothing. The other half of
                // the pair is the value already in the table.
                return NewValue{static_cast<std::int32_t>(x), state->PARAMDVAL[index]};
            }
            if (def.type == PARAM_REAL) {
                if (x < def.realMin || x > effectiveRealMax(state, def)) {
                    rejectValue(pool, state, index);
                    dropRestOfLine(state);
                    continue;
                }
                return NewValue{state->PARAMIVAL[index], x};
            }
            // A hurdle has no range: any number typed, signed or not, turns it on.
            return NewValue{1, x};
        }
        // Reached only when no number was found, so the cursor is still on the word; any other
        // word is refused like a value out of range.
        if (hurdle && readWord(state, 4) == "NONE") return NewValue{0, 0.0};
        rejectValue(pool, state, index);
        dropRestOfLine(state);
    }
}

}  // namespace

extern "C" {

// Overwrites every working copy that has a slot, not just one that changed. A working value set
// directly and not collected into the table is lost here.
void APPLYPARAMTABLE(KSMTYPE* state) {
    OptionCopies& copies = state->OPTIONCOPIES;
    for (std::int32_t i = 1; i <= KSM_NUMPARAMS; ++i) {
        if (kCopies[i].intCopy != nullptr) copies.*kCopies[i].intCopy = state->PARAMIVAL[i];
        if (kCopies[i].realCopy != nullptr) copies.*kCopies[i].realCopy = state->PARAMDVAL[i];
    }
    // Code 0 goes with no module, so a name left from an earlier choice is removed.
    if (copies.XSOLVR == 0) clearModuleName(state);
    // Runs after the loop, when the working copies already hold the table's values.
    limitThreadOption(state);
}

// The reverse of APPLYPARAMTABLE, for working copies that were changed directly, as
// RESTOREMULTISOL does with DUALCO. Without it the next apply would put the older table value
// back.
void COLLECTPARAMS(KSMTYPE* state) {
    const OptionCopies& copies = state->OPTIONCOPIES;
    for (std::int32_t i = 1; i <= KSM_NUMPARAMS; ++i) {
        if (kCopies[i].intCopy != nullptr) state->PARAMIVAL[i] = copies.*kCopies[i].intCopy;
        if (kCopies[i].realCopy != nullptr) state->PARAMDVAL[i] = copies.*kCopies[i].realCopy;
    }
    if (copies.XSOLVR == 0) clearModuleName(state);
}

void DEFPARAM(KSMTYPE* state) {
    for (std::int32_t i = 1; i <= PARAMTABLE.count; ++i) {
        state->PARAMIVAL[i] = PARAMTABLE.entry[i].intDefault;
        state->PARAMDVAL[i] = PARAMTABLE.entry[i].realDefault;
    }
    // The name is cleared along with the solver code, and before the table is applied.
    clearModuleName(state);
    APPLYPARAMTABLE(state);
}

void DEFONEPARAM(KSMTYPE* state, std::int32_t* index) {
    const std::int32_t i = *index;
    // An index outside the table changes no entry, yet the table is applied all the same.
    if (i >= 1 && i <= PARAMTABLE.count) {
        state->PARAMIVAL[i] = PARAMTABLE.entry[i].intDefault;
        state->PARAMDVAL[i] = PARAMTABLE.entry[i].realDefault;
        if (i == param::XSOLVR) clearModuleName(state);
    }
    APPLYPARAMTABLE(state);
}

void FINDPARAM(KSMTYPE*, const char* name, std::int32_t* index) {
    const std::string key = sixChars(name);
    *index = 0;
    for (std::int32_t i = 1; i <= PARAMTABLE.count; ++i) {
        // An exact comparison on six characters: a shorter name in the table matches only if it is
        // blank-padded to six. The index stays 0 when none matches.
        if (PARAMTABLE.entry[i].name == key) {
            *index = i;
            return;
        }
    }
}

void SETPARAMBYNAME(KSMTYPE* state, const char* name, std::int32_t* intValue,
                    double* realValue, std::int32_t* status) {
    const std::string key = sixChars(name);
    // Tested before the lookup, so this word resets everything and the two value arguments are not
    // read.
    if (key == kDefaultName) {
        DEFPARAM(state);
        *status = 0;
        return;
    }
    std::int32_t index = 0;
    FINDPARAM(state, key.c_str(), &index);
    if (index == 0) {
        std::memset(state->ERRTEXT, ' ', KSM_TEXTLEN);
        std::memcpy(state->ERRTEXT, key.data(), key.size());
        state->ERRTEXT[KSM_TEXTLEN] = '\0';
        printError(state->POOLADDR, state, kErrName);
        *status = 1;
        return;
    }
    const ParamDef& def = PARAMTABLE.entry[index];
    const std::int32_t iv = *intValue;
    const double dv = *realValue;
    bool accepted = false;
    // Only the half of the value that fits the type is checked and stored; the other argument is
    // ignored for integer and real parameters. Limits are inclusive, and a refused value leaves
    // the table as it was.
    if (def.type == PARAM_INTEGER) {
        accepted = iv >= def.intMin && iv <= effectiveIntMax(def);
        if (accepted) state->PARAMIVAL[index] = iv;
    } else if (def.type == PARAM_REAL) {
        // A NaN fails both comparisons and is refused.
        accepted = dv >= def.realMin && dv <= effectiveRealMax(state, def);
        if (accepted) state->PARAMDVAL[index] = dv;
    } else if (index == param::HURDLE || index == param::HRDLMS) {
        // Only the flag is checked; the real value is stored as given, also when the flag is 0.
        accepted = iv == 0 || iv == 1;
        if (accepted) {
            state->PARAMIVAL[index] = iv;
            state->PARAMDVAL[index] = dv;
        }
    } else if (index == param::XSOLVR) {
        // The module name is no argument here: a caller choosing a code above 0 sets it
        // beforehand, as SETCMD does, and applying the table clears it for code 0.
        accepted = iv >= 0 && iv <= 6;
        if (accepted) {
            state->PARAMIVAL[index] = iv;
            state->PARAMDVAL[index] = 0.0;
        }
    } else {
        accepted = true;
    }
    if (!accepted) {
        rejectValue(state->POOLADDR, state, index);
        *status = 2;
        return;
    }
    *status = 0;
    // Reached only after a value was accepted, so a refusal leaves the working copies untouched as
    // well.
    APPLYPARAMTABLE(state);
    std::int32_t shown = state->PARAMIVAL[index];
    // These two parameters control something on screen, so the new value is also passed on at once
    // instead of waiting to be read from the working copies.
    if (index == param::STAWIN) SHOWSTATUSWINDOW(&shown);
    if (index == param::STABAR) DISPLAYSTATUSBAR(&shown);
}

// Returns 0 when an answer is refused, otherwise -1. With -1, a *code of -1 means no answer was
// given and moduleNameOut is untouched; a code from 0 to 6 comes with a name, which is empty for
// code 0.
std::int32_t SOLVERCODEPROMPT(std::int32_t*, KSMTYPE* state, std::int32_t* code,
                              char* moduleNameOut) {
    if (!ask(state, "Solver code (0-6)?")) {
        *code = -1;
        return -1;
    }
    const auto number = readNumber(state);
    // The number is checked as a double before the conversion, so 2.5 and 7 are both refused; a
    // minus sign is not read as part of a number and is refused too.
    if (!number || !isWhole(*number) || *number < 0 || *number > 6) return 0;
    *code = static_cast<std::int32_t>(*number);
    std::string name;
    if (*code > 0) {
        if (!ask(state, "Solver module name? ")) return 0;
        // The path as typed: file names are case-sensitive.
        std::int32_t end = state->CMDLEN;
        std::string_view typed(state->CMDLINEORIG, KSM_TEXTLEN);
        // The cursor is 1-based and the view 0-based: with the cursor at 5 and a line of 12
        // characters, this takes 8 characters from offset 4. Everything to the end of the line
        // belongs to the path, including blanks inside it.
        std::string_view rest = typed.substr(static_cast<std::size_t>(state->CMDCURSOR - 1),
                                             static_cast<std::size_t>(end - state->CMDCURSOR + 1));
        while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
        // Trailing blanks are already gone, so a closing quote is the last character. Each end is
        // tested separately, and a path of quotes alone becomes empty and is refused.
        if (!rest.empty() && (rest.front() == '\'' || rest.front() == '"')) rest.remove_prefix(1);
        if (!rest.empty() && (rest.back() == '\'' || rest.back() == '"')) rest.remove_suffix(1);
        if (rest.empty()) return 0;
        name = rest;
        state->CMDCURSOR = end;
    }
    std::memset(moduleNameOut, ' ', KSM_TEXTLEN);
    // The buffer must hold at least KSM_TEXTLEN characters; a longer path is cut to leave room for
    // the NUL.
    const std::size_t n = std::min<std::size_t>(name.size(), KSM_TEXTLEN - 1);
    std::memcpy(moduleNameOut, name.data(), n);
    moduleNameOut[n] = '\0';
    return -1;
}

void SETCMD(std::int32_t* pool, KSMTYPE* state) {
    // Must come first: the old values listed below come from the table, and storing the new one
    // applies the whole table over the working copies.
    COLLECTPARAMS(state);
    const std::int32_t index = askParameter(pool, state);
    if (index == 0) return;

    // Saved before SETPARAMBYNAME overwrites them, for the listing at the end and for putting the
    // module name back after a refusal.
    const std::int32_t oldInt = state->PARAMIVAL[index];
    const double oldReal = state->PARAMDVAL[index];
    const std::string oldModule = moduleName(state);
    NewValue value{};
    if (index == param::XSOLVR) {
        std::int32_t code = 0;
        char newModule[KSM_TEXTLEN + 1] = {};
        if (SOLVERCODEPROMPT(pool, state, &code, newModule) == 0) {
            printError(pool, state, kErrDisregarded);
            return;
        }
        // No code was given, so the present choice is listed and nothing changes.
        if (code < 0) {
            listCurrentValue(state, index);
            if (!oldModule.empty()) {
                putBlank(state);
                putText(state, "   Module name: " + oldModule);
            }
            putBlank(state);
            return;
        }
        // Set before the code is stored. For code 0 the new name is empty, and applying the table
        // clears the field again.
        setModuleName(state, newModule);
        value = NewValue{code, 0.0};
    } else {
        auto asked = askValue(pool, state, index);
        if (!asked) return;
        value = *asked;
    }

    std::int32_t status = 0;
    // The limits are checked again here, since this function is also an entry of its own. Its
    // status decides whether anything was changed.
    SETPARAMBYNAME(state, PARAMTABLE.entry[index].name.data(), &value.intValue,
                   &value.realValue, &status);
    if (status > 0) {
        // The name was replaced before the check, so a refusal has to undo it.
        if (index == param::XSOLVR) setModuleName(state, oldModule);
        printError(pool, state, kErrDisregarded);
        return;
    }
    listChange(state, index, oldInt, oldReal);
    if (index == param::XSOLVR) {
        putBlank(state);
        putText(state, "   Old module name: " + oldModule);
        putBlank(state);
        // Read back from the state, so the listing shows the name as stored, after any cutting or
        // clearing.
        putText(state, "   New module name: " + moduleName(state));
    }
    putBlank(state);
}

}  // extern "C"
