// Output channels and the console: every line the engine writes goes through PUTLINE or
// PUTTEXT to an OUTCHANNEL, and every command line is read through GETCMDLINE.
// A channel equal to SCREENCHANNEL (and not 13) is the screen, one equal to CONSOLECHANNEL
// the console; any other value is an open stream (a FILE* held as the channel's value).
// PUTLINE, PUTTEXT, GETCMDLINE and ISAPIBUILD differ between the desktop and the callable
// build of the engine; the rest is shared.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "engine/core/ksmtype.h"

// The value of CMDINPUT while an in-memory script supplies the command lines.
inline constexpr std::int64_t MEMTAKEINPUT = -32000;

extern "C" {
// Writes one line: trailing blanks cut, at most the line width (LINLEN) of characters,
// nothing at all while OUTSUPPRESS > 0. `len` is the length of `text`; the text is not
// changed.
void PUTLINE(KSMTYPE* state, OUTCHANNEL* channel, const char* text, std::int32_t len);
// As PUTLINE, ending the line only when *newline is non-zero.
void PUTTEXT(KSMTYPE* state, OUTCHANNEL* channel, const char* text, std::int32_t len,
             std::int32_t* newline);
// Moves *cursor to the next word of `line`; when the line is used up, shows the prompt
// (the first 2 * *pairs characters of `prompt`) and reads the next line from the current
// command input (console, in-memory script or TAKE file). On return *length is the
// position of the line's last non-blank character (0: nothing read, or the last TAKE file
// ended) and *cursor is on its first word. A comment switch of 1 skips "!" comments; a
// switch above 0 turns the line to upper case (CMDLINEORIG keeps it as typed).
void GETCMDLINE(KSMTYPE* state, const char* prompt, std::int32_t* pairs, char* line,
                std::int32_t* capacity, std::int32_t* cursor, std::int32_t* length,
                std::int32_t* commentSwitch);
// 0 in the desktop build, -1 in the callable build.
std::int32_t ISAPIBUILD();

// GETCMDLINE on CMDLINE, LINECAP, CMDCURSOR and CMDLEN with comment switch 1.
void PROMPTLINE(KSMTYPE* state, const char* prompt, std::int32_t* pairs);
// The next non-blank character after CMDCURSOR, the cursor set on it; when the line is
// used up or that character is "!", reads a continuation line with PROMPTCONT and returns
// its first character. A blank when nothing was read.
char NEXTCMDCHR(KSMTYPE* state);
// Opens `path` (NUL-terminated) for writing and makes it both SCREENCHANNEL and
// CUROUTPUT; status 0, or 1 when it cannot be opened or such a divert is already in
// effect.
void DVRTOUT(KSMTYPE* state, const char* path, std::int32_t* status);
// Closes CUROUTPUT when it is a stream and puts SCREENCHANNEL and CUROUTPUT back to 0.
void RVRTOUT(KSMTYPE* state);
// Writes *n empty lines to the channel.
void PUTBLANKS(KSMTYPE* state, OUTCHANNEL* channel, std::int32_t* n);
}

// True when a person at the console answers the questions. Only a person is asked again
// after a wrong answer: a script's wrong answer is an error that ends the question, and
// the script's next line is read as a command.
bool typedAnswers(const KSMTYPE* state);

// The reports' own lines on CUROUTPUT: at most 800 characters of `line`, and one empty line.
void putReportLine(KSMTYPE* state, std::string_view line);
void putReportBlank(KSMTYPE* state);

// The stream a channel or a command input names; nullptr for the screen and console
// values, the in-memory marker and the other small codes, which are never streams.
std::FILE* channelStream(OUTCHANNEL channel);
std::FILE* inputStream(std::int64_t input);
inline OUTCHANNEL streamChannel(std::FILE* f) {
    return static_cast<OUTCHANNEL>(reinterpret_cast<std::uintptr_t>(f));
}
inline std::int64_t streamInput(std::FILE* f) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(f));
}
// fopen with the engine's mode texts ("rt", "wt", "at", ...), text mode being the default.
std::FILE* openTextStream(const char* name, const char* mode);
