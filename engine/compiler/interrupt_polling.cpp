/*
 * Keeps the interrupt state of a run in INTERRUPTSTATUS, which the polls and CHKINTERRUPT share.
 * The polls draw on the host's flag, the progress callback and the run timer, while CHKINTERRUPT
 * turns a solver return code into the same states. Once the state is positive it is returned as it
 * stands and no source is asked again, so the first cause found is the one that stays.
 */
#include "engine/compiler/interrupt_polling.h"

#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/timers.h"

namespace {

constexpr std::int32_t SOLVER_ITERLIMIT = 2016;
constexpr std::int32_t SOLVER_TIMELIMIT = 2017;
constexpr std::int32_t SOLVER_INTERRUPTED = 2023;

// Measured on the run timer; a timer not started means no limit yet.
bool timeLimitReached(KSMTYPE* state) {
    const std::int32_t limit = state->OPTIONCOPIES.TIMLIM;
    if (limit < 1) return false;
    const double start = state->RUNTIMER[0];
    if (start < 0.0) return false;
    const double now = TIMENOW(state);
    if (now == BADTIME) return false;
    // The limit itself counts as reached: with a limit of 60 and a start of 5.0, a reading of 65.0
    // gives true.
    return now - start >= static_cast<double>(limit);
}

}  // namespace

std::int32_t interruptMessage(std::int32_t state) {
    switch (state) {
    case 1:
    case 4: return 73;
    case 2: return 90;
    case 3: return 109;
    default: return 0;
    }
}

extern "C" {

std::int32_t POLLINTERRUPT(KSMTYPE* state) {
    if (state->INTERRUPTSTATUS > 0) return state->INTERRUPTSTATUS;
    const std::int32_t flag = USERINTERRUPT();
    if (flag > 0) {
        state->INTERRUPTSTATUS = flag;
        return flag;
    }
    // Tested after the host's flag, so a user interrupt wins when the time has run out as well.
    if (timeLimitReached(state)) {
        state->INTERRUPTSTATUS = 2;
        return 2;
    }
    return state->INTERRUPTSTATUS;
}

std::int32_t POLLROWPROGRESS(KSMTYPE* state) {
    if (state->INTERRUPTSTATUS <= 0 && ISAPIBUILD() != 0) {
        std::int32_t* words = state->PROGRESSWORDS;
        // Cleared before the call so that a value left from an earlier row cannot pass for a
        // request to stop.
        words[6] = 0;
        NWATSUPC(&state->ENVSLOT, &words[1], &state->PROGRESSVALUES[1]);
        if (words[6] != 0) state->INTERRUPTSTATUS = 1;
    }
    return POLLINTERRUPT(state);
}

std::int32_t CHKINTERRUPT(KSMTYPE* state, const std::int32_t* code) {
    if (state->INTERRUPTSTATUS > 0) return state->INTERRUPTSTATUS;
    switch (*code) {
    case SOLVER_ITERLIMIT: state->INTERRUPTSTATUS = 3; break;
    case SOLVER_TIMELIMIT: state->INTERRUPTSTATUS = 2; break;
    case SOLVER_INTERRUPTED: {
        // The host's flag goes straight into the state; it never lowers it.
        const std::int32_t flag = USERINTERRUPT();
        if (flag > 0) state->INTERRUPTSTATUS = flag;
        break;
    }
    default: break;
    }
    return state->INTERRUPTSTATUS;
}
}
