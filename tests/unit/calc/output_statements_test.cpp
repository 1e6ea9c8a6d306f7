/*
 * Checks what the output and text operators produce, both on the screen and in a divert file, and
 * which arguments they refuse. Code is run through calctest::run, which clears the captured screen
 * output first, so each result holds the text of one run only. Text results are compared to the
 * character, including line ends and padding, because layout is what these operators are for.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "calc/function_runner.h"
#include "engine/solver/session_commands.h"

using calctest::Code;
using calctest::run;
using calctest::Session;
using calctest::written;

namespace {

TEST(WriteStatement, NumbersAsSixteenDigitsWithoutLineEnd) {
    Session s;
    const auto r = run(s, Code().str("A").num(1).num(3).op(OP_DIV).op(OP_WRITE, 0));
    EXPECT_EQ(r.errnum, 0);
    EXPECT_EQ(r.output, "A0.3333333333333333");
}

TEST(WriteStatement, BlanksBetweenArgumentsStay) {
    Session s;
    const auto r = run(s, Code().str("X = ").num(5).str(" units").op(OP_WRITE, 0));
    EXPECT_EQ(r.output, "X = 5 units");
}

TEST(WriteStatement, BlanksAtTheEndWaitForWhatFollows) {
    Session s;
    // Trailing blanks are held back across statements: the one after "a" appears once 1 is
    // written, and the two after 1 once "b" follows.
    const auto r = run(s, Code().str("a ").op(OP_WRITE, 0).num(1).str("  ").op(OP_WRITE, 0)
                              .str("b").op(OP_WRITE, 0));
    EXPECT_EQ(r.output, "a 1  b");
}

TEST(WriteStatement, LongTextIsWrittenWhole) {
    Session s;
    const std::string text(2000, 'x');
    EXPECT_EQ(run(s, Code().str(text).op(OP_WRITE, 0)).output, text);
}

TEST(WriteStatement, LongTextReachesADivertFileWhole) {
    Session s;
    const std::string path = ::testing::TempDir() + "calc_write_divert.txt";
    std::int32_t len = static_cast<std::int32_t>(path.size()), st = 0;
    // From here on output goes to the file instead of the screen, until DORVRT ends the diversion.
    // The file is read back only after that.
    DODIVE(s.state(), &len, path.c_str(), "w+", &st);
    ASSERT_EQ(st, 0);
    const std::string text(2000, 'y');
    const auto r = run(s, Code().str(text).num(1).op(OP_NEWLINE).op(OP_WRITE, 0));
    DORVRT(s.state());
    EXPECT_EQ(r.errnum, 0);
    std::ifstream in(path);
    std::stringstream got;
    got << in.rdbuf();
    // A divert file takes line feeds alone.
    EXPECT_EQ(got.str(), text + "\n");
    std::remove(path.c_str());
}

TEST(WriteStatement, RaisesTheDeferredErrorOfAnArgument) {
    Session s;
    // The text "before" is not printed although it comes first: a statement with a failed argument
    // writes nothing at all.
    const auto r = run(s, Code().str("before").num(5).num(0).op(OP_DIV).op(OP_WRITE, 0));
    EXPECT_EQ(r.errnum, calc::XERR_ARITH);
    EXPECT_EQ(r.output, "");
}

struct TextCase {
    const char* what;
    Code code;
    const char* printed;
};

TEST(TextFunctions, Results) {
    // On the screen a line end is two characters, so newline(3) has length 6, and the cap of 256
    // line ends gives 512. A number is measured as it would be printed: 1/3 is "0." and sixteen
    // digits, 18 characters, and negative zero is a plain "0".
    const TextCase cases[] = {
        {"newline(3) on the screen", Code().num(3).op(OP_NEWLINE).op(OP_STRLEN), "6"},
        {"newline(0.5) is empty", Code().num(0.5).op(OP_NEWLINE).op(OP_STRLEN), "0"},
        {"newline(1000) is 256 line ends", Code().num(1000).op(OP_NEWLINE).op(OP_STRLEN), "512"},
        {"newline(2) text", Code().num(2).op(OP_NEWLINE), "\r\n\r\n"},
        {"strlen(-0)", Code().num(-0.0).op(OP_STRLEN), "1"},
        {"strlen(1/3)", Code().num(1.0 / 3).op(OP_STRLEN), "18"},
        {"strlen of a text", Code().str("abcd").op(OP_STRLEN), "4"},
        {"format value first", Code().num(3.14159).str("8.2f").op(OP_FORMAT), "    3.14"},
        {"format template first", Code().str("%8.2f").num(3.14159).op(OP_FORMAT), "    3.14"},
        {"format a text", Code().str("AB").str("%5s").op(OP_FORMAT), "   AB"},
        {"format texts swapped", Code().str("%-4s").str("AB").op(OP_FORMAT).str("|").op(OP_ADD), "AB  |"},
        {"format five digits", Code().num(2.0 / 3).str("14.5g").op(OP_FORMAT), "       0.66667"},
        {"format negative zero", Code().num(-0.0).str("%4.1f").op(OP_FORMAT), " 0.0"},
    };
    for (const TextCase& c : cases) {
        Session s;
        const auto r = run(s, written(c.code));
        EXPECT_EQ(r.errnum, 0) << c.what;
        EXPECT_EQ(r.output, c.printed) << c.what;
    }
}

TEST(TextFunctions, FormatTakesOnlyOneSafeConversion) {
    // A template must be one complete conversion that fits the value, with nothing after it. In C,
    // %n stores through a pointer and %*d reads an extra argument, neither of which a statement
    // supplies.
    const char* refused[] = {"abc", "%n", "%5d", "%*d", "%ls", "%8.2f%n", "%8.2f and more",
                             "%lf", "%123f"};
    for (const char* t : refused) {
        Session s;
        EXPECT_EQ(run(s, written(Code().num(1.5).str(t).op(OP_FORMAT))).errnum, 26) << t;
    }
    Session s;
    // Two numbers leave no operand that could serve as the template, which is the same error 26.
    EXPECT_EQ(run(s, written(Code().num(1).num(2).op(OP_FORMAT))).errnum, 26);
}

TEST(TextFunctions, NewlineWantsANumber) {
    Session s;
    EXPECT_EQ(run(s, written(Code().str("2").op(OP_NEWLINE))).errnum, 23);
}

TEST(TextFunctions, NameWantsAReference) {
    Session s;
    const auto r = run(s, written(Code().num(2).op(OP_NAME)));
    EXPECT_EQ(r.errnum, 25);
    EXPECT_EQ(r.record.INTS[0], 4);
}

TEST(TextFunctions, TheTextHandleLimitIsOneHundredTwentyEightPerStatement) {
    Session s;
    Code code;
    for (int i = 0; i < 128; ++i) code.str("t");
    EXPECT_EQ(run(s, code).errnum, 0);
    // The same code grows by a single text, so the change from success to XERR_TEMPS marks the
    // exact limit.
    code.str("t");
    EXPECT_EQ(run(s, code).errnum, calc::XERR_TEMPS);
}

TEST(TableStatement, RefusesArgumentsItCannotLayOut) {
    Session s;
    s.setTables();
    // The argument of OP_TABLE is its operand count, with the set reference counted too: a set and
    // three numbers make 4.
    const std::int32_t q = s.addSet(3);
    // A number is neither an attribute nor a set.
    EXPECT_EQ(run(s, Code().num(1).op(OP_TABLE, 1)).errnum, 127);
    // A one-dimensional set takes at most one order position.
    EXPECT_EQ(run(s, Code().op(OP_PSHSTREF, q).num(1).num(1).num(1).op(OP_TABLE, 4)).errnum, 127);
    // One order position is an allowed count here, but 2 names a dimension that a one-dimensional
    // set does not have.
    EXPECT_EQ(run(s, Code().op(OP_PSHSTREF, q).num(2).op(OP_TABLE, 2)).errnum, 127);
}

}  // namespace
