// Model text written back from the solver library: line wrapping, names, the declaration
// statements and a whole small model.
#include "engine/datalinks/model_text_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/engine_session.h"
#include "common/test_host.h"
#include "engine/core/pool.h"
#include "engine/datalinks/model_declarations_text.h"
#include "engine/datalinks/model_import.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/solver_environment.h"

namespace {

using testsupport::EngineSession;

// Holds one GENTEXT, the text under construction, whose characters lie end to end in one pool
// block while a second block holds the line ends. The tests fill it through the writer's functions
// and read it back with lines(). TearDown releases both blocks while the session still exists.
class ModelText : public ::testing::Test {
protected:
    EngineSession session{std::int64_t{8} << 20};
    KSMTYPE* s() { return session.state(); }
    std::int32_t* pool() { return session.pool(); }

    void SetUp() override { s()->OPTIONCOPIES.LINLEN = 85; }
    void TearDown() override {
        RLSBLK(s(), &text.ENDBLK);
        RLSBLK(s(), &text.CHARBLK);
    }

    // The stored lines, and the line being built when it is not empty.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::int32_t from = 0;
        for (std::int32_t k = 1; k <= text.LINES; ++k) {
            // Ends count from the start of the text, so a line runs from the previous end to its
            // own. Ends of 15 and 32 give lines of 15 and 17 characters, and two equal ends give
            // an empty line.
            const std::int32_t to = session.at<std::int32_t>(text.ENDBLK)[k - 1];
            out.emplace_back(session.at<char>(text.CHARBLK) + from,
                             static_cast<std::size_t>(to - from));
            from = to;
        }
        return out;
    }
    // Room is asked for before each piece is appended, since that request is what closes a full
    // line and opens the next. An ASSERT that fails here leaves this helper but not the test that
    // called it.
    void pieces(const std::vector<std::string>& list, bool blank = true) {
        for (const auto& p : list) {
            ASSERT_EQ(askRoom(pool(), s(), text, static_cast<std::int32_t>(p.size()), blank), 0);
            appendToLine(s(), text, p);
        }
        // A request one wider than the line can fit on no line, so it forces the open line to be
        // stored. Without it the last line would still be under construction and missing from
        // LINES.
        ASSERT_EQ(askRoom(pool(), s(), text, s()->OPTIONCOPIES.LINLEN + 1, blank), 0);
    }
    // Packs the names without separators and records the running end of each, so {"X", "Y_1"}
    // gives the characters XY_1 and the ends 1 and 4. The caller owns the two blocks.
    NAMELIST names(const std::vector<std::string>& list) {
        NAMELIST n{};
        n.COUNT = static_cast<std::int32_t>(list.size());
        std::vector<std::int32_t> ends;
        std::string chars;
        for (const auto& name : list) {
            chars += name;
            ends.push_back(static_cast<std::int32_t>(chars.size()));
        }
        n.ENDS = session.intBlock(ends);
        // One character more than needed keeps the requested size above zero even when the names
        // are empty.
        std::int32_t type = BT_CHAR, size = static_cast<std::int32_t>(chars.size()) + 1, st = 0;
        SETBLK(&type, &size, pool(), s(), &n.CHARS, &st);
        std::memcpy(session.at<char>(n.CHARS), chars.data(), chars.size());
        return n;
    }
    std::vector<std::string> list(const NAMELIST& n) {
        std::vector<std::string> out;
        // Names are counted from 1, unlike the vector they are copied to.
        for (std::int32_t k = 1; k <= n.COUNT; ++k) out.emplace_back(nameOf(pool(), s(), n, k));
        return out;
    }

    // Starts zeroed, which means no blocks and no lines. A test that writes a second text sets it
    // back to this state first.
    GENTEXT text{};
};

