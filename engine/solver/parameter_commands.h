// Moving parameter values between the table in the state block and the working copies
// that the engine reads, restoring defaults, setting one parameter by name, and the SET
// command.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Every parameter to its defaults, XSOLVRTEXT emptied, the working copies filled.
void DEFPARAM(KSMTYPE* state);
// Table -> working copies; XSOLVRTEXT emptied when the XSOLVR copy is 0.
void APPLYPARAMTABLE(KSMTYPE* state);
// Working copies -> table; XSOLVRTEXT emptied when the XSOLVR copy is 0.
void COLLECTPARAMS(KSMTYPE* state);
// One parameter (1..139) to its defaults; the table is applied in any case.
void DEFONEPARAM(KSMTYPE* state, std::int32_t* index);
// Index of a six-character name (exact), 0 when unknown.
void FINDPARAM(KSMTYPE* state, const char* name, std::int32_t* index);
// Sets one parameter by its six-character name: status 0 done, 1 unknown name
// (error 130), 2 value rejected (error 129). "DEFAUL" restores every default.
void SETPARAMBYNAME(KSMTYPE* state, const char* name, std::int32_t* intValue,
                    double* realValue, std::int32_t* status);
// The SET command.
void SETCMD(std::int32_t* pool, KSMTYPE* state);
// The XSOLVR dialogue of SET: -1 done (code -1 when nothing was typed), 0 bad input.
// moduleName is an 800-character field.
std::int32_t SOLVERCODEPROMPT(std::int32_t* pool, KSMTYPE* state, std::int32_t* code,
                              char* moduleName);
}
