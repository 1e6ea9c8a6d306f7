// The solver status window as the engine feeds it: which updates the update interval drops,
// the solve's start and end, the progress record, memory, and the interrupt flag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <cstdint>

#include "callbacks_fixture.h"
#include "dialog_driver.h"
#include "engine/core/host.h"
#include "frontend/callbacks/desktop_callbacks.h"

using Field = CStatDlg::Field;

namespace {
// Feeds the status window through the engine's callbacks and checks both its stored counts and its
// displayed fields. Single updates go through statupd(), and whole progress records through
// Record::post(). Time comes from the fixture's clock, fx.now, which moves only when a test
// advances it, so two updates in a row fall in the same second. Many tests depend on that: an
// update is then kept only if it has a negative code, is forced, or comes with the interval at 0.
std::int32_t statupd(std::int32_t code, std::int32_t value) {
    std::int64_t slot = 0;
    return STATUPD(&slot, &code, &value);
}

// A progress record: 16 words, the fields the status window reads set from the arguments.
struct Record {
    // Words used by these tests: 0 state, 1 forced, 2 solver type, 3 iterations, 4 steps, 6 and 7
    // nonzeros and nonlinear nonzeros, 10 phase, 11 active, 12 no display. Word 5 is an output
    // that receives the interrupt flag. Words not set stay 0.
    std::array<std::int32_t, 16> words{};
    // Index 1 is the objective and index 2 the bound.
    std::array<double, 4> values{};
    // Hands over the record's own arrays, so what the callback writes back can be read from words
    // afterwards.
    void post() {
        std::int64_t slot = 0;
        NWATSUPC(&slot, words.data(), values.data());
    }
};

Record solving(std::int32_t iterations, double objective) {
    Record r;
    r.words[0] = 1;  // OPTIMAL
    r.words[2] = 4;  // continuous: no extended fields
    r.words[3] = iterations;
    r.words[14] = 1;  // LP
    r.values = {0.5, objective, 0.0, 0.0};
    return r;
}
}  // namespace

TEST(StatusWindowTiming, PositiveCodesAreDroppedWithinTheInterval) {
    struct Case {
        std::int32_t secondCode;
        std::int64_t later;
        bool stored;
    };
    // The interval is 2 seconds: a positive code needs 2 seconds since the last update, a
    // negative one is never dropped.
    for (const Case c : {Case{2, 0, false}, Case{2, 1, false}, Case{2, 2, true}, Case{-2, 0, true},
                         Case{-2, 1, true}}) {
        CallbacksApp fx;
        // The first update passes and starts the interval.
        statupd(2, 100);
        EXPECT_EQ(fx.status->FieldText(Field::Constraints), "100");
        fx.now += c.later;
        statupd(c.secondCode, 250);
        std::int32_t counts[7] = {};
        GETGENERATESTATUS(counts);
        // A code's count sits at the index one below it, whatever its sign, so 2 and -2 both land
        // in counts[1].
        EXPECT_EQ(counts[1], c.stored ? 250 : 100) << c.secondCode << " after " << c.later;
        EXPECT_EQ(fx.status->FieldText(Field::Constraints), c.stored ? "250" : "100");
    }
}

TEST(StatusWindowTiming, ANegativeCodeRestartsTheIntervalAndClearingPassesTheNext) {
    CallbacksApp fx;
    statupd(-1, 7);
    fx.now += 1;
    statupd(1, 8);  // within 2 seconds of the negative update: dropped
    EXPECT_EQ(fx.status->m_counts[0], 7);
    // Zero leaves the counts alone and only resets the time of the last update.
    std::int32_t keep = 0;
    CLRSTAT(&keep);  // the last update so far back that the next passes
    statupd(1, 9);
    EXPECT_EQ(fx.status->m_counts[0], 9);
    // Clearing with a non-zero flag also empties the counts.
    std::int32_t clear = 1;
    CLRSTAT(&clear);
    EXPECT_EQ(fx.status->m_counts[0], 0);
}

TEST(StatusWindowTiming, TheIntervalFieldIsTakenFromZeroToAMillion) {
    CallbacksApp fx;
    EXPECT_EQ(fx.status->UpdateInterval(), 2);
    // The two refused values lie just outside the range at either end.
    EXPECT_FALSE(fx.status->SetUpdateInterval(-1));
    EXPECT_FALSE(fx.status->SetUpdateInterval(1000001));
    EXPECT_TRUE(fx.status->SetUpdateInterval(0));
    statupd(3, 10);
    statupd(3, 11);  // no interval: nothing is dropped
    EXPECT_EQ(fx.status->m_counts[2], 11);
}

