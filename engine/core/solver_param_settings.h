// Solver-library parameters the user sets by the library's own ids (APISET) or through
// the parameter file ZUMRA.PAR; both are applied to the solver model before each use.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// The APISET dialogue.
void APISETCMD(std::int32_t* pool, KSMTYPE* state);
// Stores or replaces one override (*type 0 integer, 1 real); *status 1 when the list
// cannot grow, else 0.
void SETAPIPARAM(std::int32_t* pool, KSMTYPE* state, std::int32_t* id, std::int32_t* type,
                 double* value, std::int32_t* status);
void RLSAPIPARAMS(KSMTYPE* state);
void LISTAPIPARAMS(std::int32_t* pool, KSMTYPE* state);
// Applies ZUMRA.PAR from the working folder, then the overrides, to the solver model.
void READAPIPARFILE(std::int32_t* pool, KSMTYPE* state);
// A NUL-terminated copy of a blank-padded text (at most 799 characters); bit 0 of *flags
// drops leading blanks and upper-cases a to z.
void TRIMTOCSTR(const char* text, char* result, std::int32_t* flags);
}
