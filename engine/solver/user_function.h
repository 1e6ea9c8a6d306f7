// The value of the modelling language's @USER function.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// MYUSER of the user function library when it is loaded; otherwise the value the user gives
// once per run at a prompt, returned for every later call of the run.
double USERFUNC(KSMTYPE* state, const std::int32_t* count, const double* values);
}

// Forgets the value entered for @USER: a new run asks again.
void forgetUserValue(KSMTYPE* state);
