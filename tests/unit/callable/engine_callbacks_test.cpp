// The callbacks that the callable build of the engine calls on the callable interface.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "callable/environment.h"
#include "callable/kesmo_callable.h"
#include "engine/core/host.h"

namespace {

// Drives the functions that the engine calls on its host, such as GETCALLINPUT and STATUPD,
// directly and without running an engine. An environment is created, its address is kept in a
// 64-bit slot, and the address of that slot is what each engine-side call receives. State then
// flows through the environment: script text, registered addresses and counts go in by one call
// and are read back by another. Progress and error callbacks must be set before the engine-side
// call whose effect they record.
struct EnvDeleter {
    void operator()(ZSenvKsm* env) const { ZSdeleteEnvKsm(env); }
};
using Env = std::unique_ptr<ZSenvKsm, EnvDeleter>;

// An environment with a script being read, as during ZSexecuteScriptKsm.
struct ScriptFixture : ::testing::Test {
    Env env{ZScreateEnvKsm()};
    // Engine-side functions take the address of a 64-bit integer that holds the environment's
    // address, so the tests pass &slot and not the environment pointer.
    std::int64_t slot = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(env.get()));
    std::string script;

    // The read position points into the fixture's own copy of the text, so that copy has to stay
    // unchanged until the reads are over. A second call starts again at the new text.
    void read(const std::string& text) {
        script = text;
        env->readPos = script.c_str();
    }
    // `n` carries the capacity in and the number of characters delivered out. The buffer has one
    // extra '#', so buffer[n] exists even when a piece fills the whole capacity, and it shows that
    // nothing is written past the text.
    std::string next(std::int32_t capacity, std::int32_t expected) {
        std::vector<char> buffer(static_cast<std::size_t>(capacity) + 1, '#');
        std::int32_t n = capacity;
        EXPECT_EQ(GETCALLINPUT(&slot, buffer.data(), &n), expected);
        EXPECT_EQ(buffer[static_cast<std::size_t>(n)], '#') << "no terminator is written";
        return std::string(buffer.data(), static_cast<std::size_t>(n));
    }
};

constexpr std::int32_t kUsedUp = 0, kLine = 1, kPiece = 2;

TEST_F(ScriptFixture, EmptyLinesAreLinesAndOneLineEndIsPassed) {
    // "\r\n", a lone "\n" and a lone "\r" each end one line. The second "\r\n" therefore gives an
    // empty line, while the "\n" after D ends D and opens no further line. Once used up, the
    // script keeps answering kUsedUp.
    read("A\r\n\r\nB\n\nC\rD\n");
    EXPECT_EQ(next(802, kLine), "A");
    EXPECT_EQ(next(802, kLine), "");
    EXPECT_EQ(next(802, kLine), "B");
    EXPECT_EQ(next(802, kLine), "");
    EXPECT_EQ(next(802, kLine), "C");
    EXPECT_EQ(next(802, kLine), "D");
    EXPECT_EQ(next(802, kUsedUp), "");
    EXPECT_EQ(next(802, kUsedUp), "");
}

TEST_F(ScriptFixture, LongLinesArriveInPiecesWithNothingLost) {
    // The 1000 x's come as 802 + 198, and only the first part is marked as a piece. The 802 y's
    // fill the buffer exactly and still count as a complete line, with no empty remainder after
    // them.
    read(std::string(1000, 'x') + "\n" + std::string(802, 'y') + "\nEND");
    EXPECT_EQ(next(802, kPiece), std::string(802, 'x'));
    EXPECT_EQ(next(802, kLine), std::string(198, 'x'));
    EXPECT_EQ(next(802, kLine), std::string(802, 'y'));
    EXPECT_EQ(next(802, kLine), "END");
    EXPECT_EQ(next(802, kUsedUp), "");
}

TEST_F(ScriptFixture, NoScriptIsNoInput) {
    EXPECT_EQ(next(10, kUsedUp), "");
    // A slot holding 0 stands for no environment at all. The count must still be set to 0, as a
    // caller would otherwise take the 4 it passed in as delivered characters.
    std::int64_t none = 0;
    char buffer[4];
    std::int32_t n = 4;
    EXPECT_EQ(GETCALLINPUT(&none, buffer, &n), kUsedUp);
    EXPECT_EQ(n, 0);
}