TEST(StatusWindowSolve, StartAndEndOfASolveSwitchTheButtonAndTheSolvingFlag) {
    CallbacksApp fx;
    fx.status->m_nInterrupt = 1;  // left over from an earlier solve
    // Code 0 with value 0 is the start of a solve and with value 1 its end. The start must clear
    // the old interrupt, or the new solve would begin already interrupted.
    statupd(0, 0);
    EXPECT_TRUE(fx.status->InterruptButtonEnabled());
    EXPECT_EQ(fx.status->m_nInterrupt, 0u);
    EXPECT_EQ(fx.app.m_bSolveRunning, 1);
    statupd(0, 1);
    EXPECT_FALSE(fx.status->InterruptButtonEnabled());
    EXPECT_EQ(fx.app.m_bSolveRunning, 0);
}

TEST(StatusWindowSolve, TheModelClassShowsItsNameAndPositiveDefiniteness) {
    CallbacksApp fx;
    statupd(-8, 3);
    EXPECT_EQ(fx.status->FieldText(Field::ModelClass), "MILP");
    fx.positiveDefinite = true;
    // Class 4 is a quadratic model; the suffix is added because the fixture now reports positive
    // definiteness.
    statupd(-8, 4);
    EXPECT_EQ(fx.status->FieldText(Field::ModelClass), "QP/POSD");
    // A class without a name stays empty even when the flag is set.
    EXPECT_EQ(CStatDlg::ModelClassName(0, true), "");
}

TEST(StatusWindowSolve, GenerateStatusGivesTheSevenCountsInCodeOrder) {
    CallbacksApp fx;
    // Sent as negative codes because the clock stands still: with positive ones only the first
    // would be kept.
    for (std::int32_t code = 1; code <= 7; ++code) statupd(-code, 10 * code);
    std::int32_t counts[7] = {};
    GETGENERATESTATUS(counts);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(counts[i], 10 * (i + 1));
}

TEST(StatusWindowProgress, ARecordThatAsksForNoDisplayOnlyReceivesTheInterruptFlag) {
    CallbacksApp fx;
    fx.status->m_nInterrupt = 1;
    Record r = solving(55, 12.5);
    r.words[12] = 1;
    // Copied before the post; with word 5 then set by hand, the comparison proves that no other
    // word was changed.
    Record before = r;
    r.post();
    before.words[5] = 1;
    EXPECT_EQ(r.words, before.words);
    EXPECT_EQ(fx.status->FieldText(Field::Iterations), "");
}

TEST(StatusWindowProgress, ObjectivesWithoutAValueKeepTheOldText) {
    CallbacksApp fx;
    Record r = solving(10, 161.0);
    r.post();
    EXPECT_EQ(fx.status->FieldText(Field::Objective), "161");
    EXPECT_EQ(fx.status->FieldText(Field::State), "OPTIMAL");
    // Five seconds are more than the interval of 2, so the second record is displayed.
    fx.now += 5;
    // A number this large stands for no objective. The old 161 stays, while the iterations of the
    // same record move on to 20.
    r.values[1] = 1e201;
    r.words[3] = 20;
    r.post();
    EXPECT_EQ(fx.status->FieldText(Field::Objective), "161");
    EXPECT_EQ(fx.status->FieldText(Field::Iterations), "20");
}

TEST(StatusWindowProgress, WithinTheIntervalOnlyForcedFinalOrInterruptedPostsShow) {
    struct Case {
        int forced, phase, interrupt;
        bool shown;
    };
    // Phase 3 gets through and phase 2 does not. A pending interrupt also lets the record through.
    for (const Case c : {Case{0, 0, 0, false}, Case{1, 0, 0, true}, Case{0, 3, 0, true},
                         Case{0, 2, 0, false}, Case{0, 0, 1, true}}) {
        CallbacksApp fx;
        // Shows iteration 1 and starts the interval; the next record comes at the same second.
        solving(1, 1.0).post();
        Record r = solving(2, 2.0);
        r.words[1] = c.forced;
        r.words[10] = c.phase;
        fx.status->m_nInterrupt = static_cast<std::uint32_t>(c.interrupt);
        r.post();
        EXPECT_EQ(fx.status->FieldText(Field::Iterations), c.shown ? "2" : "1")
            << c.forced << c.phase << c.interrupt;
        EXPECT_EQ(r.words[5], c.interrupt);
    }
}

