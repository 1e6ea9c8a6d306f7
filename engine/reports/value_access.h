// The front end's window on single engine values, each named by an integer code.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// The codes of LINKTOKESM.
enum LinkCode : std::int32_t {
    LK_TERSEO = 1,
    LK_IPTOLR = 2,
    LK_HURDLESET = 3,
    LK_HURDLE = 4,
    LK_MODELLINES = 5,
    LK_LASTROW = 6,
    LK_GENCOUNT7 = 7,
    LK_NINTVARS = 8,
    LK_MEMUSEDLOW = 10,
    LK_POOLWORDS = 11,
    LK_CONSOLECHAN = 14,
    LK_CMDINPUT = 15,
    LK_LINLEN = 16,
    LK_ILFTOL = 17,
    LK_FLFTOL = 18,
    LK_INFTOL = 19,
    LK_FNFTOL = 20,
    LK_LINEENDSBASE = 21,
    LK_TEXTBASE = 22,
    LK_RELINT = 23,
    LK_LENPAG = 24,
    LK_SOLSTATUS = 25,
    LK_HIDDEN = 26,
    LK_OBJROW = 27,
    LK_GENCOUNT28 = 28,
    LK_TRACELEVEL = 29,
    LK_MODELCHARS = 30,
    LK_NSCALARS = 31,
    LK_NATTRS = 32,
    LK_NROWNAMES = 33,
    LK_OROUTE = 34,
    LK_STAWIN = 35,
    LK_WNLINE = 36,
    LK_WNTRIM = 37,
    LK_ITRLIM = 38,
    LK_TIMLIM = 39,
    LK_GENCOUNT40 = 40,
    LK_ERRDLG = 41,
    LK_OUTCHAN = 42,
    LK_SCREENCHAN = 43,
    LK_FIRSTROW = 51,
    LK_ROWVALH = 52,
    LK_VARVALH = 53,
    LK_SENSH = 54,
    LK_SCLRLM = 60,
    LK_GENFIELD61 = 61,
    LK_SCLRDL = 62,
    LK_PRNCLR = 63,
    LK_CUTOFF = 64,
    LK_OBJSENSE = 65,
    LK_MXMEMB = 66,
    LK_NVARS = 67,
    LK_NROWS = 68,
    LK_GLOBALQP = 69,
    LK_MSGNO = 70,
    LK_OLDSYNTAX = 72,
    LK_LNRISE = 73,
    LK_LINECAP = 76,
    LK_NSETS = 77,
    LK_MREGEN = 78,
    LK_NKBEST = 79,
    LK_MEMUSEDHIGH = 80,
    LK_OUTSUPPRESS = 81,
    LK_TITLELEN = 83,
    LK_SOLVEDEPTH = 85,
    LK_MODELCLASS = 86,
    LK_FLAG87 = 87,
    LK_MODELCLASS2 = 88,
    LK_CALCRUNNING = 89,
    LK_MSGLEN1 = 90,
    LK_MSGOBJ = 91,
    LK_MSGLEN3 = 92,
};

extern "C" {
// Direction 1 writes the value of code *code from *real or *integer (by the code's
// width: a 32-bit word, or for the channel and input codes 15, 42 and 43 a 64-bit word at
// the same address) into the engine; any other direction reads it. Unknown codes read as -1 and
// -1.0 and ignore writes; read-only codes ignore writes. Returns 0.
std::int32_t LINKTOKESM(std::int32_t* pool, KSMTYPE* state, std::int32_t* direction,
                        std::int32_t* code, double* real, std::int32_t* integer);
// Code 1 only: direction 1 stores the caller's text (to its NUL, at most 800 characters)
// as the engine's message text; any other direction copies the message text, 800
// characters, into the caller's buffer. Returns 0.
std::int32_t LINKTOKESMTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* direction,
                            std::int32_t* code, char* text);
}