struct PointerFixture : ScriptFixture {
    void registerAddress(void* address) {
        int count = 0;
        ASSERT_EQ(ZSsetPointerKsm(env.get(), address, &count), 0);
    }
};

TEST_F(PointerFixture, NamesAreReadAsFixedWidthFields) {
    char text[] = "NEW YORK\nBOSTON\n\nATLANTA";
    registerAddress(text);
    // Two fields of width 6 take 12 of the 13 characters, and the last '#' guards the end. "NEW
    // YORK" loses its blank and is cut to "NEWYOR". ATLANTA is beyond maxLines, so it is counted
    // in nTotal but not copied.
    std::int32_t k = 1, maxLines = 2, width = 6, nLines = -1, nTotal = -1;
    std::string buffer(13, '#');
    EXPECT_EQ(GETPTRNAMES(&slot, &k, &maxLines, &width, buffer.data(), &nLines, &nTotal), 0);
    EXPECT_EQ(buffer, "NEWYORBOSTON#");
    EXPECT_EQ(nLines, 2);
    EXPECT_EQ(nTotal, 3);
}

TEST_F(PointerFixture, ShortNamesArePaddedAndBlankLinesSkipped) {
    // Blanks inside and before a name are dropped: " A" becomes "A  " and "B C" becomes "BC ". The
    // lines that are empty or hold only blanks count in neither nLines nor nTotal.
    char text[] = "\r\n A\r\n  \r\nB C\r\n";
    registerAddress(text);
    std::int32_t k = 1, maxLines = 5, width = 3, nLines = 0, nTotal = 0;
    std::string buffer(6, '#');
    EXPECT_EQ(GETPTRNAMES(&slot, &k, &maxLines, &width, buffer.data(), &nLines, &nTotal), 0);
    EXPECT_EQ(buffer, "A  BC ");
    EXPECT_EQ(nLines, 2);
    EXPECT_EQ(nTotal, 2);
}

TEST_F(PointerFixture, ValuesMoveBothWaysAndBadNumbersAreRefused) {
    double memory[3] = {1.5, 2.5, 3.5};
    char members[8] = "-------";
    double copy[3] = {};
    std::int32_t k = 0, n = 3;
    // Nothing registered: nothing moves, and that is no failure.
    EXPECT_EQ(GETPTRVALS(&slot, &k, &n, copy), 0);
    std::int32_t nLines = 9, nTotal = 9, one = 1;
    EXPECT_EQ(GETPTRNAMES(&slot, &one, &one, &one, members, &nLines, &nTotal), 0);
    EXPECT_EQ(nLines, 0);
    EXPECT_EQ(nTotal, 0);

    registerAddress(memory);
    registerAddress(members);
    // Numbers start at 1 and two addresses are registered, so 3 is the first number past the end.
    // Here 0 is refused, although it was accepted while nothing was registered.
    for (std::int32_t bad : {0, -1, 3}) {
        k = bad;
        EXPECT_EQ(GETPTRVALS(&slot, &k, &n, copy), 1) << bad;
        EXPECT_EQ(PUTPTRVALS(&slot, &k, &n, copy), 1) << bad;
        EXPECT_EQ(PUTPTRSET(&slot, &k, &n, "ABC"), 1) << bad;
    }
    EXPECT_EQ(copy[0], 0.0);

    k = 1;
    EXPECT_EQ(GETPTRVALS(&slot, &k, &n, copy), 0);
    EXPECT_EQ(copy[2], 3.5);
    const double back[3] = {7.0, 8.0, 9.0};
    EXPECT_EQ(PUTPTRVALS(&slot, &k, &n, back), 0);
    EXPECT_EQ(memory[1], 8.0);
    // Number 2 is the character array. With n = 3 just three bytes change and no terminator is
    // added, so the dashes after "ABC" remain.
    k = 2;
    EXPECT_EQ(PUTPTRSET(&slot, &k, &n, "ABC"), 0);
    EXPECT_EQ(std::string(members), "ABC----");
}

