// Commands that steer a session: diverting output (DIV, RVRT), taking command files
// (TAKE), the bound on the integer solution (BIP) and the model title.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Forms of the title line that SHOWTITLE writes.
inline constexpr std::int32_t TITLE_REPORT = 0;     // " Model Title: " and the title
inline constexpr std::int32_t TITLE_STATEMENT = 1;  // "TITLE " title ";"
inline constexpr std::int32_t TITLE_NAMELINE = 2;   // "NAME          " and the title

extern "C" {
// Opens a divert file (the first *length characters of `name`, or a name asked for when
// *length < 1) with the open mode `mode` ("wt") and makes it the current output.
// Status 0 done, 1 the divert stack is full, 2 no file (the name in ERRFILE).
void DODIVE(KSMTYPE* state, std::int32_t* length, const char* name, const char* mode,
            std::int32_t* status);
// Ends the innermost divert; nothing when output is not diverted.
void DORVRT(KSMTYPE* state);
// The TAKE command: the file named on the command line becomes the command input.
void TAKECMD(KSMTYPE* state);
// The BIP command: a number sets the hurdle, NONE clears it.
void BIPCMD(KSMTYPE* state);
// Stores the model title (*length characters; empty for 0 or less). Status as SETBLK's.
void SETTITLE(std::int32_t* pool, KSMTYPE* state, const char* text, std::int32_t* length,
              std::int32_t* status);
// Copies the title into `buffer`, NUL-terminated; at most KSM_TEXTLEN characters are
// copied, so the buffer must hold KSM_TEXTLEN + 1 bytes.
void GETTITLE(std::int32_t* pool, KSMTYPE* state, char* buffer);
// Writes the title line in the given form (TITLE_...); nothing when there is no title.
void SHOWTITLE(std::int32_t* pool, KSMTYPE* state, OUTCHANNEL* channel, std::int32_t* mode);
}
