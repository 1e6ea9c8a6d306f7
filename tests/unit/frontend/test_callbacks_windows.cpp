// The callbacks that count, copy and keep: the program's folder, the Solve button and busy
// counters, the solution variables, the pointer transfers and the command line input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "callbacks_fixture.h"
#include "engine/core/host.h"
#include "frontend/callbacks/cv_stream.h"
#include "frontend/callbacks/desktop_callbacks.h"

// Calls the callbacks directly and checks what they write to their arguments or leave in the
// application's fields. Every test but the last builds a CallbacksApp and watches the effects
// through its app member. The last one has no application and checks what the callbacks answer
// then. Outputs are preset to values the callback must replace, or must leave alone when it
// refuses.
TEST(WindowCallbacks, TheProgramsFolderIsCopiedOnlyWhenItFits) {
    CallbacksApp fx;
    fx.app.m_strProgramFolder = "/opt/kesmo/";
    const auto len = static_cast<std::int32_t>(fx.app.m_strProgramFolder.size());
    char folder[32];
    std::memset(folder, '#', sizeof folder);
    // The size argument is the buffer's room on entry and the folder's length on return. The path
    // has 11 characters and its NUL needs a twelfth byte, so 11 is refused with the buffer
    // untouched, while 12 copies and returns 11.
    std::int32_t size = len;
    EXPECT_EQ(GETSTARTUPDIR(folder, sizeof folder, &size), 0);
    EXPECT_EQ(size, len);
    EXPECT_EQ(folder[0], '#');
    size = len + 1;
    EXPECT_EQ(GETSTARTUPDIR(folder, sizeof folder, &size), 1);
    EXPECT_EQ(size, len);
    EXPECT_STREQ(folder, "/opt/kesmo/");
}

TEST(WindowCallbacks, TheSolveCounterMovesByOneAndNeverBelowZero) {
    CallbacksApp fx;
    struct Step {
        std::int32_t delta;
        int count;
    };
    // Just the sign of the delta counts: 5 raises the count by one, not five, and -3 lowers it by
    // one. Zero lowers it too, from 1 to 0, and the last step shows that it stops there.
    for (const Step s : {Step{5, 1}, Step{1, 2}, Step{-3, 1}, Step{0, 0}, Step{-1, 0}}) {
        std::int32_t d = s.delta;
        EXPECT_EQ(UPDATESOLVEBUTTONS(&d), 0);
        EXPECT_EQ(fx.app.m_nSolveCount, s.count) << s.delta;
    }
}

TEST(WindowCallbacks, TheBusyCounterCountsEngineWork) {
    CallbacksApp fx;
    // A nonzero flag reports the end of work and zero its start. The first call ends work that
    // never started, and the count must stay at 0.
    std::int32_t done = 1, start = 0;
    SETKESMOSTABILITYFLAG(&done);
    EXPECT_EQ(fx.app.m_nBusy, 0);
    SETKESMOSTABILITYFLAG(&start);
    SETKESMOSTABILITYFLAG(&start);
    EXPECT_EQ(fx.app.m_nBusy, 2);
    SETKESMOSTABILITYFLAG(&done);
    EXPECT_EQ(fx.app.m_nBusy, 1);
}

TEST(WindowCallbacks, SolutionVariablesAreKeptUntilReleased) {
    CallbacksApp fx;
    double v = 3.5, r = -1.0;
    RECVAR("X(1)", &v, &r);
    v = 4.0;
    RECVAR("X(2)", &v, &r);
    ASSERT_TRUE(fx.app.m_varStream);
    ASSERT_EQ(fx.app.m_varStream->Count(), 2u);
    EXPECT_EQ(fx.app.m_varStream->Variables()[1].name, "X(2)");
    EXPECT_EQ(fx.app.m_varStream->Variables()[1].value, 4.0);
    EXPECT_EQ(fx.app.m_varStream->Variables()[1].second, -1.0);
    // Name, NUL and two values per variable.
    EXPECT_EQ(fx.app.m_varStream->PackedCopy().size(), 2 * (5 + 16));
    // Releasing empties the stream but keeps the object, so Count can still be called on it.
    RLSVAR();
    EXPECT_EQ(fx.app.m_varStream->Count(), 0u);
}

TEST(WindowCallbacks, PointerTransfersOutsideAnAutomationCallReadZerosAndNeverFail) {
    CallbacksApp fx;
    std::int64_t slot = 0;
    std::int32_t k = 1, n = 3;
    // Nonzero values make it visible that the transfer overwrites the buffer with zeros instead of
    // leaving it as it was.
    double values[3] = {7, 8, 9};
    EXPECT_EQ(GETPTRVALS(&slot, &k, &n, values), 0);
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(values[2], 0.0);
    const double out[3] = {1, 2, 3};
    EXPECT_EQ(PUTPTRVALS(&slot, &k, &n, out), 0);
    std::int32_t lines = -1, total = -1, cap = 10, width = 8;
    char names[80];
    EXPECT_EQ(GETPTRNAMES(&slot, &k, &cap, &width, names, &lines, &total), 0);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(total, 0);
}

TEST(WindowCallbacks, WithoutTheApplicationTheCommandLoopEndsTheSession) {
    char line[800];
    std::int32_t room = 800, typed = -1, status = -1;
    EVENTLOOP(line, &room, &typed, &status);
    EXPECT_EQ(typed, 0);
    EXPECT_EQ(status, 1);
    char last[16];
    std::memset(last, 'x', sizeof last);
    std::int32_t lastLen = 16;
    READCL(last, &lastLen);
    EXPECT_EQ(last[0], '\0');
    std::int32_t flag = 0;
    EXPECT_EQ(TIMETOUPDATE(&flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(QV(), 0);
}
