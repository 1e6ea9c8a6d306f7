// Model data through the R link: the engine's routines against the library built beside
// this test, and the statements of calc sections that use them.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/engine_session.h"
#include "common/test_host.h"
#include "core/model_session.h"
#include "engine/core/pool.h"
#include "engine/datalinks/r_data_transfer.h"
#include "engine/datalinks/r_link.h"
#include "links/rlink/kesmr.h"

namespace {

// R's view of the same session: the test's own handle into the R the engine uses.
class RTransfer : public ModelSession {
protected:
    // The base class comes first, since st() needs its session. The library is loaded from a given
    // folder, as none lies beside the test program, and two sessions are opened: one for the
    // engine's statements and one through which the test prepares and inspects R.
    void SetUp() override {
        ModelSession::SetUp();
        st()->RMODULE = rLinkLoadFrom(KESMR_LIBRARY_DIR);
        ASSERT_NE(st()->RMODULE, 0);
        ASSERT_EQ(RKesmoInit(&st()->RSESSION), KESMR_OK);
        ASSERT_EQ(RKesmoInit(&mine_), KESMR_OK);
        // R keeps its objects from one session to the next, so what earlier tests left is removed.
        r("rm(list = ls())");
    }
    void TearDown() override {
        RKesmoDelete(mine_);
        // A run ends the engine's session and sets this to 0, so it is deleted here only if no run
        // has done so. The base class goes last because st() is still needed.
        if (st()->RSESSION != 0) RKesmoDelete(st()->RSESSION);
        ModelSession::TearDown();
    }

    void r(const char* command) { ASSERT_EQ(RKesmoQuery(mine_, command), KESMR_OK) << command; }
    // R's value of a logical or numeric expression.
    double rValue(const std::string& expression) {
        // The conversion turns TRUE into 1 and FALSE into 0, so logical results can be fetched as
        // numbers.
        const std::string command = "kesmo_test_value <- as.double(" + expression + ")";
        EXPECT_EQ(RKesmoQuery(mine_, command.c_str()), KESMR_OK) << expression;
        std::int32_t n = 1;
        // Stays if nothing is fetched, and cannot be taken for the 0 or 1 of a logical result.
        double v = -99;
        EXPECT_EQ(RKesmoGetNumericObject(mine_, "kesmo_test_value", &n, &v), KESMR_OK);
        return v;
    }

    // Compiles and runs a model whose calc section holds the statements. The run ends as
    // after QUIT, which ends the engine's session: each run gets one.
    void runCalc(const std::string& sets, const std::string& data, const std::string& calc) {
        if (st()->RSESSION == 0) {
            ASSERT_EQ(RKesmoInit(&st()->RSESSION), KESMR_OK);
        }
        std::vector<std::string> script = {"MODEL:"};
        // An empty section is left out altogether, and the calc text is split because the script
        // holds one line per entry.
        if (!sets.empty()) script.insert(script.end(), {"SETS:", sets, "ENDSETS"});
        if (!data.empty()) script.insert(script.end(), {"DATA:", data, "ENDDATA"});
        script.push_back("CALC:");
        std::istringstream in(calc);
        for (std::string line; std::getline(in, line);) script.push_back(line);
        script.insert(script.end(), {" @STOP( 'done');", "ENDCALC", "END", "GO"});
        run(script);
    }
    bool error(int n) const {
        char code[32];
        // The number is padded to four places, so 380 appears after two blanks: "[Error Code:
        // 380]".
        std::snprintf(code, sizeof code, "[Error Code: %4d]", n);
        return out().find(code) != std::string::npos;
    }

