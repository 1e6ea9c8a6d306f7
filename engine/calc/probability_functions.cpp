#include "engine/calc/function_rules.h"

namespace calc {

bool runProbabilityOp(ExecContext&, std::int32_t) { return false; }

}  // namespace calc
