#include "engine/core/value_transfer.h"

extern "C" {

void STATUSCODE(KSMTYPE* state, std::int32_t* code) {
    switch (state->SOLSTATUS) {
        case 1:
            *code = 0;
            break;  // optimal
        case 3:
            *code = 1;
            break;  // infeasible
        case 4:
            *code = 2;
            break;  // unbounded
        case 5:
            *code = 4;
            break;  // feasible
        case 6:
            *code = 5;
            break;  // infeasible or unbounded
        case 8:
            *code = 6;
            break;  // local optimum
        case 9:
            *code = 7;
            break;  // locally infeasible
        case 10:
            *code = 8;
            break;  // cutoff
        case 11:
            *code = 9;
            break;  // numeric error
        default:
            *code = 3;
            break;  // unknown or not solved
    }
}

}  // extern "C"
