// The interrupt state of a run (INTERRUPTSTATUS): 0 none, 1 or 4 user interrupt, 2 time
// limit, 3 iteration limit. It only ever rises here.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// The state after asking the host for an interrupt and testing the run-time limit.
std::int32_t POLLINTERRUPT(KSMTYPE* state);
// After each row a generation step scalarises or loads: in the callable build the
// caller's progress callback runs (NWATSUPC), and its request to stop interrupts the run
// as the interrupt button does; then as POLLINTERRUPT.
std::int32_t POLLROWPROGRESS(KSMTYPE* state);
// The state after a solver-library solve that returned *code.
std::int32_t CHKINTERRUPT(KSMTYPE* state, const std::int32_t* code);
}

// The message for a positive interrupt state: 73, 90 or 109; 0 for no interrupt.
std::int32_t interruptMessage(std::int32_t state);
