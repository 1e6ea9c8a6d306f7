/*
 * Checks text replacement at two levels and then a few small value routines. ALTERLINE is first
 * called directly on raw buffers, and the ALT command is then run through a session against a
 * three-line model. The command tests load that model, send the command and its replies with
 * run(), and compare the stored lines with the printed output. The value routines need at most a
 * bare state object and no model.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "core/model_session.h"
#include "engine/reports/alter_and_values.h"

namespace {

using Lines = std::vector<std::string>;

// One replacement over a whole line. The count is of occurrences replaced, so a single line can
// give 2.
struct RewriteCase {
    std::string line, oldText, newText;
    std::string result;
    std::int32_t changes;
};

TEST(AlterLine, MatchesCaseBlindAndKeepsTheNewTextAsTyped) {
    // In "abcABC" the old text "Bc" matches both "bc" and "BC"; removing them leaves "a" and "A",
    // hence "aA" with 2 changes.
    const std::vector<RewriteCase> cases = {
        {"X + x*2", "x", "y", "y + y*2", 2},
        {"abcABC", "Bc", "", "aA", 2},
        {"aaa", "aa", "b", "ba", 1},  // left to right, no overlaps
        {"MAX = 3*X;", "max", "Min", "Min = 3*X;", 1},
        {"Hello", "z", "q", "Hello", 0},
        {"", "a", "b", "", 0},
    };
    for (const RewriteCase& c : cases) {
        std::vector<char> result(64);
        std::int32_t oldLen = static_cast<std::int32_t>(c.oldText.size());
        std::int32_t newLen = static_cast<std::int32_t>(c.newText.size());
        // Positions count from 1, so start 1 with the full length covers the whole line.
        std::int32_t start = 1, lineLen = static_cast<std::int32_t>(c.line.size()), cap = 64;
        // Starting at -1 makes an output that was not written show up as a failure. The result is
        // read by its returned length, not up to a terminator.
        std::int32_t resultLen = -1, changes = -1, overflow = -1;
        ALTERLINE(c.oldText.data(), &oldLen, c.newText.data(), &newLen, c.line.data(), &start,
                  &lineLen, result.data(), &cap, &resultLen, &changes, &overflow);
        EXPECT_EQ(std::string(result.data(), static_cast<std::size_t>(resultLen)), c.result) << c.line;
        EXPECT_EQ(changes, c.changes) << c.line;
        EXPECT_EQ(overflow, 0);
    }
}

TEST(AlterLine, StopsAtTheResultCapacity) {
    const std::string line = "xxxx";
    std::vector<char> result(8);
    // Four replacements of three characters would need 12 places. Two fill 6 of the 8 and a third
    // would need 9, so the result ends at 6 and no replacement is cut in half.
    std::int32_t oldLen = 1, newLen = 3, start = 1, lineLen = 4, cap = 8;
    std::int32_t resultLen = 0, changes = 0, overflow = 0;
    ALTERLINE("x", &oldLen, "abc", &newLen, line.data(), &start, &lineLen, result.data(), &cap,
              &resultLen, &changes, &overflow);
    EXPECT_EQ(overflow, 1);
    EXPECT_EQ(resultLen, 6);
}

class AlterCommand : public ModelSession {
protected:
    void model() { run({"MODEL:", "MAX = x + 2*X;", "x <= 4;", "Y >= 1;", "END"}); }
};

TEST_F(AlterCommand, RewritesTheRangeAndListsTheChangedLines) {
    model();
    // The range comes with the command and the two texts come as a separate reply. Matching
    // ignores word limits, so MAX becomes MAZ.
    run({"ALT 1 3", "'x'Z'"});
    EXPECT_EQ(lines(), (Lines{"MAZ = Z + 2*Z;", "Z <= 4;", "Y >= 1;"}));
    EXPECT_NE(out().find("\n1]MAZ = Z + 2*Z;\n2]Z <= 4;\n\n"), std::string::npos) << out();
    EXPECT_EQ(out().find("3]Y"), std::string::npos);

    run({"ALT ALL \"Z\"\""});  // double quotes, an empty new string
    EXPECT_EQ(lines(), (Lines{"MA =  + 2*;", " <= 4;", "Y >= 1;"}));
}

TEST_F(AlterCommand, TerseOutputListsNothing) {
    model();
    // At this level the change is still made, but the changed line is not printed.
    st()->OPTIONCOPIES.OUTLEVEL = 1;
    run({"ALT 2 'x'w'"});
    EXPECT_EQ(lines(), (Lines{"MAX = x + 2*X;", "w <= 4;", "Y >= 1;"}));
    EXPECT_EQ(out().find("2]"), std::string::npos) << out();
}

TEST_F(AlterCommand, RepliesThatCannotBeReadChangeNothing) {
    // Respectively: no closing delimiter, no opening delimiter, and an empty old text in each
    // quote style.
    for (const char* reply : {"'x'y", "x'y'", "''y'", "\"\"y\""}) {
        // Loading the model again on each pass keeps one reply from affecting the next.
        model();
        run({"ALT ALL", reply});
        EXPECT_EQ(countOf(out(), "  Command disregarded."), 1u) << reply << "\n" << out();
        EXPECT_EQ(lines(), (Lines{"MAX = x + 2*X;", "x <= 4;", "Y >= 1;"})) << reply;
    }
}

TEST_F(AlterCommand, ALineThatWouldBeEmptyStopsTheCommand) {
    model();
    run({"ALT 2 3 'x <= 4;''", "TIME"});
    EXPECT_NE(out().find("  Unable to complete ALTER command -- processing terminated."),
              std::string::npos)
        << out();
    EXPECT_EQ(lines(), (Lines{"MAX = x + 2*X;", "x <= 4;", "Y >= 1;"}));
}

TEST_F(AlterCommand, NeedsAModelAndARange) {
    run({"ALT 1 'a'b'"});
    EXPECT_NE(out().find("  There is no current model."), std::string::npos);
    model();
    // With a model loaded, ALT without a range followed by an empty reply is disregarded once.
    run({"ALT", "", "TIME"});
    EXPECT_EQ(countOf(out(), "  Command disregarded."), 1u) << out();
}

TEST(ValueRoutines, NameinlistMatchesPatternsCaseBlind) {
    struct Case {
        std::string patterns, name;
        std::int32_t result;
    };
    // A match is -1 and a miss is 0; a blank pattern list matches any name. "cos*ost" misses
    // "cost" because its two ends need six characters and may not share the middle "os". Blanks
    // inside subscripts and after the name do not count.
    const std::vector<Case> cases = {
        {"", "ANY", -1},         {"   ", "ANY", -1},        {"cost x", "COST", -1},
        {"cost x", "costs", 0},  {"C*", "cost", -1},         {"*ST", "cost", -1},
        {"c*t", "COST", -1},     {"c*t", "CT", -1},          {"c*t", "CAT ", -1},
        {"co*st", "cost", -1},   {"cos*ost", "cost", 0},     {"X Y Z", "W", 0},
        {"x(b)", "X( B)", -1},   {"X(A,B)", "X( A, B)", -1}, {"X(B)", "X( C)", 0},
    };
    for (const Case& c : cases) {
        // 7 is neither answer, so a result left unwritten fails.
        std::int32_t result = 7;
        NAMEINLIST(c.patterns, c.name, &result);
        EXPECT_EQ(result, c.result) << "'" << c.patterns << "' " << c.name;
    }
}

TEST(ValueRoutines, ZerotolRjustAndUpcase) {
    auto owned = std::make_unique<KSMTYPE>();
    KSMTYPE* state = owned.get();
    state->OPTIONCOPIES.CUTOFF = 1e-9;
    // The cutoff itself is included: -1e-9 has exactly the cutoff's magnitude and becomes 0, while
    // 2e-9 is kept.
    for (auto [in, out] : {std::pair{1e-10, 0.0}, std::pair{-1e-9, 0.0}, std::pair{2e-9, 2e-9},
                           std::pair{-5.0, -5.0}}) {
        double v = in;
        ZEROTOL(state, &v);
        EXPECT_EQ(v, out) << in;
    }

    char field[] = "AB   ";
    // The width leaves out the terminator, which must stay in place for the string comparison
    // below.
    std::int32_t width = 5;
    RJUST(field, &width);
    EXPECT_EQ(std::string(field), "   AB");
    EXPECT_EQ(UPCASE2('q'), 'Q');
    EXPECT_EQ(UPCASE3('!'), '!');
}

}  // namespace
