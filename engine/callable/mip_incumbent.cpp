// The solver library's new-integer-solution callback of the callable build: the incumbent
// becomes what the caller's primal queries read during the solve.
#include <cstdint>

#include "engine/core/host.h"
#include "engine/solver/solver_environment.h"

extern "C" std::int32_t MIPNEWSOLUTION(std::uint64_t model, std::int32_t location, void* userData) {
    return storeIncumbent(model, location, static_cast<KSMTYPE*>(userData));
}
