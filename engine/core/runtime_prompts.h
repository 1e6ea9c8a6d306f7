// Values written "?" in data and init sections, asked of the user when they are needed.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Asks every still-open value of the data list (*which = 1, RTDATALIST) or of the
// starting-value list (RTSTARTLIST). Status 0, 1 when an answer was refused, or 2 when a
// script's answer was no number (its message printed); the variable keeps its open value
// and the ones after it are not asked.
void ASKRTVALUES(std::int32_t* pool, KSMTYPE* state, std::int32_t* which, std::int32_t* status);
// Asks one variable's value when it is still open. *cancel 1 when no value was given, 2
// when a script's answer was no number.
void ASKRTVAL(std::int32_t* pool, KSMTYPE* state, std::int32_t* v, std::int32_t* mode,
              std::int32_t* cancel);
}

// The two ways of asking: the host's dialog (desktop build) and the next line of the
// command input (callable build). ASKRTVAL takes the one of the build it is linked into.
std::int32_t askValueByDialog(std::int32_t* pool, KSMTYPE* state, std::int32_t v,
                              std::int32_t mode);
std::int32_t askValueFromInput(std::int32_t* pool, KSMTYPE* state, std::int32_t v);
