#include "engine/solver/solve_info.h"

#include <initializer_list>

extern "C" void RESETSOLVEINFO(KSMTYPE* state) {
    const double minusInfinity = -state->BOUNDLIMIT;
    // Values: 1 infeasibility, 2 objective, 3 bound, 4 best objective, 5 generation
    // percent, 6 reserved.
    for (int v = 1; v <= 6; ++v) state->PROGRESSVALUES[v] = minusInfinity;
    state->PROGRESSVALUES[5] = 0.0;
    state->LASTOBJECTIVE = minusInfinity;
    state->LASTINFEAS = minusInfinity;
    state->LASTBOUND = minusInfinity;
    state->MIPINCUMBENTOBJ = state->BOUNDLIMIT;
    // Words 7 to 10 are generation counts and keep what generation posted.
    for (int w : {1, 2, 3, 4, 6, 11, 13, 14, 15, 16}) state->PROGRESSWORDS[w] = 0;
    state->PROGRESSWORDS[5] = -1;   // steps: none for this solve class yet
    state->PROGRESSWORDS[12] = -1;  // active nodes
}

extern "C" void RESETINTERRUPT(KSMTYPE* state) {
    state->PROGRESSWORDS[6] = 0;
    state->SOLVESTOP = 0;
    state->INTERRUPTSTATUS = 0;
}