TEST_F(ModelText, RowsContinueBetweenPiecesBelowTheLineWidth) {
    s()->OPTIONCOPIES.LINLEN = 20;
    // The opening blank and the first three pieces make 15 characters. The next piece has 10, and
    // 25 is past the limit of 20, so it starts a continuation line. That line gets its own blank
    // in front of the one the piece brings, hence the two blanks.
    pieces({"[R1]", " 2 * X", " - Y", " + 3.5 * Z", " >= 4", ";"});
    EXPECT_EQ(lines(), (std::vector<std::string>{" [R1] 2 * X - Y", "  + 3.5 * Z >= 4;"}));
    EXPECT_EQ(session.at<std::int32_t>(text.ENDBLK)[1], 32) << "line ends count the whole text";
    // The closing request has stored the last line, so nothing is left under construction.
    EXPECT_EQ(text.LINELEN, 0);
}

TEST_F(ModelText, AnEmptyLineIsNeverStoredAndTheBlankIsOptional) {
    // With no pieces, just the closing request runs. There is no open line to store, so the count
    // stays 0.
    pieces({});
    EXPECT_EQ(text.LINES, 0);
    // This piece brings its own leading blank; with the flag off no second one is put before it.
    pieces({" @BIN( X);"}, false);
    EXPECT_EQ(lines(), (std::vector<std::string>{" @BIN( X);"}));
}

TEST_F(ModelText, BlocksGrowPastTheirFirstSizes) {
    // Each call closes its line, so this stores 300 lines with 5292 characters in all. Both the
    // block of ends and the block of characters have to hold that, and the last line read back
    // shows that growth kept the contents.
    for (int k = 1; k <= 300; ++k) pieces({"LINE" + std::to_string(k) + std::string(10, 'x')});
    const auto all = lines();
    ASSERT_EQ(all.size(), 300u);
    EXPECT_EQ(all[299], " LINE300xxxxxxxxxx");
    EXPECT_GE(text.ENDCAP, 300);
    EXPECT_GE(text.CHARCAP, text.USED);
}

TEST_F(ModelText, GeneratedNamesTakeTheDigitsOfTheirCount) {
    struct Case {
        std::int32_t count;
        const char* prefix;
        const char* first;
        const char* last;
    };
    // The number of digits is that of the count itself, so names have equal length within a list:
    // a count of 9 gives R1, 10 gives C01 and 1000 gives R0001. The counts 9 and 10 sit on either
    // side of a change in width.
    for (const Case& c : {Case{120, "C", "C001", "C120"}, Case{9, "R", "R1", "R9"},
                          Case{10, "C", "C01", "C10"}, Case{1, "C", "C1", "C1"},
                          Case{1000, "R", "R0001", "R1000"}}) {
        NAMELIST n{};
        std::int32_t st = -1;
        GENNAMES(pool(), s(), &c.count, &n, c.prefix, &st);
        ASSERT_EQ(st, 0);
        ASSERT_EQ(n.COUNT, c.count);
        EXPECT_EQ(nameOf(pool(), s(), n, 1), c.first);
        EXPECT_EQ(nameOf(pool(), s(), n, c.count), c.last);
        RLSBLK(s(), &n.ENDS);
        RLSBLK(s(), &n.CHARS);
    }
}

TEST_F(ModelText, ScenarioSuffixesCountFromOne) {
    struct Case {
        std::vector<std::string> in;
        std::int32_t width;
        std::vector<std::string> out;
        std::int32_t renamed;
    };
    // The width says how many digits at the end are raised by one. With 4, X_SC0000 becomes
    // X_SC0001; with 2, the 09 of X_SC000009 becomes 10 and the zeros before it stay. With 3,
    // X_SC1001 has a 1 in front of its last three digits and is refused. A renamed name keeps its
    // length in these cases, so the ends of the list still fit.
    const std::vector<Case> cases = {
        {{"X_SC0000", "Y_SC0002"}, 4, {"X_SC0001", "Y_SC0003"}, -1},
        {{"X_SC000009"}, 2, {"X_SC000010"}, -1},
        {{"NAC0009"}, 4, {"NAC0010"}, -1},
        // A plain name ends the renaming; the names before it stay renamed.
        {{"X_SC0001", "PLAIN", "Y_SC0001"}, 4, {"X_SC0002", "PLAIN", "Y_SC0001"}, -1},
        // A name out of form leaves the whole list as it was.
        {{"X_SC0001", "Y_SCA001"}, 4, {"X_SC0001", "Y_SCA001"}, 0},
        {{"X_SC1001"}, 3, {"X_SC1001"}, 0},
    };
    for (const Case& c : cases) {
        // Names are changed in place, so each case builds its own list and releases it afterwards.
        NAMELIST n = names(c.in);
        EXPECT_EQ(FIXSOLVERNAMES(pool(), s(), &n, &c.width), c.renamed) << c.in[0];
        EXPECT_EQ(list(n), c.out) << c.in[0];
        RLSBLK(s(), &n.ENDS);
        RLSBLK(s(), &n.CHARS);
    }
}

