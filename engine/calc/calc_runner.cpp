#include "engine/calc/calc_runner.h"

extern "C" {
// Nothing runs: the calc executor is not part of this build yet.
void RUNCALC(std::int32_t*, KSMTYPE*, std::int32_t*, std::int32_t*, std::int32_t* status) {
    *status = CALC_UNAVAILABLE;
}
}
