// The solver library's new-integer-solution callback: the desktop program reads its
// incumbents through the status window's progress reports, so there is nothing to keep.
#include <cstdint>

#include "engine/core/host.h"

extern "C" std::int32_t MIPNEWSOLUTION(std::uint64_t, std::int32_t, void*) { return 0; }
