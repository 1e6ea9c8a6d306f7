// The solver library's running log (console or file), its level, and the commands that
// set the log and the solver parameter file.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ksmtype.h"

extern "C" {
// The SOLVERLOG command: a name opens a kept log (append when *append is true), no name
// closes the log.
void CMDSOLVERLOG(std::int32_t* pool, KSMTYPE* state, std::int32_t* append);
// The SOLVERPAR command: sets or (no name) clears the solver parameter file.
void CMDSOLVERPAR(std::int32_t* pool, KSMTYPE* state);
// The rest of the command line after the current word, case as typed (prompting
// "File name?" when nothing follows), into buffer[0..799]; *length is its length.
void GETFILEARG(KSMTYPE* state, char* buffer, std::int32_t* length);
// Opens the log: "CON" (any case) is the console, anything else a file. 0 done; 1 empty or
// unopenable name (ERRFILE holds it); otherwise the result of SETLOGCALLBACKS.
std::int32_t OPENSOLVERLOG(KSMTYPE* state, const char* name, std::int32_t* append,
                           std::int32_t* keep, std::int32_t* level);
// Closes the log unless none is open or it is kept.
void CLOSESOLVERLOG(KSMTYPE* state);
// Registers the log callback (or none when no log is open) on the solver model and
// environment; 1 after a library failure (error 191's arguments set), else 0.
std::int32_t SETLOGCALLBACKS(KSMTYPE* state);
// The library's log line callback; userData is the state block.
void SOLVERLOGCALLBACK(std::uint64_t model, const char* line, void* userData);
// Sets the library's log-level parameters for the current solver kind.
void SETSOLVERLOGLEVEL(std::int32_t* pool, KSMTYPE* state);
}

// The GETFILEARG text as a file name: trailing blanks, tabs and returns dropped.
std::string fileNameArgument(KSMTYPE* state);