    std::int64_t mine_ = 0;
};

TEST_F(RTransfer, AttributesGoWithTheirShapeAndComeBackInPlace) {
    // R fills by columns, which makes the rows 1 2 3 and 4 5 6. In the other direction V, given by
    // rows as 11 12 13 21 22 23, must arrive in column order as 11 21 12 22 13 23.
    r("w <- matrix(c(1, 4, 2, 5, 3, 6), nrow = 2)");
    runCalc(" R2 /R1 R2/; C3 /C1 C2 C3/; M(R2, C3): V, W;", " V = 11 12 13 21 22 23;",
            " @R('v') = V;\n W = @R('w');\n"
            " @WRITEFOR(M(I, J): W(I, J), ' ');");
    EXPECT_EQ(rValue("identical(v, matrix(c(11, 21, 12, 22, 13, 23), nrow = 2))"), 1);
    // R's element (i, j) is the attribute's (i, j): element order 1 2 3 4 5 6.
    EXPECT_NE(out().find("1 2 3 4 5 6"), std::string::npos) << out();
    EXPECT_FALSE(error(380)) << out();
}

TEST_F(RTransfer, SparseAttributesSingleValuesAndSetsGoOver) {
    // D has no member list and so holds all 2 * 2 = 4 pairs. L lists two of them, and so V over L
    // goes over as a plain vector of two values, not as a matrix.
    runCalc(" S1 /A B/; S2 /X Y/; D(S1, S2); L(S1, S2) /A X, B Y/: V;", " V = 5 6;",
            " ONE = 7;\n @R('v') = V;\n @R('one') = ONE;\n @R('d') = D;\n @R('s1') = S1;");
    EXPECT_EQ(rValue("identical(v, c(5, 6))"), 1);
    EXPECT_EQ(rValue("identical(one, 7)"), 1);
    // Four members of two positions: a character matrix with a row per member.
    EXPECT_EQ(rValue("identical(d, matrix(c('A', 'A', 'B', 'B', 'X', 'Y', 'X', 'Y'), nrow = 4))"),
              1);
    EXPECT_EQ(rValue("identical(s1, c('A', 'B'))"), 1);
}

TEST_F(RTransfer, StringsBecomeMemberNames) {
    r("codes <- c('1a', 'b-2', 'plain'); pairs <- matrix(c('A', 'B', 'X', 'Y'), nrow = 2)");
    // The strings are turned into valid names: letters become capitals, a leading digit gets an
    // underscore in front and the hyphen becomes one, so 1a gives _1A and b-2 gives B_2. The two
    // rows of pairs make two members of PQ, the 2 at the end of the output.
    runCalc(" S; P /A B/; Q /X Y/; PQ(P, Q);", "",
            " S = @R('codes');\n PQ = @R('pairs');\n"
            " @WRITEFOR(S(I): S(I), '|');\n @WRITE(@SIZE(PQ), @NEWLINE(1));");
    EXPECT_NE(out().find("_1A|B_2|PLAIN|2"), std::string::npos) << out();
}

TEST_F(RTransfer, ValuesReadIntoAttributesAndVariables) {
    r("many <- c(1, 2, 3, 4); few <- c(1, 2); one <- 9");
    runCalc(" S /A B C/: X, Y;", "",
            " X = @R('many');\n K = @R('one');\n"
            " @WRITEFOR(S(I): X(I), ' ');\n @WRITE(K, @NEWLINE(1));");
    // More values than elements: the attribute is filled, the rest dropped.
    EXPECT_NE(out().find("1 2 3 9"), std::string::npos) << out();
    // Too few values are an error, while too many are not: two values cannot fill three elements.
    // The R objects made above are still there, although this run has a new session.
    runCalc(" S /A B C/: X, Y;", "", " Y = @R('few');");
    EXPECT_TRUE(error(380)) << out();
}

TEST_F(RTransfer, FailuresGiveTheRErrors) {
    r("empty <- numeric(0); words <- c('a', 'b'); m <- matrix(1:6, nrow = 3); dups <- c('a', 'A'); "
      "blank <- c('a', '')");
    // The matrix m has six elements like X, but 3 by 2 does not fit 2 by 3, so equal counts are
    // not enough. The set with members A and B cannot be filled again from R, which gives 154. The
    // strings a and A become the same name, hence the duplicate error.
    struct Case {
        const char* sets;
        const char* calc;
        int error;
        const char* shown;  // a fragment of the message, or ""
    } cases[] = {
        {"", " Y = @R('nosuch');", 380, "object 'nosuch' not found"},
        {"", " Y = @R('empty');", 380, ""},
        {"", " Y = @R('words');", 384, "R object words is not numeric."},
        {" R2 /R1 R2/; C3 /C1 C2 C3/; M(R2, C3): X;", " X = @R('m');", 380, ""},
        {"", " Y = 1;\n Z = 2;\n @R('yz') = Y, Z;", 383, ""},
        {"", " Y, Z = @R('words');", 383, ""},
        {"", " Y = 1;\n @R('y z') = Y;", 380, "Invalid R object name: y z"},
        {"", " @RCMD('stop(\"bad data\")');", 380, "bad data"},
        {"", " @RCMD('x <- (1');", 380, "unexpected end of input"},
        {" S /A B/;", " S = @R('words');", 154, ""},
        // Both strings make the member A.
        {" S;", " S = @R('dups');", 315, "appears more than once in set:"},
        {" S;", " S = @R('blank');", 380, ""},
    };
    for (const Case& c : cases) {
        runCalc(c.sets, "", c.calc);
        EXPECT_TRUE(error(c.error)) << c.calc << "\n" << out();
        // An empty fragment is found in whatever text there is, so those cases rest on the error
        // number alone.
        EXPECT_NE(out().find(c.shown), std::string::npos) << c.calc << "\n" << out();
    }
}

TEST_F(RTransfer, CommandsRunInTurnUntilTheFirstFailure) {
    // The third argument is a number, not a text, and gives error 216. The two commands before it
    // have already run and keep their effect, so b is 10, and the one after it does not run.
    runCalc("", "", " @RCMD('a <- 5', 'b <- a * 2', 3, 'late <- 1');");
    EXPECT_TRUE(error(216)) << out();
    EXPECT_EQ(rValue("b"), 10);
    EXPECT_EQ(rValue("exists('late')"), 0);
}

TEST_F(RTransfer, QuitEndsTheSession) {
    // Kept now because the run sets the field to 0; the old handle is needed to show that the
    // library no longer knows it.
    const std::int64_t engines = st()->RSESSION;
    runCalc("", "", " @RCMD('a <- 1');");
    // The session was used, then ended with the run; the library stays loaded.
    EXPECT_EQ(rValue("a"), 1);
    EXPECT_EQ(st()->RSESSION, 0);
    EXPECT_NE(st()->RMODULE, 0);
    EXPECT_EQ(RKesmoQuery(engines, "1"), KESMR_NOLINK);
}

// Without the library beside the program (this test's folder has none) every R statement
// fails to start R, and the next tries again.
TEST(RLinkLoading, WithoutTheLibraryEveryStatementFailsAndTriesAgain) {
    testsupport::EngineSession session(1 << 20);
    KSMTYPE* s = session.state();
    // The test means something only if no library can be found, so this is checked first.
    ASSERT_EQ(RLINKLOAD(), 0) << "a library lies beside the test program";
    for (int k = 0; k < 2; ++k) {
        // A module value left over from earlier must be cleared by the failed start, or the next
        // statement would take the library as loaded.
        s->RMODULE = 5;
        EXPECT_EQ(RLINKSTART(s), RLINK_NOLINK);
        EXPECT_EQ(s->RMODULE, 0);
        EXPECT_EQ(s->RSESSION, 0);
    }
}

// Uses the plain base class, so that no library is loaded before the model runs.
class NoRLibrary : public ModelSession {};

TEST_F(NoRLibrary, EachRStatementFailsToLinkAndTheNextTriesAgain) {
    const std::vector<std::string> model = {"MODEL:",  "CALC:", " @RCMD('a <- 1');",
                                            "ENDCALC", "END",   "GO"};
    std::vector<std::string> script = model;
    // The same model goes in twice in one script. Two errors show that the first failure is not
    // remembered as final.
    script.insert(script.end(), model.begin(), model.end());
    run(script);
    EXPECT_EQ(countOf(out(), "[Error Code:  379]"), 2u) << out();
    EXPECT_NE(out().find("Unable to establish a link to R."), std::string::npos);
    EXPECT_EQ(st()->RSESSION, 0);
    EXPECT_EQ(st()->RMODULE, 0);
}

TEST(RLinkLoading, MissingFunctionsGiveTheirCodes) {
    // The maths library loads but has none of the link's functions, so each routine has to cope
    // with a failed lookup.
    void* other = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(other, nullptr);
    std::int64_t module = reinterpret_cast<std::int64_t>(other), session = 1;
    std::int32_t n = -1, count = 0, len = 10;
    char buffer[10];
    EXPECT_EQ(RLINKQUERY(&module, &session, "1"), RLINK_NOQUERY);
    // Deleting without a delete function counts as success, whereas a missing query function has a
    // code of its own and the other two report no link. A failed request for the error text also
    // sets the length from 10 to 0, so the unfilled buffer is not read.
    EXPECT_EQ(RLINKDELETE(&module, &session), RLINK_OK);
    EXPECT_EQ(RLINKGETDIMS(&module, &session, "x", &n, nullptr, &count), RLINK_NOLINK);
    EXPECT_EQ(RLINKLASTERR(&module, &session, &len, buffer), RLINK_NOLINK);
    EXPECT_EQ(len, 0);
    dlclose(other);
}

// The reorderings between element order and R's order, on pool blocks.
TEST(ROrder, ColumnMajorAndBackAreInverse) {
    // One session serves the whole table, so each case gives its blocks back at the end.
    testsupport::EngineSession session(1 << 20);
    struct Case {
        std::vector<std::int32_t> sizes;
        std::vector<double> rowMajor, columnMajor;
    } cases[] = {
        {{2, 3}, {11, 12, 13, 21, 22, 23}, {11, 21, 12, 22, 13, 23}},
        {{4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {{2, 1, 2}, {111, 112, 211, 212}, {111, 211, 112, 212}},
    };
    for (const Case& c : cases) {
        auto d = static_cast<std::int32_t>(c.sizes.size());
        // The sizes go into a pool block too, since the routines take block handles and not
        // pointers.
        std::int32_t sizes = session.intBlock(c.sizes);
        std::int32_t type = BT_DOUBLE, n = static_cast<std::int32_t>(c.rowMajor.size()), src = 0,
                     status = 0;
        SETBLK(&type, &n, session.pool(), session.state(), &src, &status);
        std::copy(c.rowMajor.begin(), c.rowMajor.end(), session.at<double>(src));
        std::int32_t col = 0, back = 0;
        // In the 2 by 1 by 2 case, 112 stands second when the last position runs fastest. With the
        // first running fastest its offset is 0 + 0 * 2 + 1 * 2 * 1 = 2, so it moves to third
        // place.
        ASSERT_EQ(COLMAJORORDER(session.pool(), session.state(), &d, &sizes, &src, &col), 0);
        ASSERT_EQ(ROWMAJORORDER(session.pool(), session.state(), &d, &sizes, &col, &back), 0);
        const double* got = session.at<double>(col);
        EXPECT_EQ(std::vector<double>(got, got + n), c.columnMajor);
        const double* again = session.at<double>(back);
        EXPECT_EQ(std::vector<double>(again, again + n), c.rowMajor);
        // The two reordered blocks are new ones that belong to the caller, and are released
        // together with the sizes and the source.
        for (std::int32_t* h : {&sizes, &src, &col, &back}) RLSBLK(session.state(), h);
    }
}

}  // namespace
