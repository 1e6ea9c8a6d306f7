#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/value_transfer.h"
#include "eval/eval_session.h"

using evaltest::Code;
using evaltest::Session;

namespace {

// @STATUS() in an expression gives the external code that output statements and the
// result summary give, not the solve's own status.
TEST(StatusFunction, GivesTheExternalCodeOfTheLastSolve) {
    const struct {
        std::int32_t internal, external;
    } cases[] = {{1, 0},  {3, 1},  {4, 2}, {5, 4}, {6, 5}, {8, 6}, {9, 7},
                 {10, 8}, {11, 9}, {2, 3}, {7, 3}, {0, 3}, {12, 3}, {14, 3}};
    for (const auto& c : cases) {
        Session s;
        s.s().SOLSTATUS = c.internal;
        const auto v = s.eval(Code().op(OP_STATUS));
        EXPECT_EQ(v.status, EVAL_OK) << c.internal;
        EXPECT_EQ(v.result, c.external) << c.internal;
        std::int32_t code = -1;
        STATUSCODE(s.state(), &code);
        EXPECT_EQ(v.result, code) << c.internal;
    }
}

}  // namespace
