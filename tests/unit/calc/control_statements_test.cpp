/*
 * Builds short instruction sequences for statements that set options, store overrides, stop, show
 * messages, pause or divert output, runs them and checks the effects. Operand code comes first,
 * followed by an opcode that carries the argument count; run executes it in a Session and hands
 * back the error number, output and error record. Option values are read from the session's state.
 * Where several runs share one Session, later checks rely on what earlier runs stored, so their
 * order matters; the table-driven tests give each case a new Session.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "calc/function_runner.h"
#include "engine/core/config.h"

using calctest::Code;
using calctest::run;
using calctest::Session;

namespace {

Code setCall(std::initializer_list<Code> args) {
    Code c;
    for (const Code& a : args) c.append(a);
    return c.op(OP_SET, static_cast<std::int32_t>(args.size()));
}
Code text(const char* t) { return Code().str(t); }
Code number(double x) { return Code().num(x); }

TEST(SetStatement, SetsAParameterByItsNameInAnyCase) {
    // Blanks are dropped even inside the name, so " Ter seo" still finds TERSEO, whose value is
    // kept in OUTLEVEL.
    for (const char* name : {"terseo", "TERSEO ", " Ter seo"}) {
        Session s;
        EXPECT_EQ(run(s, setCall({text(name), number(1)})).errnum, 0) << name;
        EXPECT_EQ(s.s().OPTIONCOPIES.OUTLEVEL, 1) << name;
    }
}

TEST(SetStatement, RestoresDefaults) {
    Session s;
    ASSERT_EQ(run(s, setCall({text("ITRLIM"), number(77)})).errnum, 0);
    ASSERT_EQ(run(s, setCall({text("TERSEO"), number(1)})).errnum, 0);
    EXPECT_EQ(s.s().OPTIONCOPIES.ITRLIM, 77);
    // The name without a value resets that one parameter; OUTLEVEL must still be 1 afterwards.
    EXPECT_EQ(run(s, setCall({text("ITRLIM")})).errnum, 0);
    EXPECT_EQ(s.s().OPTIONCOPIES.ITRLIM, PARAMTABLE.entry[param::ITRLIM].intDefault);
    EXPECT_EQ(s.s().OPTIONCOPIES.OUTLEVEL, 1);
    EXPECT_EQ(run(s, setCall({text("default")})).errnum, 0);
    EXPECT_EQ(s.s().OPTIONCOPIES.OUTLEVEL, PARAMTABLE.entry[param::TERSEO].intDefault);
}

TEST(SetStatement, InvalidArgumentsGiveItsError) {
    struct Bad {
        const char* what;
        Code code;
    };
    // 3e9 exceeds 2147483647, the largest 32-bit integer. XSOLVR ties its path to its value: 2
    // needs one, 0 must not have one.
    const Bad cases[] = {
        {"integer beyond its range", setCall({text("ITRLIM"), number(3e9)})},
        {"unknown name", setCall({text("NOSUCH"), number(1)})},
        {"name too long", setCall({text("TERSEOX1"), number(1)})},
        {"name too short", setCall({text("TERSE"), number(1)})},
        {"name not a text", setCall({number(1), number(1)})},
        {"one argument, unknown", setCall({text("NOSUCH")})},
        {"external solver without its path", setCall({text("XSOLVR"), number(2)})},
        {"external solver 0 with a path", setCall({text("XSOLVR"), number(0), text("p")})},
    };
    for (const Bad& c : cases) {
        Session s;
        EXPECT_EQ(run(s, c.code).errnum, 29) << c.what;
    }
}

TEST(SetStatement, ExternalSolverAndItsPath) {
    Session s;
    ASSERT_EQ(run(s, setCall({text("XSOLVR"), number(2), text("lib/path.so")})).errnum, 0);
    EXPECT_EQ(s.s().PARAMIVAL[param::XSOLVR], 2);
    EXPECT_STREQ(s.s().XSOLVRTEXT, "lib/path.so");
    // Going back to 0 also has to clear the stored path.
    ASSERT_EQ(run(s, setCall({text("XSOLVR"), number(0)})).errnum, 0);
    EXPECT_EQ(s.s().PARAMIVAL[param::XSOLVR], 0);
    EXPECT_STREQ(s.s().XSOLVRTEXT, "");
}

TEST(SetStatement, TakesAnAttributeAtTheCurrentMember) {
    // @FOR(S(I): @SET('ITRLIM', A)) over three members: the last one's value stays.
    Session s;
    s.setTables();
    s.variables(3);
    const std::int32_t q = s.addSet(3);
    // Set 1 owns the attributes from 1 up to, but not including, 2. With its variables based at 1,
    // A(1) to A(3) are variables 1 to 3, holding 100, 200 and 300.
    s.at<std::int32_t>(s.s().SETATTRSTART)[0] = 1;
    s.at<std::int32_t>(s.s().SETATTRSTART)[1] = 2;
    s.at<std::int32_t>(s.s().SETVARBASE)[0] = 1;
    for (std::int32_t m = 1; m <= 3; ++m) s.known(m, 100 * m);
    // Jump distances count from the operand word. GETNEXT's operand is word 3, so 11 leads to word
    // 14, the POPSET, once the members run out; GOTO's operand is word 13, so -11 leads back to
    // GETNEXT at word 2.
    Code loop = Code().op(OP_SETUP, q).op(OP_GETNEXT, 11).str("ITRLIM").op(OP_PSHATREF, 1)
                    .op(OP_SET, 2).op(OP_GOTO, -11).op(OP_POPSET);
    ASSERT_EQ(run(s, loop).errnum, 0);
    EXPECT_EQ(s.s().OPTIONCOPIES.ITRLIM, 300);
    // Outside a loop the attribute has no current member.
    EXPECT_EQ(run(s, setCall({text("ITRLIM"), Code().op(OP_PSHATREF, 1)})).errnum, 2);
}

Code apiset(std::initializer_list<Code> args) {
    Code c;
    for (const Code& a : args) c.append(a);
    return c.op(OP_APISET, static_cast<std::int32_t>(args.size()));
}

TEST(ApisetStatement, StoresReplacesAndReleasesOverrides) {
    Session s;
    ASSERT_EQ(run(s, apiset({number(12), text("double"), number(0.5)})).errnum, 0);
    ASSERT_EQ(run(s, apiset({number(7), text("INT"), number(3)})).errnum, 0);
    // 12.000001 is close enough to 12 to count as the same number, so this replaces the first
    // override instead of adding a third.
    ASSERT_EQ(run(s, apiset({number(12.000001), text("Double"), number(0.25)})).errnum, 0);
    ASSERT_EQ(s.s().APIOVRCOUNT, 2);
    // An entry is three doubles: number, type (1 for double, 0 for INT) and value. The replaced
    // entry keeps its place in front of number 7.
    const double* e = s.at<double>(s.s().APIOVRBLK);
    EXPECT_EQ(e[0], 12);
    EXPECT_EQ(e[1], 1);
    EXPECT_EQ(e[2], 0.25);
    EXPECT_EQ(e[3], 7);
    EXPECT_EQ(e[4], 0);
    EXPECT_EQ(s.s().APIOVRCHANGED, -1);
    ASSERT_EQ(run(s, apiset({text("default")})).errnum, 0);
    EXPECT_EQ(s.s().APIOVRCOUNT, 0);
}

TEST(ApisetStatement, InvalidArgumentsGiveItsError) {
    // The number must be whole and not negative, the type a known text and the value a number.
    // Type 0 fails although INT is stored as 0.
    const Code cases[] = {
        apiset({number(1.5), text("INT"), number(3)}),
        apiset({number(-1), text("INT"), number(3)}),
        apiset({number(1), text("LONG"), number(3)}),
        apiset({number(1), number(0), number(3)}),
        apiset({number(1), text("INT"), text("3")}),
        apiset({text("DEFAULTS")}),
    };
    for (const Code& c : cases) {
        Session s;
        EXPECT_EQ(run(s, c).errnum, 34);
    }
}

TEST(StopStatement, EndsTheRunWithItsMessage) {
    Session s;
    const auto r = run(s, Code().str("Done ").num(3).op(OP_STOP, 2).str("never").op(OP_WRITE, 0));
    EXPECT_EQ(r.errnum, 30);
    // TEXT is padded with blanks rather than ended by a null, so the comparison takes exactly six
    // characters.
    EXPECT_EQ(std::string(r.record.TEXT, 6), "Done 3");
    EXPECT_EQ(r.record.TEXT[6], ' ');
    EXPECT_EQ(r.output, "");
    const auto bare = run(s, Code().op(OP_STOP, 0));
    EXPECT_EQ(bare.errnum, 30);
}

TEST(OkboxStatement, ShowsTheJoinedMessageAndGoesOn) {
    Session s;
    const auto r = run(s, Code().str("n=").num(2.5).op(OP_OKBOX, 2).str("after").op(OP_WRITE, 0));
    EXPECT_EQ(r.errnum, 0);
    EXPECT_EQ(r.output, "n=2.5\nafter");
}

TEST(PauseStatement, GoesOnWhenTheUserDoesNotStop) {
    Session s;
    const auto r = run(s, Code().str("wait").op(OP_PAUSE, 1).str("after").op(OP_WRITE, 0));
    EXPECT_EQ(r.errnum, 0);
    EXPECT_EQ(r.output, "after");
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream got;
    got << in.rdbuf();
    return got.str();
}

TEST(DivertStatement, OverwritesOrAppendsAndReturns) {
    Session s;
    const std::string path = ::testing::TempDir() + "calc_divert.txt";
    const Code write1 = Code().str("one").op(OP_WRITE, 0);
    ASSERT_EQ(run(s, Code().str(path).op(OP_DIVERT, 1).append(write1).op(OP_DIVERT, 0)).errnum, 0);
    EXPECT_EQ(fileText(path), "one");
    // Mode "a" keeps the "one" already in the file. The closing DIVERT 0 ends the diversion before
    // the file is read.
    ASSERT_EQ(run(s, Code().str(path).str("a").op(OP_DIVERT, 2).str("two").op(OP_WRITE, 0)
                         .op(OP_DIVERT, 0)).errnum, 0);
    EXPECT_EQ(fileText(path), "onetwo");
    // Any other mode text opens the file anew.
    ASSERT_EQ(run(s, Code().str(path).str("ab").op(OP_DIVERT, 2).str("three").op(OP_WRITE, 0)
                         .op(OP_DIVERT, 0)).errnum, 0);
    EXPECT_EQ(fileText(path), "three");
    const auto back = run(s, Code().str("screen").op(OP_WRITE, 0));
    EXPECT_EQ(back.output, "screen");
    std::remove(path.c_str());
}

TEST(DivertStatement, Failures) {
    Session s;
    EXPECT_EQ(run(s, Code().num(1).op(OP_DIVERT, 1)).errnum, 27);
    EXPECT_EQ(run(s, Code().str("/no/such/folder/x.txt").op(OP_DIVERT, 1)).errnum, 74);
    // A path of blanks alone is a text, so it fails at opening with 74, not with 27.
    EXPECT_EQ(run(s, Code().str("  ").op(OP_DIVERT, 1)).errnum, 74);
}

}  // namespace
