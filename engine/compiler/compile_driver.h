// The compile driver: runs the statement compiler over the model text, keeps the
// expression and procedure tables, runs compile-time calc code, and decides whether a
// model must be compiled (or generated) again.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// -1 when a compiled model is ready (fresh, or unchanged since the last compile); 0 when
// compilation failed and its message has been shown. *mode goes to the compiler.
std::int32_t COMPILE(std::int32_t* pool, KSMTYPE* state, std::int32_t* mode);
// -1 when the model must be compiled again, else 0.
std::int32_t NEEDTOCOMPILE(std::int32_t* pool, KSMTYPE* state);
// -1 when the loaded scalar model no longer matches the text or the settings, else 0.
std::int32_t NEEDTOGENERATE(std::int32_t* pool, KSMTYPE* state);
// Switches the older LP syntax on (1) or off (0).
void SETLPSYNTAX(KSMTYPE* state, std::int32_t* value);
// Shows the message of a calc-run status with the executing statement's model line.
void COMPERR(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
}

// The statement compiler as the driver calls it: one statement or section per call. A
// status above 0 is shown as message status + 10 with ERRINT1 = *errarg, the position in
// SYMBUFF under which the message puts its caret.
using StatementCompiler = void (*)(std::int32_t* pool, KSMTYPE* state, std::int32_t* parse,
                                   std::int32_t* errarg, std::int32_t* iscalc,
                                   std::int32_t* isproc, std::int32_t* opensub,
                                   std::int32_t* mode, std::int32_t* safe, std::int32_t* status);
// COMPILE with the statement compiler given.
std::int32_t compileModel(std::int32_t* pool, KSMTYPE* state, std::int32_t mode,
                          StatementCompiler compiler);

// The engine message that COMPERR shows for a calc-run status.
std::int32_t calcStatusMessage(std::int32_t status);

// What a solve or generate command does before its action while the generator is not
// part of the build: compile when needed, list the compiled model at trace level 1.
// True when a compiled model is ready.
bool compileForAction(std::int32_t* pool, KSMTYPE* state);
