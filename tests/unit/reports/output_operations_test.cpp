// The output requests of DATA sections as a solve runs them, and the small routines of
// the request walk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/model_session.h"
#include "engine/core/pool.h"
#include "engine/reports/output_operations.h"

namespace {

// A file that cannot be opened gives an empty string, so a missing file fails the comparison
// rather than ending the test.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class OutputOperations : public ModelSession {
protected:
    // Puts the given request lines into the DATA section of a fixed model and solves it; the
    // requests are carried out during that solve. S has three members, so X has three values and Z
    // one.
    void solve(const std::vector<std::string>& data) {
        std::vector<std::string> script = {"SET TERSEO 2", "MODEL:", "SETS:", " S /A B C/: X;",
                                           "ENDSETS", "MAX = @SUM(S: X) + Z;", "Z <= 5;",
                                           "@FOR(S(I): [LIM] X(I) <= @INDEX(I));", "DATA:"};
        script.insert(script.end(), data.begin(), data.end());
        script.insert(script.end(), {"ENDDATA", "END", "GO"});
        run(script);
    }
    // Deletes any file left by an earlier run. Call it before putting content into the file,
    // because that content would be lost.
    std::string path(const char* name) {
        std::string p = ::testing::TempDir() + name;
        std::remove(p.c_str());
        return p;
    }
};

TEST_F(OutputOperations, NoRequestsWriteNothing) {
    std::int32_t status = -1;
    testhost::clear();
    // No model has been entered, so there are no requests: the call succeeds, prints nothing and
    // leaves the busy mark at 0.
    OUTPUTOPS(pool(), st(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out(), "");
    EXPECT_EQ(st()->OUTPUTBUSY, 0);
}

TEST_F(OutputOperations, TwoRequestsOnOneFileFollowEachOther) {
    const std::string f = path("two_requests.txt");
    // Within one solve the second request continues the file where the first stopped, though
    // neither asks for append mode.
    solve({" @TEXT('" + f + "') = @WRITE('first', @NEWLINE(1));",
           " @TEXT('" + f + "') = S;"});
    EXPECT_EQ(fileText(f), "first\n A\n B\n C\n") << out();
}

TEST_F(OutputOperations, AppendModeKeepsWhatTheFileHeld) {
    const std::string f = path("append.txt");
    { std::ofstream(f) << "kept\n"; }
    // Mode 'a' adds the set size, 3, after the existing line.
    solve({" @TEXT('" + f + "', 'a') = @WRITE(@SIZE(S), @NEWLINE(1));"});
    EXPECT_EQ(fileText(f), "kept\n3\n") << out();
    // Without the mode, a new solve starts the file again, so both earlier lines are gone.
    solve({" @TEXT('" + f + "') = @WRITE(-2.5, ' ', 1 / 4, @NEWLINE(1));"});
    EXPECT_EQ(fileText(f), "-2.5 0.25\n") << out();
}

TEST_F(OutputOperations, LongTextWithoutLineFeedsIsWrittenInPieces) {
    // Each of the three members of S writes 3 * 90 + 30 = 300 characters, which makes the 900
    // expected below.
    const std::string f = path("long.txt");
    // Ten members of 90 characters each: 900 characters and no line feed.
    solve({" @TEXT('" + f + "') = @WRITEFOR(S(I): '" + std::string(90, 'x') + "', '" +
           std::string(90, 'x') + "', '" + std::string(90, 'x') + "', '" + std::string(30, 'x') +
           "');"});
    // Written in pieces without line ends of their own: the text arrives whole.
    EXPECT_EQ(fileText(f), std::string(900, 'x')) << out();
}

TEST_F(OutputOperations, SeparatorCharacterJoinsTheCells) {
    const std::string f = path("comma.txt");
    // Has to be set before the solve that writes the file. The cells are then joined by commas
    // without the leading blank seen in the default layout, and the single text 'is' repeats on
    // each of the three rows.
    run({"SET SEPCHR 2"});
    solve({" @TEXT('" + f + "') = S, 'is', S;"});
    EXPECT_EQ(fileText(f), "A,is,A\nB,is,B\nC,is,C\n") << out();
}

TEST_F(OutputOperations, ObjectsOfDifferentLengthsStopTheRun) {
    // X has three values and Z one, so they cannot share rows. The message lists each object with
    // its length, and the second request is not run.
    solve({" @TEXT() = X, Z;", " @TEXT() = @WRITE('after');"});
    EXPECT_NE(out().find("Model objects not of same length:"), std::string::npos) << out();
    EXPECT_NE(out().find("X(3) Z(1)"), std::string::npos) << out();
    EXPECT_NE(out().find("Unable to complete all output operations."), std::string::npos);
    EXPECT_EQ(out().find("after"), std::string::npos) << out();
}

TEST(RequestWalk, NameCountsAndLineFeeds) {
    testsupport::EngineSession session(1 << 20);
    std::int32_t* pool = session.pool();
    KSMTYPE* s = session.state();
    // "AB", "C", end of list; then an empty list.
    s->OUTREQWORDS = session.intBlock({'A', 'B', 0, 'C', 0, 0, 0});
    // Positions in the request words count from 1. A zero ends each name and a further zero ends
    // the list, so counting from word 4 sees only "C", and from word 7 an empty list.
    s->OUTREQUSED = 7;
    std::int32_t p = 1;
    EXPECT_EQ(REQNAMECOUNT(pool, s, &p), 2);
    p = 4;
    EXPECT_EQ(REQNAMECOUNT(pool, s, &p), 1);
    p = 7;
    EXPECT_EQ(REQNAMECOUNT(pool, s, &p), 0);

    // Two words give eight bytes, enough for the six characters copied in.
    std::int32_t block = session.intBlock({0, 0});
    std::memcpy(session.at<char>(block), "ab\ncd\n", 6);
    // Both ends are positions from 1 and belong to the range, so the first line feed of "ab\ncd\n"
    // is found at 3.
    std::int32_t from = 1, to = 6;
    EXPECT_EQ(FINDLF(pool, s, &block, &from, &to), 3);
    from = 4;
    EXPECT_EQ(FINDLF(pool, s, &block, &from, &to), 6);
    to = 5;
    EXPECT_EQ(FINDLF(pool, s, &block, &from, &to), 6);  // none within: to + 1
    // An empty range follows the same rule as a search that finds nothing: to + 1, here 5.
    from = 5;
    to = 4;
    EXPECT_EQ(FINDLF(pool, s, &block, &from, &to), 5);
}

}  // namespace
