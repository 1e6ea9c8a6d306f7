/*
 * Pins the text that LISTCODE and LISTSUBMODEL print for instruction words, down to the column
 * widths. Each test stores words in the session's code block, lists them and compares the
 * collected output line by line. Operands such as 2 print as names such as ROUTES, so the expected
 * lines depend on the name tables that the fixture fills.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_session.h"
#include "engine/compiler/code_listing.h"
#include "engine/compiler/instruction_code.h"

namespace {

using Words = std::vector<std::int32_t>;
using Lines = std::vector<std::string>;

// The start of an instruction line: position, ")   " and the 12-character name.
std::string head(std::int32_t position, const std::string& name) {
    std::string p = std::to_string(position);
    // Right-aligns the position in 10 columns, so position 7 gets nine leading spaces. The
    // subtractions are unsigned: a name longer than 12 characters would wrap round to a huge
    // count.
    return std::string(10 - p.size(), ' ') + p + ")   " + name + std::string(12 - name.size(), ' ');
}

// The listing ends a line after its last visible character, whereas head pads the name to 12, so
// expected lines without an operand need this.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class Listing : public ::testing::Test {
protected:
    // Within a kind, names are numbered from 1 in the order added: CITIES is set 1 and ROUTES set
    // 2. Reordering these calls changes the names in the expected lines.
    void SetUp() override {
        session.addName(SYMKIND_SCALAR, "PROFIT");
        session.addName(SYMKIND_SET, "CITIES");
        session.addName(SYMKIND_SET, "ROUTES");
        session.addName(SYMKIND_ROW, "CAPACITY");
        session.addName(SYMKIND_SUBMODEL, "PLAN");
        session.addName(SYMKIND_ATTR, "DEMAND");
        session.addName(SYMKIND_ATTR, "COST");
        // CITIES has no attribute, ROUTES has DEMAND and COST.
        session.s().SETCAP = 2;
        // Both sets start at attribute 1, so CITIES stops before it has any and ROUTES owns DEMAND
        // and COST. Hence PUSHS with operands 2, 2 shows COST.
        session.s().SETATTRSTART = session.intBlock({1, 1});
    }
    // first and last are word positions, not instruction counts. A negative last means up to the
    // end of the code.
    Lines list(const Words& code, std::int32_t first = 1, std::int32_t last = -1) {
        session.setCode(code);
        testhost::clear();
        if (last < 0) last = static_cast<std::int32_t>(code.size());
        LISTCODE(session.pool(), session.state(), &session.s().CODEBLOCK, &first, &last);
        return codetest::outputLines();
    }
    codetest::Session session;
};

TEST_F(Listing, OneLinePerInstruction) {
    // Doubles print with a leading zero and a D exponent: 1.5 becomes 0.15000000D+01 and -2.5e-7
    // becomes -0.25000000D-06.
    const auto d = codetest::doubleWords(1.5);
    const auto m = codetest::doubleWords(-2.5e-7);
    struct Case {
        Words code;
        std::string rest;
    };
    // Includes operands that have no meaning: name number 0 shows as <UNKNOWN=0>, and row type 7
    // is flagged with asterisks while the listing goes on.
    const Case cases[] = {
        {{OP_ADD}, ""},
        {{OP_PUSHN, d[0], d[1]}, "      0.15000000D+01"},
        {{OP_PUSHN, m[0], m[1]}, "     -0.25000000D-06"},
        {{OP_PUSHV, 1}, "   PROFIT"},
        {{OP_SETUP, 2}, "   ROUTES"},
        {{OP_SIZE, 1}, "   CITIES"},
        {{OP_PUSHSR, 1}, "   CAPACITY"},
        {{OP_ROWNAME, 1}, "   CAPACITY"},
        {{OP_PUSHSUBM, 1}, "   PLAN"},
        {{OP_PUSHS, 2, 2}, "   COST"},
        {{OP_PUSHSETN, 2}, "   ROUTES"},
        {{OP_INDEX, 0}, "   <UNKNOWN=0>"},
        {{OP_PUSHSTR, 5, 0, 0}, "            5"},
        {{OP_ENDROW, -1}, "         GT"},
        {{OP_ENDROW, 4}, "         ST"},
        {{OP_ENDROW, 7}, "   *****>      7"},
        {{OP_GOTO, -12}, "     -12"},
        {{OP_LINEMARK, 3}, "       3"},
        {{OP_GENSCEN, 4}, "         4"},
        {{OP_NOPPAREN, 80}, "    80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(instructionName(c.code[0]));
        EXPECT_EQ(list(c.code), Lines{trimmed(head(1, std::string(instructionNameTrimmed(c.code[0]))) + c.rest)});
    }
}

TEST_F(Listing, FollowsTheLayoutsToTheNextInstruction) {
    const auto d = codetest::doubleWords(1.5);
    // Six one-word instructions put PUSHN at position 7. Its double fills 8 and 9, so NEGATE must
    // show up at 10; a wrong length would take half of the double for an instruction.
    const Words code = {OP_NOP, OP_NOP, OP_NOP, OP_NOP, OP_NOP, OP_NOP, OP_PUSHN, d[0], d[1], OP_NEGATE};
    EXPECT_EQ(list(code, 7, 10), (Lines{head(7, "PUSHN") + "      0.15000000D+01",
                                        trimmed(head(10, "NEGATE"))}));
    // A range that ends before it starts lists nothing.
    EXPECT_TRUE(list(code, 5, 4).empty());
}

TEST_F(Listing, InstructionsWithFurtherLines) {
    const std::string i20(20, ' ');
    struct Case {
        const char* what;
        Words code;
        Lines lines;
    };
    const Case cases[] = {
        {"input data", {OP_TEXT, 0, 2, 3},
         {head(1, "TEXT") + "INPUT      LHS=       2   RHS=       3"}},
        {"output data", {OP_TEXT, 1, 0, 2, -16, 12, 3, 1, -2, 0},
         {head(1, "TEXT") + "OUTPUT     LHS=       0   RHS=       2", "                 OBJ=3 MOD=1",
          "                 @ITERS()"}},
        {"solve list", {OP_SOLVE, 1, 1}, {trimmed(head(1, "SOLVE")), i20 + "PLAN"}},
        {"attribute reference", {OP_PSHATREF, 1}, {trimmed(head(1, "PSHATREF")), i20 + "DEMAND"}},
        {"set reference", {OP_PSHSTREF, 2}, {trimmed(head(1, "PSHSTREF")), i20 + "ROUTES"}},
        {"sort", {OP_SORT, 2, 2, 4, 1, -1},
         {trimmed(head(1, "SORT")), " " + i20 + "COST", " " + i20 + "CITIES",
          "                       (DECREASING)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(list(c.code), c.lines);
    }
}

TEST_F(Listing, IterateSetShowsItsTexts) {
    // Zeroed first because the copies fill only 3 and 2 of the 4 bytes. In the code each text
    // follows its length, here 3 and then 2.
    std::int32_t abc = 0, xy = 0;
    std::memcpy(&abc, "ABC", 3);
    std::memcpy(&xy, "XY", 2);
    EXPECT_EQ(list({OP_ITERATESET, 1, 3, abc, 2, xy}),
              (Lines{head(1, "ITERATESET") + "   CITIES", "                 STRING 1: ABC",
                     "                 STRING 2: XY"}));
}

TEST_F(Listing, DamagedCodeEndsTheListing) {
    // Three kinds of damage end differently: variable 0 halts with a closing line, a bad attribute
    // operand prints its own line, and the unknown instruction 243 raises message 9999.
    const Lines halted = list({OP_ADD, OP_PUSHV, 0, OP_SUB});
    EXPECT_EQ(halted, (Lines{trimmed(head(1, "ADD")), " *** HALTING TRANSLATION DUE TO ERROR ***"}));
    EXPECT_EQ(list({OP_PUSHS, 1, 0, OP_SUB}), Lines{"  ********* I LIST BAD **********"});
    const Lines invalid = list({OP_ADD, 243, OP_SUB});
    ASSERT_FALSE(invalid.empty());
    EXPECT_EQ(invalid.front(), trimmed(head(1, "ADD")));
    EXPECT_NE(testhost::output().find("[Error Code: 9999]"), std::string::npos);
    // SUB follows the bad word, so its absence shows that listing does not resume behind the
    // damage.
    EXPECT_EQ(testhost::output().find("SUB"), std::string::npos);
}

TEST_F(Listing, SubmodelListingShowsEveryExpression) {
    session.setCode({OP_BEGROW, OP_PUSHV, 1, OP_ENDROW, 2, OP_BEGROW, OP_PUSHZ, 1, OP_ENDROW, 0});
    // Start positions of the expressions, plus one entry just past the last: words 1 to 5 and 6 to
    // 10. Two expressions therefore need three entries, and the second is listed from position 6,
    // not from 1.
    session.s().EXPRTABLE = session.intBlock({1, 6, 11});
    session.s().NUMEXP = 2;
    testhost::clear();
    LISTSUBMODEL(session.pool(), session.state());
    const std::string dashes = "    " + std::string(18, '-');
    EXPECT_EQ(codetest::outputLines(),
              (Lines{"", "    EXPRESSION:      1", dashes, trimmed(head(1, "BEGROW")),
                     head(2, "PUSHV") + "   PROFIT", head(4, "ENDROW") + "         MX", "",
                     "    EXPRESSION:      2", dashes, trimmed(head(6, "BEGROW")),
                     head(7, "PUSHZ") + "       1", head(9, "ENDROW") + "         EQ", ""}));
}

}  // namespace

namespace {

TEST_F(Listing, HiddenModelsAreNotListed) {
    session.s().MODELHIDDEN = 1;
    EXPECT_TRUE(list({OP_PUSHV, 1, OP_NEGATE}).empty());
    // One real expression of three words, so the empty output comes from the hidden flag and not
    // from having nothing to list.
    session.s().EXPRTABLE = session.intBlock({1, 4});
    session.s().NUMEXP = 1;
    testhost::clear();
    LISTSUBMODEL(session.pool(), session.state());
    EXPECT_EQ(testhost::output(), "");
}

}  // namespace