TEST_F(ModelText, NamesAreMadeLegal) {
    struct Case {
        std::string in, out;
        bool unchanged;
    };
    // Leading blanks go, letters become capitals, and characters that a name may not hold become
    // underscores: "  x(1,2)" turns into X_1_2_. A leading digit gets an underscore before it. The
    // limit of 64 counts that underscore, so 70 sevens leave room for just 63 of them.
    const std::vector<Case> cases = {
        {"ABC_1", "ABC_1", true},
        {"  x(1,2)", "X_1_2_", false},
        {"1ST", "_1ST", false},
        {std::string(70, 'A'), std::string(64, 'A'), false},
        {std::string(70, '7'), "_" + std::string(63, '7'), false},
    };
    for (const Case& c : cases) {
        // The name is edited in its own buffer and can grow, as 1ST does from 3 to 4 characters,
        // so there must be spare room after it.
        std::string buf = c.in + std::string(80, '\0');
        const auto len = static_cast<std::int32_t>(c.in.size());
        std::int32_t newLen = 0, prefix = -1, unchanged = 0;
        MAKEVALIDNAME(buf.data(), &len, &newLen, &prefix, &unchanged);
        // The new length decides what is compared, because characters of the old name may remain
        // beyond it.
        EXPECT_EQ(buf.substr(0, static_cast<std::size_t>(newLen)), c.out) << c.in;
        EXPECT_EQ(unchanged != 0, c.unchanged) << c.in;
    }
}

TEST_F(ModelText, VariableTypesWriteBinaryAndGeneralIntegersOnly) {
    const NAMELIST vars = names({"X", "Y", "Z", "W"});
    const std::int32_t n = 4;
    std::int32_t st = -1;
    GENVARTYPES(pool(), s(), &text, &vars, &n, "BCIQ", &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{" @BIN( X); @GIN( Z);"}));
}

TEST_F(ModelText, BoundsWriteWhatDiffersFromTheDefault) {
    const NAMELIST vars = names({"V", "X", "Y", "Z", "W"});
    const std::int32_t n = 5;
    // Read the two arrays by column. V has the default range of 0 to infinity and is left out.
    // Magnitudes of 1e30 and above count as infinite, so Z with -1e30 and 1e307 is free, and the
    // -1e307 of Y is written as -1e+30. W shows that a negative upper bound keeps its lower bound
    // beside it.
    const double lower[] = {0, 0, -1e307, -1e30, -5};
    const double upper[] = {1e30, 5, 5, 1e307, -1};
    std::int32_t st = -1;
    GENBOUNDS(pool(), s(), &text, &vars, &n, lower, upper, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           " @BND( 0, X, 5); @BND( -1e+30, Y, 5); @FREE( Z); @BND( -5, W, -1);"}));

    // An empty text is needed here, or the lines of the first call would be counted by the check
    // below.
    text = GENTEXT{};
    // Three different values at or above 1e30 stand for no upper bound, and each has to be taken
    // as the default.
    const double none[] = {0, 0, 0, 0, 0}, infinite[] = {1e30, 1e31, 1e307, 1e30, 1e30};
    GENBOUNDS(pool(), s(), &text, &vars, &n, none, infinite, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(text.LINES, 0) << "default bounds write nothing";
}

