// Row scalariser writing straight into the scalar-model store (the row-by-row paths).
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Appends the row's words to SCINSTR and its constants to SCNUMBERS; status as for
// SCALARIZEROWC, 1 and 6 also for store failures.
void SCALARIZEROW(std::int32_t* pool, KSMTYPE* state, const std::int32_t* codestart,
                  const std::int32_t* frame, const std::int32_t* framelength,
                  std::int32_t* stage, std::int32_t* property, std::int32_t* rndflag,
                  std::int32_t* status);
}

namespace boundloop {
class MemberIndex;
}
// SCALARIZEROW with the members of sets by bound positions kept from row to row.
void scalarizeRowIndexed(std::int32_t* pool, KSMTYPE* state, const std::int32_t* codestart,
                         const std::int32_t* frame, const std::int32_t* framelength,
                         std::int32_t* stage, std::int32_t* property, std::int32_t* rndflag,
                         std::int32_t* status, boundloop::MemberIndex* index);
