/*
 * Turns an output code into one double, read from the state block or computed on request.
 */
#include "engine/datalinks/single_values.h"

#include "engine/core/value_transfer.h"
#include "engine/eval/value_services.h"

namespace linkvalues {

namespace {
constexpr double kEngineVersion = 19;
}  // namespace

double single(KSMTYPE* state, std::int32_t code) {
    switch (code) {
    case -1: {
        std::int32_t status = 0;
        STATUSCODE(state, &status);
        return status;
    }
    case -2: return state->LASTITERS;
    case -3: return runTimeSeconds(state);
    case -4: return state->LASTOBJECTIVE;
    // Code -5 ends here, as does any code not listed above.
    default: return kEngineVersion;
    }
}

}  // namespace linkvalues