TEST_F(ModelText, ThreeLinesOfTextGoOutWithLineEndsAndANul) {
    // Lines of 5, 0 and 2 characters.
    std::int32_t endBlk = session.intBlock({5, 5, 7}), charBlk = 0, type = BT_CHAR, n = 7, st = 0;
    SETBLK(&type, &n, pool(), s(), &charBlk, &st);
    // Just the 7 characters are copied, without a NUL; the ends alone say where lines stop.
    std::memcpy(session.at<char>(charBlk), "ABCDEFG", 7);
    const std::int32_t count = 3;
    STOREMODELTEXT(pool(), s(), &count, &endBlk, &charBlk, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(charBlk, 0) << "the text owns the characters now";
    EXPECT_EQ(s()->NUMLINES, 3);
    EXPECT_EQ(s()->SOLSTATUS, 12);
    std::int32_t size = 0;
    // The size is 7 characters, two for the line end of each of the 3 lines, and one for the final
    // NUL, which makes 14.
    EXPECT_EQ(GETMODELSIZE(pool(), s(), &size), 14);
    // Filled with a visible character so that a terminator that was not written would show as # in
    // the comparison.
    std::string buffer(static_cast<std::size_t>(size), '#');
    GETMODEL(pool(), s(), buffer.data(), &size);
    // The explicit length of 14 is needed because the expected text holds a NUL, where a plain
    // conversion from the literal would stop.
    EXPECT_EQ(buffer, std::string("ABCDE\r\n\r\nFG\r\n\0", 14));
    // The ends still belong to the test, unlike the characters, whose handle was set to 0 by the
    // call.
    RLSBLK(s(), &endBlk);
}

// A model loaded in the solver library as the generator loads it.
class WrittenModel : public ModelText {
protected:
    // The order matters: the base sets the line width, then the environment is created, and the
    // model is created from the environment's handle.
    void SetUp() override {
        ModelText::SetUp();
        ASSERT_EQ(CREATEZUMRA(s()), 1);
        std::int32_t err = 0;
        s()->ZSMODELHANDLE = ZSCREATEMODEL(&s()->ZSENVHANDLE, &err);
        ASSERT_EQ(err, 0);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the model, then the environment, and last the text blocks
        // released by the base.
        ZSDELETEMODEL(&s()->ZSMODELHANDLE);
        DELETEZUMRA(s());
        ModelText::TearDown();
    }
    // The generator fills in the handles of the fixture's own text, so lines() can read the result
    // and TearDown can release it. The count must be copied to LINES, because lines() takes the
    // number of lines from there. Before a second call in one test, both blocks are released and
    // the text is reset.
    std::vector<std::string> write() {
        std::int32_t count = 0, report = -1, scenario = 0, st = -1;
        GENEQUIVMODEL(pool(), s(), &count, &text.ENDBLK, &text.CHARBLK, &report, &scenario, &st);
        EXPECT_EQ(st, 0);
        text.LINES = count;
        return lines();
    }
};

TEST_F(WrittenModel, LinearModelWithDeclarations) {
    // Instructions are in postfix order. PUSHNUM and PUSHVAR are followed by an index from 0 into
    // the numbers or the variables, and an operator works on the operands pushed before it.
    constexpr std::int32_t PLUS = 1001, MINUS = 1002, MULTIPLY = 1003, PUSHNUM = 1062,
                           PUSHVAR = 1063;
    // MIN = 2X - Y + 3.5Z + 10;  2X - Y >= 4;  X + Y + Z <= 10.
    std::vector<double> numbers{2, 3.5, 10, 2, 4};
    // The objective and the two rows share one list. A row is stored as its left side minus its
    // constant, compared with 0, so 2X - Y - 4 with type G comes out as 2 * X - Y >= 4. The number
    // at index 2, which is 10, serves both the objective and the second row.
    std::vector<std::int32_t> code{PUSHNUM, 0, PUSHVAR, 0, MULTIPLY, PUSHVAR, 1, MINUS,
                                   PUSHNUM, 1, PUSHVAR, 2, MULTIPLY, PLUS, PUSHNUM, 2, PLUS,
                                   PUSHNUM, 3, PUSHVAR, 0, MULTIPLY, PUSHVAR, 1, MINUS,
                                   PUSHNUM, 4, MINUS,
                                   PUSHVAR, 0, PUSHVAR, 1, PLUS, PUSHVAR, 2, PLUS,
                                   PUSHNUM, 2, MINUS};
    // The objective takes the first 17 entries, counting the indexes, so the first row begins at
    // 17. With its 11 entries the second begins at 28 and ends at 39, the size of the list. A
    // change to the code above means recounting these.
    std::vector<std::int32_t> begin{17, 28}, length{11, 11};
    std::vector<char> rowTypes{'G', 'L'}, varTypes{'B', 'I', 'C'};
    std::vector<double> lower{0, 0, 0}, upper{1, 8, 10}, start{0, 0, 0};
    // A sense of 1 is written as MIN and -1 as MAX.
    std::int32_t ncons = 2, nobjs = 1, nvars = 3, nnums = 5, sense = 1,
                 lsize = static_cast<std::int32_t>(code.size()), noIndex = 0, noStart = 0,
                 objBegin = 0, objLength = 17;
    ASSERT_EQ(ZSLOADNLPCODE(&s()->ZSMODELHANDLE, &ncons, &nobjs, &nvars, &nnums, &sense,
                            rowTypes.data(), varTypes.data(), code.data(), &lsize, &noIndex,
                            nullptr, numbers.data(), &noStart, start.data(), &objBegin,
                            &objLength, begin.data(), length.data(), lower.data(), upper.data()),
              0);
    const char* varNames[] = {"X", "Y", "Z"};
    const char* rowNames[] = {"R1", "R2"};
    // The parentheses are there to be replaced: each becomes a blank in the TITLE line, which
    // leaves two blanks before "test" and one after it.
    ASSERT_EQ(ZSLOADNAMEDATA(&s()->ZSMODELHANDLE, "Tiny (test)"), 0);
    ASSERT_EQ(ZSLOADNAMEDATA2(&s()->ZSMODELHANDLE, "ROBJ"), 0);
    ASSERT_EQ(ZSLOADNAMEDATA3(&s()->ZSMODELHANDLE, rowNames), 0);
    ASSERT_EQ(ZSLOADNAMEDATA4(&s()->ZSMODELHANDLE, varNames), 0);
    // Index 2 is Z, counted from 0. Its semicontinuous range of 2 to 10 is written by @SEMIC,
    // while the ordinary bounds of 0 and 10 still appear in @BND.
    const std::int32_t one = 1, semicol[] = {2};
    const double scLower[] = {2}, scUpper[] = {10};
    ASSERT_EQ(ZSLOADSEMICONTDATA(&s()->ZSMODELHANDLE, &one, semicol, scLower, scUpper), 0);
    const char types[] = {4};
    // There is one more entry in begins than there are sets, so set 0 owns members 0 up to but not
    // including 2, which are X and Y. The cardinality 1 goes into the last @CARD statement. No set
    // name is given, and the text uses SET1.
    const std::int32_t cards[] = {1}, begins[] = {0, 2}, members[] = {0, 1};
    ASSERT_EQ(ZSLOADSETSDATA(&s()->ZSMODELHANDLE, &one, types, cards, begins, members), 0);

    // The bounds of X are written although @BIN already covers them, and the declarations follow
    // the rows in a fixed order: types, bounds, semicontinuous variables, sets.
    EXPECT_EQ(write(), (std::vector<std::string>{
                           " MODEL:",
                           " TITLE Tiny  test ;",
                           " [ROBJ] MIN= 2 * X - Y + 3.5 * Z + 10;",
                           " [R1] 2 * X - Y >= 4;",
                           " [R2] X + Y + Z <= 10;",
                           " @BIN( X); @GIN( Y);",
                           " @BND( 0, X, 1); @BND( 0, Y, 8); @BND( 0, Z, 10);",
                           " @SEMIC( 2,  Z, 10);",
                           " @CARD( 'SET1',  X); @CARD( 'SET1',  Y); @CARD( 'SET1', 1);",
                           " END",
                       }));
    EXPECT_EQ(testhost::output(), "") << "legal names are not patched";
}

TEST_F(WrittenModel, GeneratedNamesReplaceTheModelsOwn) {
    constexpr std::int32_t PUSHVAR = 1063, PUSHNUM = 1062, MINUS = 1002;
    // MAX = -X;  X >= -3 written as X + 3 >= 0, under names that need patching.
    std::vector<double> numbers{-3};
    std::vector<std::int32_t> code{PUSHVAR, 0, 1017, PUSHVAR, 0, PUSHNUM, 0, MINUS};
    std::vector<std::int32_t> begin{3}, length{5};
    std::vector<char> rowTypes{'G'}, varTypes{'C'};
    std::vector<double> lower{-1e307}, upper{1e307}, start{0};
    std::int32_t ncons = 1, nobjs = 1, nvars = 1, nnums = 1, sense = -1, lsize = 8, noIndex = 0,
                 noStart = 0, objBegin = 0, objLength = 3;
    ASSERT_EQ(ZSLOADNLPCODE(&s()->ZSMODELHANDLE, &ncons, &nobjs, &nvars, &nnums, &sense,
                            rowTypes.data(), varTypes.data(), code.data(), &lsize, &noIndex,
                            nullptr, numbers.data(), &noStart, start.data(), &objBegin,
                            &objLength, begin.data(), length.data(), lower.data(), upper.data()),
              0);
    // No title, objective name or row names are loaded. The text therefore has no TITLE line and
    // falls back on OBJ and R1.
    const char* varNames[] = {"x.1"};
    ASSERT_EQ(ZSLOADNAMEDATA4(&s()->ZSMODELHANDLE, varNames), 0);

    // The dot in x.1 is not legal in a name, so it is written as X_1 and counted as one patched
    // name.
    EXPECT_EQ(write(), (std::vector<std::string>{" MODEL:", " [OBJ] MAX= - X_1;",
                                                 " [R1] X_1 >= - 3;", " @FREE( X_1);", " END"}));
    EXPECT_NE(testhost::output().find("var names patched:            1"), std::string::npos)
        << testhost::output();

    testhost::clear();
    // The second write puts new handles into the same fields, so the old blocks are released first
    // and the text starts from zero.
    RLSBLK(s(), &text.ENDBLK);
    RLSBLK(s(), &text.CHARBLK);
    text = GENTEXT{};
    // With this option on, generated names are used: the variable becomes C1 and the objective
    // ROBJ. The name x.1 is not needed then, so no patch is reported, which is why the output was
    // cleared above.
    s()->OPTIONCOPIES.RCMPSN = 1;
    EXPECT_EQ(write(), (std::vector<std::string>{" MODEL:", " [ROBJ] MAX= - C1;",
                                                 " [R1] C1 >= - 3;", " @FREE( C1);", " END"}));
    EXPECT_EQ(testhost::output(), "");
}

TEST_F(WrittenModel, NamesPatchedAlikeAreNumberedApartAndLongRowsWrapBetweenTerms) {
    constexpr std::int32_t PLUS = 1001, MINUS = 1002, MULTIPLY = 1003, PUSHNUM = 1062,
                           PUSHVAR = 1063;
    // MIN = B;  a(1) + 2 A_1_ + B <= 4, on lines of 20.
    std::vector<double> numbers{2, 4};
    // The objective is the first pair, B alone. The row takes the other 14 entries, which is why
    // it begins at 2.
    std::vector<std::int32_t> code{PUSHVAR, 2,       PUSHVAR, 0, PUSHNUM, 0,     PUSHVAR,
                                   1,       MULTIPLY, PLUS,   PUSHVAR, 2, PLUS, PUSHNUM,
                                   1,       MINUS};
    std::vector<std::int32_t> begin{2}, length{14};
    std::vector<char> rowTypes{'L'}, varTypes{'C', 'C', 'C'};
    // Bounds of 0 and 1e307 are the default, so no @BND statement appears in the expected text.
    std::vector<double> lower{0, 0, 0}, upper{1e307, 1e307, 1e307}, start{0, 0, 0};
    std::int32_t ncons = 1, nobjs = 1, nvars = 3, nnums = 2, sense = 1,
                 lsize = static_cast<std::int32_t>(code.size()), noIndex = 0, noStart = 0,
                 objBegin = 0, objLength = 2;
    ASSERT_EQ(ZSLOADNLPCODE(&s()->ZSMODELHANDLE, &ncons, &nobjs, &nvars, &nnums, &sense,
                            rowTypes.data(), varTypes.data(), code.data(), &lsize, &noIndex,
                            nullptr, numbers.data(), &noStart, start.data(), &objBegin,
                            &objLength, begin.data(), length.data(), lower.data(), upper.data()),
              0);
    // The first name becomes A_1_ when its parentheses are replaced, and that is already the
    // second name.
    const char* varNames[] = {"a(1)", "A_1_", "B"};
    ASSERT_EQ(ZSLOADNAMEDATA4(&s()->ZSMODELHANDLE, varNames), 0);

    // The earlier variable keeps A_1_ and the later one gets the suffix _2. Both count as patched,
    // since the second was legal but had to change to stay distinct.
    EXPECT_EQ(write(), (std::vector<std::string>{" MODEL:", " [OBJ] MIN= B;",
                                                 " [R1] A_1_ + 2 * A_1__2 + B <= 4;", " END"}));
    EXPECT_NE(testhost::output().find("var names patched:            2"), std::string::npos)
        << testhost::output();

    RLSBLK(s(), &text.ENDBLK);
    RLSBLK(s(), &text.CHARBLK);
    text = GENTEXT{};
    s()->OPTIONCOPIES.LINLEN = 20;
    // " [R1] A_1_" has 10 characters and the next term 13, so 23 exceeds 20 and the row breaks.
    // The second line reaches 18 with B, and the 5 of " <= 4" would again make 23. Breaks fall
    // between pieces, so a term stays whole.
    EXPECT_EQ(write(), (std::vector<std::string>{" MODEL:", " [OBJ] MIN= B;", " [R1] A_1_",
                                                 "  + 2 * A_1__2 + B", "  <= 4;", " END"}));
}

}  // namespace

