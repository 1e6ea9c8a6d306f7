#include "engine/calc/function_rules.h"

namespace calc {

bool runOutputOp(ExecContext&, std::int32_t) { return false; }

}  // namespace calc
