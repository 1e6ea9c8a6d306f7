// The solve-progress record and values that the front end's status window reads.
#pragma once

#include "engine/core/ksmtype.h"

extern "C" {
// Clears the progress of the last solve before a new one.
void RESETSOLVEINFO(KSMTYPE* state);
// Clears every interrupt request of the last solve.
void RESETINTERRUPT(KSMTYPE* state);
}
