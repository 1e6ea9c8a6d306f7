/*
 * Checks how a pending interrupt gets into INTERRUPTSTATUS and stays there. POLLINTERRUPT fills
 * the field from the host's flag or an expired time limit, CHKINTERRUPT from a solver code, and
 * both answer a state already stored before looking further. The host's flag belongs to testhost
 * and not to the session, so the fixture has to clear it between tests.
 */
#include <gtest/gtest.h>

#include "code_session.h"
#include "engine/compiler/interrupt_polling.h"
#include "engine/core/timers.h"

namespace {

class Interrupts : public ::testing::Test {
protected:
    void TearDown() override { testhost::interruptRequested = 0; }
    codetest::Session session;
};

TEST_F(Interrupts, PollTakesTheHostsFlag) {
    EXPECT_EQ(POLLINTERRUPT(session.state()), 0);
    testhost::interruptRequested = 1;
    EXPECT_EQ(POLLINTERRUPT(session.state()), 1);
    testhost::interruptRequested = 0;
    // Once raised, the state stays.
    EXPECT_EQ(POLLINTERRUPT(session.state()), 1);
    EXPECT_EQ(session.s().INTERRUPTSTATUS, 1);
}

TEST_F(Interrupts, StoredStateIsAnsweredWithoutAskingTheHost) {
    session.s().INTERRUPTSTATUS = 2;
    testhost::interruptRequested = 1;
    EXPECT_EQ(POLLINTERRUPT(session.state()), 2);
    // On a cleared state this code gives 3, so the answer 2 shows the stored state winning.
    const std::int32_t iterations = 2016;
    EXPECT_EQ(CHKINTERRUPT(session.state(), &iterations), 2);
    EXPECT_EQ(session.s().INTERRUPTSTATUS, 2);
}

TEST_F(Interrupts, TimeLimitOnlyWhenSet) {
    session.s().OPTIONCOPIES.TIMLIM = 0;
    // Started 1000 units ago: past a limit of 5, yet a TIMLIM of 0 sets no limit.
    session.s().RUNTIMER[0] = TIMENOW(session.state()) - 1000.0;
    EXPECT_EQ(POLLINTERRUPT(session.state()), 0);
    session.s().OPTIONCOPIES.TIMLIM = 5;
    EXPECT_EQ(POLLINTERRUPT(session.state()), 2);
}

TEST_F(Interrupts, TimeLimitNotYetReached) {
    session.s().OPTIONCOPIES.TIMLIM = 3600;
    session.s().RUNTIMER[0] = TIMENOW(session.state());
    EXPECT_EQ(POLLINTERRUPT(session.state()), 0);
}

TEST_F(Interrupts, SolverCodesBecomeStates) {
    struct Case {
        std::int32_t code;
        int hostFlag;
        std::int32_t state;
    };
    // Code 2023 hands on the host's flag, so 0 gives 0 and 4 gives 4; codes 0 and 2000 give 0
    // although the flag is raised.
    const Case cases[] = {
        {0, 1, 0}, {2016, 0, 3}, {2017, 0, 2}, {2023, 0, 0}, {2023, 4, 4}, {2000, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        session.s().INTERRUPTSTATUS = 0;
        testhost::interruptRequested = c.hostFlag;
        EXPECT_EQ(CHKINTERRUPT(session.state(), &c.code), c.state);
        EXPECT_EQ(session.s().INTERRUPTSTATUS, c.state);
    }
    session.s().INTERRUPTSTATUS = 1;
    const std::int32_t iterations = 2016;
    EXPECT_EQ(CHKINTERRUPT(session.state(), &iterations), 1);
}

TEST(InterruptMessages, OnePerState) {
    EXPECT_EQ(interruptMessage(0), 0);
    EXPECT_EQ(interruptMessage(1), 73);
    EXPECT_EQ(interruptMessage(2), 90);
    EXPECT_EQ(interruptMessage(3), 109);
    EXPECT_EQ(interruptMessage(4), 73);
}

}  // namespace
