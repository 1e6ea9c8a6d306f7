// Values of one output item handed to the calling program or to a table another output
// operation builds, and the external solution status they report.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// The external solution status 0..9 of SOLSTATUS.
void STATUSCODE(KSMTYPE* state, std::int32_t* code);
}
