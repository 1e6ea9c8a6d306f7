// The frame of an error message (its header, the offending input line) and the @WARN
// dialog. Both engine builds use these; the differences of the callable build are made
// here on ISAPIBUILD().
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// An empty line, " [Error Code:" with the number in five characters and "]", and an
// empty line. On the screen nothing while the error-dialog option ERRDLG is on (desktop).
void ERRHEADER(KSMTYPE* state, OUTCHANNEL* channel, std::int32_t* errnum);
// The line of the compiler's input buffer that holds `position`, with a caret under it,
// and moves the model window's caret to that line. Nothing while the model is hidden,
// while SHOWPARSELINE is 0 or when the position is not positive.
void SHOWERRLINE(KSMTYPE* state, OUTCHANNEL* channel, std::int32_t* position);
// Called before every message; does nothing.
void ERRHOOK();
// Shows the text of an @WARN (count characters of text from position start, or a fixed
// text when count < 1) and returns the user's choice in cancel (1 = halt).
void DOWARN(KSMTYPE* state, const char* text, std::int32_t* start, std::int32_t* count,
            std::int32_t* cancel);
}