TEST(StatusWindowProgress, BranchingSolversShowTheExtendedFields) {
    CallbacksApp fx;
    Record r = solving(7, 3.0);
    // Type 3 instead of the 4 that solving() sets: the steps, active, bound and best objective
    // fields are filled for it.
    r.words[2] = 3;
    r.words[4] = 42;
    r.words[11] = 5;
    r.values = {0.0, 3.0, 2.5, 3.0};
    r.post();
    EXPECT_EQ(fx.status->FieldText(Field::SolverType), "B-and-B");
    EXPECT_EQ(fx.status->FieldText(Field::Steps), "42");
    EXPECT_EQ(fx.status->FieldText(Field::Active), "5");
    EXPECT_EQ(fx.status->FieldText(Field::Bound), "2.5");
    EXPECT_EQ(fx.status->FieldText(Field::BestObjective), "3");
}

TEST(StatusWindowProgress, GenerationCountsComeFromTheRecordOnlyDuringGeneration) {
    CallbacksApp fx;
    statupd(-3, 900);  // the model's nonzeros
    fx.now += 5;
    Record solve = solving(1, 1.0);  // a solve's record carries no generation counts
    // Word 6 is 0 in this record and its phase is 0 too. Copying the count regardless of phase
    // would wipe out the 900.
    solve.post();
    EXPECT_EQ(fx.status->FieldText(Field::Iterations), "1");
    EXPECT_EQ(fx.status->m_counts[2], 900);
    fx.now += 5;
    Record gen;
    gen.words[6] = 1234;
    gen.words[7] = 5;
    // Phase 2 marks generation, so word 6 now replaces the nonzero count and word 7 shows as the
    // nonlinear nonzeros.
    gen.words[10] = 2;
    std::int64_t slot = 0;
    WATSUPGEN(&slot, gen.words.data());  // the record alone
    EXPECT_EQ(fx.status->m_counts[2], 1234);
    EXPECT_EQ(fx.status->FieldText(Field::NonlinearNonzeros), "5");
}

TEST(StatusWindowMemory, MemoryShowsThePoolInUseAndDropsPositiveUpdates) {
    CallbacksApp fx;
    std::int64_t freeWords = 2560, total = 25600;
    STSMEM(&freeWords, &total);  // before the command loop asked for a line: ignored
    EXPECT_EQ(fx.status->FieldText(Field::Memory), "");
    fx.app.m_bMemoryDisplay = 1;
    STSMEM(&freeWords, &total);
    // The percentage in use: (25600 - 2560) / 25600 = 90.
    EXPECT_EQ(fx.status->FieldText(Field::Memory), "90");
    freeWords = 256;
    STSMEM(&freeWords, &total);  // within the interval: dropped
    EXPECT_EQ(fx.status->FieldText(Field::Memory), "90");
    // The sign only forces the update; the amount is still 256 free words, which gives 99 percent
    // in use.
    freeWords = -256;  // forced
    STSMEM(&freeWords, &total);
    EXPECT_EQ(fx.status->FieldText(Field::Memory), "99");
}

TEST(StatusWindowInterrupt, TheFlagReachesTheEngineAndIsClearedByIt) {
    CallbacksApp fx;
    std::int32_t on = 1;
    // A disabled button ignores click(), so it has to be enabled before the test can press it.
    SETINTBUTTON(&on);
    EXPECT_EQ(USERINTERRUPT(), 0);
    // The Interrupt Solver button asks first.
    auto* button = fx.status->findChild<QPushButton*>("interruptSolver");
    ASSERT_NE(button, nullptr);
    dialogdriver::whenModal([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Interrupt the Solver?");
        box->button(QMessageBox::Yes)->click();
    });
    // The click returns only after the question has been answered, so the flag can be read
    // straight away.
    button->click();
    EXPECT_EQ(USERINTERRUPT(), 1);
    Record r = solving(1, 1.0);
    r.post();
    EXPECT_EQ(r.words[5], 1);
    // Passing 0 is how the engine takes the flag back once it has dealt with the interrupt.
    std::int32_t handled = 0;
    SETFEINTFLAG(&handled);
    EXPECT_EQ(USERINTERRUPT(), 0);
    // A No leaves it clear.
    dialogdriver::whenModal([](QWidget* w) {
        qobject_cast<QMessageBox*>(w)->button(QMessageBox::No)->click();
    });
    // The question comes again on each press, so a new answer had to be armed.
    button->click();
    EXPECT_EQ(USERINTERRUPT(), 0);
}

TEST(StatusWindowInterrupt, WithoutAStatusWindowNothingIsInterrupted) {
    // No CallbacksApp is made here, so there is no window to ask: the interrupt reads as 0, and
    // updates and show requests still return 1.
    EXPECT_EQ(USERINTERRUPT(), 0);
    std::int32_t code = 2, value = 5;
    std::int64_t slot = 0;
    EXPECT_EQ(STATUPD(&slot, &code, &value), 1);
    std::int32_t show = 1;
    EXPECT_EQ(SHOWSTATUSWINDOW(&show), 1);
}
