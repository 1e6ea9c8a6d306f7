// The arguments of a data-link statement on the value stack, entries lo .. sp.
#pragma once

#include <cstdint>

namespace calc {
class ExecContext;

// Merges the arguments' tags; false (the run ended) when one carries an error.
bool argumentsClean(ExecContext& ctx, std::int32_t lo);
// Pops entries down to lo - 1, releasing the text blocks that are the newest temporaries.
void popTo(ExecContext& ctx, std::int32_t lo);
}  // namespace calc