namespace {

TEST_F(WrittenModel, NonlinearRowsAreWrittenFromTheirInstructionLists) {
    constexpr std::int32_t PLUS = 1001, MINUS = 1002, MULTIPLY = 1003, EXP = 1030,
                           PUSHNUM = 1062, PUSHVAR = 1063;
    // MAX = 3X + @EXP( Y);  X + Y <= 4;  @EXP( X) + Y >= 1.
    std::vector<double> numbers{3, 4, 1};
    // EXP takes the one operand before it, so PUSHVAR 1, EXP is @EXP( Y), and the PLUS after it
    // adds that to 3 * X.
    std::vector<std::int32_t> code{PUSHNUM, 0, PUSHVAR, 0, MULTIPLY, PUSHVAR, 1, EXP, PLUS,
                                   PUSHVAR, 0, PUSHVAR, 1, PLUS, PUSHNUM, 1, MINUS,
                                   PUSHVAR, 0, EXP, PUSHVAR, 1, PLUS, PUSHNUM, 2, MINUS};
    // Nine entries for the objective and eight for the first row put the second row at 17.
    std::vector<std::int32_t> begin{9, 17}, length{8, 9};
    std::vector<char> rowTypes{'L', 'G'}, varTypes{'C', 'C'};
    std::vector<double> lower{0, 0}, upper{1e307, 1e307}, start{0, 0};
    std::int32_t ncons = 2, nobjs = 1, nvars = 2, nnums = 3, sense = -1,
                 lsize = static_cast<std::int32_t>(code.size()), noIndex = 0, noStart = 0,
                 objBegin = 0, objLength = 9;
    ASSERT_EQ(ZSLOADNLPCODE(&s()->ZSMODELHANDLE, &ncons, &nobjs, &nvars, &nnums, &sense,
                            rowTypes.data(), varTypes.data(), code.data(), &lsize, &noIndex,
                            nullptr, numbers.data(), &noStart, start.data(), &objBegin,
                            &objLength, begin.data(), length.data(), lower.data(), upper.data()),
              0);
    const char* varNames[] = {"X", "Y"};
    ASSERT_EQ(ZSLOADNAMEDATA4(&s()->ZSMODELHANDLE, varNames), 0);
    EXPECT_EQ(write(), (std::vector<std::string>{" MODEL:", " [OBJ] MAX= 3 * X + @EXP( Y);",
                                                 " [R1] X + Y <= 4;",
                                                 " [R2] @EXP( X) + Y >= 1;", " END"}));
}

}  // namespace