struct Progress {
    int calls = 0;
    int answer = 0;
};
int recordProgress(pZSenvKsm, int reserved, void* userData) {
    EXPECT_EQ(reserved, 0);
    auto* p = static_cast<Progress*>(userData);
    ++p->calls;
    return p->answer;
}

TEST_F(ScriptFixture, ModelCountsAndInterruptFlag) {
    Progress progress;
    ASSERT_EQ(ZSsetCallbackSolverKsm(env.get(), recordProgress, &progress), 0);
    struct Case {
        std::int32_t code;
        int type;
    };
    std::int32_t value = 0;
    // Each code stores its value under another type number, and a negative code works like the
    // others: -3 stores 30 under type 5. The value grows by 10 each round, so a count filed under
    // the wrong type cannot match by chance.
    for (const Case c : {Case{1, 0}, Case{2, 3}, Case{-3, 5}, Case{4, 1}, Case{5, 6}, Case{6, 4},
                         Case{-7, 2}}) {
        value += 10;
        std::int32_t code = c.code;
        STATUPD(&slot, &code, &value);
        int got = -1;
        ASSERT_EQ(ZSgetCallbackInfoKsm(env.get(), c.type, &got), 0);
        EXPECT_EQ(got, value) << "code " << c.code;
    }
    EXPECT_EQ(progress.calls, 7);
    EXPECT_EQ(env->interruptFlag, 0);

    // One non-zero answer raises the flag until a solve starts again.
    progress.answer = 1;
    // This code also runs the callback, which brings the calls from 7 to 9. The second call
    // answers 0 and must not lower the flag that the first one raised.
    std::int32_t code = 1024;
    STATUPD(&slot, &code, &value);
    progress.answer = 0;
    STATUPD(&slot, &code, &value);
    EXPECT_EQ(env->interruptFlag, 1);

    // Code 0 with value 0 is the reset: it clears the flag and the stored counts without running
    // the callback.
    std::int32_t zero = 0, start = 0;
    STATUPD(&slot, &zero, &start);
    EXPECT_EQ(progress.calls, 9) << "the reset runs no callback";
    EXPECT_EQ(env->interruptFlag, 0);
    int variables = -1;
    ZSgetCallbackInfoKsm(env.get(), 0, &variables);
    EXPECT_EQ(variables, 0);
}

TEST_F(ScriptFixture, SolverProgressReachesTheCallerAndAsksToStop) {
    // Element 5 is the answer to the solver: non-zero asks it to stop. It is set to 9 before the
    // calls without a callback, so that reading 0 proves it was written.
    std::int32_t record[16] = {};
    record[3] = 120;  // iterations
    record[4] = 7;    // steps
    record[6] = 31;
    record[7] = 32;
    record[8] = 33;
    record[9] = 34;
    double values[4] = {0.25, 42.0, 40.0, 41.5};

    // Without a callback nothing is stored and no stop is asked.
    record[5] = 9;
    NWATSUPC(&slot, record, values);
    EXPECT_EQ(record[5], 0);
    record[5] = 9;
    WATSUPGEN(&slot, record);
    EXPECT_EQ(record[5], 0);
    // Still 0.0 and not the 42.0 in `values`, because progress is stored only when a callback is
    // set.
    double objective = -1;
    EXPECT_EQ(ZSgetCallbackInfoKsm(env.get(), 10, &objective), 0);
    EXPECT_EQ(objective, 0.0);

    // No calls yet and the answer 1, so the callback asks to stop at once.
    Progress progress{0, 1};
    ZSsetCallbackSolverKsm(env.get(), recordProgress, &progress);
    EXPECT_NE(NWATSUPC(&slot, record, values), 0);
    EXPECT_EQ(record[5], 1);
    int iterations = 0, steps = 0;
    ZSgetCallbackInfoKsm(env.get(), 7, &iterations);
    ZSgetCallbackInfoKsm(env.get(), 8, &steps);
    EXPECT_EQ(iterations, 120);
    EXPECT_EQ(steps, 7);
    double bound = 0, best = 0;
    EXPECT_EQ(ZSgetCallbackInfoKsm(env.get(), 11, &bound), 0);
    EXPECT_EQ(ZSgetCallbackInfoKsm(env.get(), 12, &best), 0);
    EXPECT_EQ(bound, 40.0);
    EXPECT_EQ(best, 41.5);
    EXPECT_EQ(env->interruptFlag, 0) << "solver progress leaves the interrupt flag";

    progress.answer = 0;
    WATSUPGEN(&slot, record);
    EXPECT_EQ(record[5], 0);
    struct Case {
        int type;
        int expected;
    };
    // Record elements 6, 7, 8 and 9 come back as types 5, 6, 4 and 2, so the order of the record
    // is not that of the type numbers.
    for (const Case c : {Case{5, 31}, Case{6, 32}, Case{4, 33}, Case{2, 34}}) {
        int got = 0;
        ZSgetCallbackInfoKsm(env.get(), c.type, &got);
        EXPECT_EQ(got, c.expected) << "type " << c.type;
    }
}

