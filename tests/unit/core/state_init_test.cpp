/*
 * Runs INIT on a state block full of garbage and checks the values it leaves, from console and
 * model fields to limits, login, solver files and clock. The tests take their block from
 * initialisedState, so a field that INIT skips keeps its garbage and shows up. Some results lie
 * outside the block, in the global solver path and the calendar's base date, so INIT changes these
 * for the whole program. The last tests cover small routines with fixed results.
 */
#include "engine/core/state_init.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/accessors.h"
#include "numerics/calendar.h"
#include "engine/core/ksmtype.h"
#include "engine/core/timers.h"

namespace {

// A state block as a caller hands it over: allocated, never cleared.
std::unique_ptr<KSMTYPE> garbageState() {
    auto state = std::make_unique_for_overwrite<KSMTYPE>();
    // With every byte 0x5A, a skipped 32-bit integer reads as 1515870810, a value that no test
    // below expects.
    std::memset(static_cast<void*>(state.get()), 0x5A, sizeof(KSMTYPE));
    return state;
}

std::unique_ptr<KSMTYPE> initialisedState() {
    auto state = garbageState();
    EXPECT_EQ(INIT(state.get()), 0);
    return state;
}

TEST(StateInit, FirstLineFromConsoleAndOutputToScreen) {
    const auto state = initialisedState();
    EXPECT_EQ(state->CMDINPUT, 0);
    EXPECT_EQ(state->CUROUTPUT, 0u);
    EXPECT_EQ(state->SCREENCHANNEL, 0u);
    EXPECT_EQ(state->CONSOLECHANNEL, 0);
    EXPECT_EQ(state->TAKEDEPTH, 0);
    EXPECT_EQ(state->DIVERTDEPTH, 0);
    EXPECT_EQ(state->TAKEMAX, 10);
    EXPECT_EQ(state->DIVERTMAX, 10);
    EXPECT_EQ(state->BATCHMODE, 0);
    EXPECT_EQ(state->OUTSUPPRESS, 0);
    // INIT clears the pool address, so a pool has to be attached after it, not before.
    EXPECT_EQ(state->POOLADDR, nullptr);
    EXPECT_EQ(state->CMDREQUEST, 0);
}

TEST(StateInit, EmptyModelNothingGeneratedStatusUnknown) {
    const auto state = initialisedState();
    EXPECT_EQ(state->NUMLINES, 0);
    // These two start at -1 and 12, so a block that is merely zeroed does not count as
    // initialised.
    EXPECT_EQ(state->GENSTATE, -1);
    EXPECT_EQ(state->SOLSTATUS, 12);
    EXPECT_EQ(state->NUMSETS, 0);
    EXPECT_EQ(state->NUMSCALARS, 0);
    EXPECT_EQ(state->NUMROWS, 0);
    EXPECT_EQ(state->NUMVARS, 0);
    EXPECT_EQ(state->NUMINTVARS, 0);
    EXPECT_EQ(state->MODELHIDDEN, 0);
    EXPECT_EQ(state->ZSENVHANDLE, 0);
    EXPECT_EQ(state->ZSMODELHANDLE, 0);
}

TEST(StateInit, CapacitiesConstantsAndPrompts) {
    const auto state = initialisedState();
    EXPECT_EQ(state->HOSTKIND, 14);
    EXPECT_EQ(state->NUMHANDLES, 100000);
    EXPECT_EQ(state->LINECAP, 800);
    EXPECT_EQ(state->BUFFCAP, 3200);
    EXPECT_EQ(state->NAMEWORDS, 8);
    EXPECT_EQ(state->DIGITNAMES, 11);
    EXPECT_EQ(state->WORDSPERDBL, 2);
    EXPECT_EQ(state->STATSKIND, 1);
    EXPECT_EQ(state->BOUNDLIMIT, 1.0E307);
    // The natural logarithm of 1.0E307 is 307 * 2.302585, about 706.8936. Its exp is still a
    // finite double, as the next line checks, because the largest double is near 1.8E308.
    EXPECT_NEAR(state->LNBOUNDLIMIT, 706.893, 1e-3);
    EXPECT_LT(std::exp(state->LNBOUNDLIMIT), HUGE_VAL);
    EXPECT_EQ(state->STABILITY, -1);
    EXPECT_EQ(state->SOLVEPROGRESS, -1.0E307);
    EXPECT_EQ(state->CAPTUREBUFFER.CAPACITY, 4096);
    EXPECT_EQ(state->CAPTUREBUFFER.FLAG, 0);
    EXPECT_EQ(state->CAPTUREBUFFER.LENGTH, 0);
    EXPECT_EQ(std::string(state->PROMPTMODEL, 2), "? ");
    EXPECT_EQ(std::string(state->PROMPTCMD, 2), ": ");
    EXPECT_EQ(std::string(state->PROMPTCONT, 2), ": ");
    EXPECT_EQ(state->COMMENTCH, '!');
    EXPECT_EQ(state->SECTIONCH, '~');
    EXPECT_EQ(std::string(CNFNAME), "KESMO.CNF");
}

TEST(StateInit, DatabaseLoginIsEmptyWithRoomFor127Characters) {
    const auto state = initialisedState();
    EXPECT_EQ(state->DBFIELDMAX, 127);
    EXPECT_EQ(state->DBUSERLEN, 0);
    EXPECT_EQ(state->DBPWDLEN, 0);
    EXPECT_EQ(state->DBUSERID[0], '\0');
    EXPECT_EQ(state->DBPASSWORD[0], '\0');
    // The NUL in front makes the field an empty C string, while the other 126 characters are
    // blanks, not further NULs.
    EXPECT_EQ(std::string(state->DBUSERID + 1, 126), std::string(126, ' '));
    EXPECT_EQ(std::string(state->DBPASSWORD + 1, 126), std::string(126, ' '));
}

TEST(StateInit, SolverLogAndParameterFileCleared) {
    const auto state = initialisedState();
    EXPECT_EQ(state->SOLVERLOGOPEN, 0);
    EXPECT_EQ(state->SOLVERLOGLEVEL, 0);
    EXPECT_EQ(state->SOLVERLOGHANDLE, 0);
    EXPECT_EQ(state->SOLVERPARSET, 0);
    // Unlike the login fields, these are read up to their NUL, so the field has to hold
    // KSM_TEXTLEN blanks with a NUL behind them.
    EXPECT_EQ(std::string(state->SOLVERLOGNAME), std::string(KSM_TEXTLEN, ' '));
    EXPECT_EQ(std::string(state->SOLVERPARFILE), std::string(KSM_TEXTLEN, ' '));
    EXPECT_EQ(state->RSESSION, 0);
    EXPECT_EQ(state->RMODULE, 0);
}

TEST(StateInit, NoUserLibraryBesideTheTestProgram) {
    const auto state = initialisedState();
    EXPECT_EQ(state->USERDLL, 0);
    EXPECT_EQ(state->USERFUNCPTR, 0);
}

TEST(StateInit, SolverComponentPathHasExactlyOneSeparator) {
    // A folder with or without its closing slash gives the same path. The root folder, which is
    // nothing but a slash, must not get a second one.
    for (const char* folder : {"/opt/kesmo", "/opt/kesmo/"}) {
        setSolverComponentPath(folder);
        EXPECT_EQ(std::string(SOLVERDLLPATH), "/opt/kesmo/conopt464.dll") << folder;
    }
    setSolverComponentPath("/");
    EXPECT_EQ(std::string(SOLVERDLLPATH), "/conopt464.dll");

    // INIT replaces the path set above with one built from the program's own folder, so it has to
    // run after those checks.
    const auto state = initialisedState();
    char folder[GETPROGDIR_BUFLEN + 1] = {};
    std::int32_t length = 0;
    ASSERT_EQ(GETPROGDIR(folder, &length), 1);
    std::string expected(folder, static_cast<std::size_t>(length));
    if (expected.back() != '/') expected += '/';
    EXPECT_EQ(std::string(SOLVERDLLPATH), expected + "conopt464.dll");
}

TEST(StateInit, ClockCalendarAndFileUnitsReset) {
    const auto state = initialisedState();
    EXPECT_EQ(state->RUNTIMER[0], 0.0);
    EXPECT_EQ(state->RUNTIMER[1], 0.0);
    EXPECT_EQ(state->RUNTIMER[2], 0.0);
    std::int32_t today = 0;
    TODAYNUM(&today);
    EXPECT_GE(state->STARTDAY, today - 1);  // INIT may have run just before midnight
    EXPECT_LE(state->STARTDAY, today);
    EXPECT_GE(state->STARTSECS, 0.0);
    EXPECT_LT(state->STARTSECS, 86400.0);
    int year = 0, month = 0, day = 0;
    // The base date is kept by the calendar code and not in the state, so it is asked for there;
    // INIT sets it to 1 January of BASEYR.
    calendarBaseDate(year, month, day);
    EXPECT_EQ(year, state->OPTIONCOPIES.BASEYR);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(state->FILEUNITS.UNITRECENT, 0);
    EXPECT_NE(state->FILEUNITS.UNITFREE, 0);
}

TEST(StateInit, SecondInitStartsOver) {
    auto state = initialisedState();
    state->NUMLINES = 40;
    state->TAKEDEPTH = 3;
    state->SOLSTATUS = 1;
    state->GENSTATE = 2;
    EXPECT_EQ(INIT(state.get()), 0);
    EXPECT_EQ(state->NUMLINES, 0);
    EXPECT_EQ(state->TAKEDEPTH, 0);
    EXPECT_EQ(state->SOLSTATUS, 12);
    EXPECT_EQ(state->GENSTATE, -1);
}

TEST(StateInit, WindowedFrontEndSetsFileFormat) {
    auto state = initialisedState();
    // Set to 0 first, so that the 1 must come from WNDPARAM whatever INIT chose.
    state->OPTIONCOPIES.FILFMT = 0;
    WNDPARAM(state.get());
    EXPECT_EQ(state->OPTIONCOPIES.FILFMT, 1);
}

TEST(StateInit, FixedResultRoutines) {
    EXPECT_EQ(SIZEOFKSMTYPE(), static_cast<std::int32_t>(sizeof(KSMTYPE)));
    EXPECT_EQ(NOOPCALLBACK(nullptr, 17, nullptr), 0);

    std::int64_t slot = 0;
    std::int32_t pointer = 1, length = 3;
    EXPECT_EQ(PUTPTRSETSTUB(&slot, &pointer, &length, "A B"), 0);

    // lines and total start at -1 to show that the stub writes 0 to them, while the buffer has to
    // keep its text. Its result is 1, where the other stub gives 0.
    std::int32_t maxLines = 100, width = 64, lines = -1, total = -1;
    char buffer[8] = "keep";
    EXPECT_EQ(GETPTRNAMESSTUB(&slot, &pointer, &maxLines, &width, buffer, &lines, &total), 1);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(total, 0);
    EXPECT_STREQ(buffer, "keep");
}

}  // namespace
