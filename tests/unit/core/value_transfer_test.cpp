/*
 * Checks that STATUSCODE turns SOLSTATUS into an external code with gaps in the sequence: 3 gives
 * 1 and 4 gives 2, but 5 gives 4, because 3 is kept for values such as 7, 12 and -1.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/ksmtype.h"
#include "engine/core/value_transfer.h"

namespace {

TEST(StatusCode, InternalStatusesMapToTheExternalCodes) {
    auto state = std::make_unique<KSMTYPE>();
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {1, 0}, {3, 1}, {4, 2}, {5, 4}, {6, 5}, {8, 6}, {9, 7},
        {10, 8}, {11, 9}, {0, 3}, {2, 3}, {7, 3}, {12, 3}, {-1, 3},
    };
    for (const auto& [internal, external] : cases) {
        state->SOLSTATUS = internal;
        std::int32_t code = -1;
        STATUSCODE(state.get(), &code);
        EXPECT_EQ(code, external) << internal;
    }
}

}  // namespace
