/*
 * Checks how calc statuses become engine message numbers, first through calcStatusMessage alone
 * and then through COMPERR, which prints the message.
 */
#include <gtest/gtest.h>

#include <string>

#include "code_session.h"
#include "engine/compiler/compile_driver.h"

namespace {

TEST(CalcStatus, MapsToEngineMessages) {
    struct Case {
        std::int32_t status;
        std::int32_t message;
    };
    // Several statuses share a message: 6, 14, 0, -1 and 151 all give 172.
    const Case cases[] = {
        {1, 65},   {6, 172},  {14, 172},  {0, 172},   {-1, 172},  {151, 172}, {10, 73},
        {32, 90},  {33, 109}, {18, 225},  {30, 258},  {40, 149},  {106, 149}, {52, 154},
        {137, 154}, {100, 85}, {121, 191}, {147, 386}, {148, 190}, {149, 88}, {150, 401},
    };
    for (const Case& c : cases) EXPECT_EQ(calcStatusMessage(c.status), c.message) << c.status;
}

TEST(CalcStatus, ComperrShowsOneMessageWithTheModelLine) {
    codetest::Session session;
    session.s().ERRINMODEL = 1;
    // The table above pairs 30 with 258.
    std::int32_t status = 30;
    COMPERR(session.pool(), session.state(), &status);
    EXPECT_NE(testhost::output().find("[Error Code:  258]"), std::string::npos);
    EXPECT_EQ(session.s().ERRINMODEL, 0);
}

}  // namespace