TEST_F(ScriptFixture, CountsStayWithoutAProgressCallback) {
    // Code 2 would store 55 under type 3 if a callback were set. Without one the count stays at
    // its initial 0.
    std::int32_t code = 2, value = 55;
    STATUPD(&slot, &code, &value);
    int constraints = -1;
    ZSgetCallbackInfoKsm(env.get(), 3, &constraints);
    EXPECT_EQ(constraints, 0);
}

struct Messages {
    std::vector<std::pair<int, std::string>> received;
};
void recordError(pZSenvKsm, void* userData, int number, const char* text) {
    // The text is copied into a string, so the test does not depend on how long the engine's
    // buffer lives.
    static_cast<Messages*>(userData)->received.emplace_back(number, text);
}

TEST_F(ScriptFixture, ErrorsReachTheErrorCallbackWhenOneIsSet) {
    std::int32_t number = 117;
    // Sent before a callback exists, this message goes to nobody and is not kept for later: the
    // list below holds just the second one.
    SIGERROR(&slot, &number, "no callback yet\r\n");
    Messages messages;
    ZSsetCallbackErrorKsm(env.get(), recordError, &messages);
    SIGERROR(&slot, &number, "  Invalid command: FOO\r\n");
    ASSERT_EQ(messages.received.size(), 1u);
    EXPECT_EQ(messages.received[0].first, 117);
    EXPECT_EQ(messages.received[0].second, "  Invalid command: FOO\r\n");
}

// Flags raised by the engine's double arithmetic and by extended-precision code.
void raiseFlags(bool extended) {
    // The volatile variables keep the compiler from working out the results in advance, which
    // would raise no flag at run time. 1e308 * 10 is beyond the largest double, about 1.8e308.
    volatile double zero = 0.0, big = 1e308;
    volatile double quotient = 1.0 / zero;
    volatile double product = big * 10.0;
    (void)quotient;
    (void)product;
    if (extended) {
        volatile long double huge = 1e4900L;
        volatile long double over = huge * huge;  // raised in the x87 status word
        (void)over;
    }
}

// -1 means the callback has not run. fetestexcept does not return it here, so a callback that was
// skipped cannot pass for one that saw no flags.
int flagsSeen = -1;
int seeFlags(pZSenvKsm, int, void*) {
    flagsSeen = std::fetestexcept(FE_ALL_EXCEPT);
    return 0;
}

TEST_F(ScriptFixture, TheCallerSeesNoFlagOfTheEngine) {
    ZSsetCallbackSolverKsm(env.get(), seeFlags, nullptr);
    std::int32_t record[16] = {};
    double values[4] = {};
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        raiseFlags(extended);
        // Makes sure that flags are up before the call, as the zeros expected below would
        // otherwise prove nothing.
        ASSERT_NE(std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW), 0);
        flagsSeen = -1;
        NWATSUPC(&slot, record, values);
        EXPECT_EQ(flagsSeen, 0) << "in the progress callback";
        raiseFlags(extended);
        WINDOZ();
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
        raiseFlags(extended);
        int type = 0;
        ZSgetCallbackInfoKsm(env.get(), 0, &type);
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << "after an export";
    }
}

}  // namespace
