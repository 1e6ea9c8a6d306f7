/*
 * Reads and writes engine values by numeric code, through one call for numbers and one for text.
 * Direction 0 reads and 1 writes; the number call carries a double cell and an integer cell, and
 * the code decides which of them counts. Many tests set a field of the session state and read it
 * by code, or write by code and look at the field, so the code table is checked against the state
 * itself. A second fixture runs small models first, so that the counts come from generated data.
 */
#include "engine/reports/value_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/engine_session.h"
#include "core/model_session.h"

namespace {

using testsupport::EngineSession;

struct Access {
    EngineSession e{1 << 20};
    // Both cells start at 0, so a -1 in either of them must come from the call.
    std::int32_t read(std::int32_t code, double* real = nullptr) {
        std::int32_t dir = 0, i = 0;
        double d = 0;
        LINKTOKESM(e.pool(), e.state(), &dir, &code, &d, &i);
        if (real != nullptr) *real = d;
        return i;
    }
    // The cells are local copies, so whatever the call puts back during a write is lost here; a
    // test that needs it calls LINKTOKESM itself.
    void write(std::int32_t code, std::int32_t i, double d = 0) {
        std::int32_t dir = 1;
        LINKTOKESM(e.pool(), e.state(), &dir, &code, &d, &i);
    }
};

TEST(LinkToKesm, UnknownCodesReadAsMinusOne) {
    Access a;
    // Both cells get -1. The value alone does not prove an unknown code, though: code 65 also
    // reads -1 after a minimising model.
    for (std::int32_t code : {9, 0, 93, -4}) {
        double d = 0;
        EXPECT_EQ(a.read(code, &d), -1) << code;
        EXPECT_EQ(d, -1.0) << code;
    }
}

TEST(LinkToKesm, ParametersAndCountsReadAndWrite) {
    Access a;
    a.write(16, 77);
    EXPECT_EQ(a.e.s().OPTIONCOPIES.LINLEN, 77);
    EXPECT_EQ(a.read(16), 77);
    // Code 64 travels in the double cell; the integer 0 is a filler.
    a.write(64, 0, 1e-7);
    double d = 0;
    a.read(64, &d);
    EXPECT_EQ(d, 1e-7);
    a.e.s().NUMSETS = 3;
    EXPECT_EQ(a.read(77), 3);
    EXPECT_EQ(a.read(76), 800);
}

TEST(LinkToKesm, ReadOnlyCodesIgnoreWrites) {
    Access a;
    EXPECT_EQ(a.read(30), 0);  // no model lines
    // The call has no status argument, so a refused write shows only when the value is read again.
    a.write(30, 55);
    EXPECT_EQ(a.read(30), 0);
    const std::int32_t size = a.read(11);
    a.write(11, 5);
    EXPECT_EQ(a.read(11), size);
}

TEST(LinkToKesm, UsedWordsSplitIntoTwoWords) {
    Access a;
    // The used words are the pool less the free words, here 3 * 2^30 + 5. Code 10 gives the
    // remainder by 2^30, which is 5, and code 80 the quotient, 3. Whoever puts them together must
    // multiply by 2^30, not 2^32.
    a.e.s().POOLWORDS = (std::int64_t{3} << 30) + 5 + 100;
    a.e.s().FREEWORDS = 100;
    EXPECT_EQ(a.read(10), 5);
    EXPECT_EQ(a.read(80), 3);
}

TEST(LinkToKesm, StabilityFlagIsLogical) {
    Access a;
    // A nonzero value is stored as 1, so the 2 does not come back.
    a.write(87, 2);
    EXPECT_EQ(a.read(87), 1);
    a.write(87, 0);
    EXPECT_EQ(a.read(87), 0);
}

TEST(LinkToKesm, ChannelsPassSixtyFourBits) {
    Access a;
    // The 7 lies above bit 32, so a 32-bit transfer would bring back just the 9. For code 42 the
    // integer argument must point to eight bytes; the helpers of Access, with their four-byte
    // cell, do not fit it.
    std::int64_t wide = (std::int64_t{7} << 40) + 9;
    std::int32_t dir = 1, code = 42;
    double d = 0;
    LINKTOKESM(a.e.pool(), a.e.state(), &dir, &code, &d, reinterpret_cast<std::int32_t*>(&wide));
    EXPECT_EQ(a.e.s().CUROUTPUT, static_cast<OUTCHANNEL>(wide));
    std::int64_t back = 0;
    dir = 0;
    LINKTOKESM(a.e.pool(), a.e.state(), &dir, &code, &d, reinterpret_cast<std::int32_t*>(&back));
    EXPECT_EQ(back, wide);
}

TEST(LinkToKesm, MessageWordsAndModelWords) {
    Access a;
    KSMTYPE& s = a.e.s();
    s.LASTERRNO = 142;
    s.ERRINT1 = 7;
    s.ERRINT2 = 8;
    s.ERRINT3 = 9;
    EXPECT_EQ(a.read(70), 142);
    s.SOLVEDEPTH = 2;  // a calc-section solve inside a command's solve
    EXPECT_EQ(a.read(85), 2);
    EXPECT_EQ(a.read(90), 7);
    EXPECT_EQ(a.read(91), 8);
    EXPECT_EQ(a.read(92), 9);
    a.write(86, 3);
    EXPECT_EQ(s.POSDCOUNT, 3);
    a.write(61, 2);
    EXPECT_EQ(s.NONUNIQUECOUNT, 2);
    EXPECT_EQ(a.read(61), 2);
}

TEST(LinkToKesm, GlobalQuadraticAnswersInEitherDirection) {
    Access a;
    KSMTYPE& s = a.e.s();
    // The answer is 1 for classes 4 and 6 when the option is nonzero, be it 1 or 2. With the
    // option at 0, or with class 1 or 7, it is 0.
    struct Case {
        std::int32_t modelClass, global, expect;
    } cases[] = {{4, 1, 1}, {6, 2, 1}, {4, 0, 0}, {1, 1, 0}, {7, 1, 0}};
    for (const Case& c : cases) {
        s.MODELCLASS = c.modelClass;
        s.OPTIONCOPIES.GLOBAL = c.global;
        EXPECT_EQ(a.read(69), c.expect) << c.modelClass << " " << c.global;
        // Called as a write, the code still answers: the 55 must be replaced by the result and not
        // stored.
        std::int32_t dir = 1, code = 69, i = 55;
        double d = 0;
        LINKTOKESM(a.e.pool(), a.e.state(), &dir, &code, &d, &i);
        EXPECT_EQ(i, c.expect);
    }
}

TEST(LinkToKesm, OlderSyntaxSwitchGoesThroughTheCompiler) {
    Access a;
    // Starts at 2 so that the drop to 0 caused by the switch can be seen.
    a.e.s().OPTIONCOPIES.OUTLEVEL = 2;
    a.write(72, 1);
    EXPECT_EQ(a.read(72), 1);
    // Switching the older syntax on the first time makes the reports verbose.
    EXPECT_EQ(a.e.s().OPTIONCOPIES.OUTLEVEL, 0);
    a.write(72, 0);
    EXPECT_EQ(a.read(72), 0);
}

TEST(LinkToKesm, TextBlockStartsAreReadOnly) {
    Access a;
    EXPECT_EQ(a.read(21), 0);  // no model text yet
    a.write(21, 12345);
    a.write(22, 12345);
    EXPECT_EQ(a.read(21), 0);
    EXPECT_EQ(a.read(22), 0);
}

class LinkToKesmModel : public ModelSession {
protected:
    std::int32_t read(std::int32_t code) {
        std::int32_t dir = 0, i = 0;
        double d = 0;
        LINKTOKESM(pool(), st(), &dir, &code, &d, &i);
        return i;
    }
};

TEST_F(LinkToKesmModel, CountsOfTheGeneratedModel) {
    // Y and Z are fixed by the structural analysis; the three X remain.
    run({"SET TERSEO 2", "MODEL:", "SETS:", " S /A B C/: X;", "ENDSETS",
         "MIN = @SUM(S: X) + Y;", "Y = 3;", "Z = 2 * Y;", "@FOR(S(I): X(I) >= 1);", "END", "GO"});
    // Five variables are three X, Y and Z. The six rows read by code 6 are the objective, the two
    // equations and three from the loop.
    EXPECT_EQ(read(7), 5);
    EXPECT_EQ(read(28), 3);
    EXPECT_EQ(read(67), 3);
    EXPECT_EQ(read(6), 6);
    EXPECT_EQ(read(51), 3);
    EXPECT_EQ(read(65), -1);
    EXPECT_EQ(read(52), st()->ROWSLACKS);
    EXPECT_EQ(read(53), st()->VARVALUES);
    EXPECT_GT(read(53), 0);
    EXPECT_GT(read(22), 0);
    EXPECT_EQ(read(22), static_cast<std::int32_t>(st()->BLKSTART[st()->TEXTBLK]));
}

TEST_F(LinkToKesmModel, MaximisingObjectiveReadsOne) {
    run({"SET TERSEO 2", "MODEL:", "MAX = X;", "X <= 4;", "END", "GO"});
    EXPECT_EQ(read(65), 1);
    // A model without an objective must reset the 1 left by the run before. Together with -1 for
    // minimising, the code has three values.
    run({"SET TERSEO 2", "MODEL:", "X <= 4;", "END", "GO"});
    EXPECT_EQ(read(65), 0);
}

TEST(LinkToKesmText, StoresAndReturnsTheMessageText) {
    Access a;
    std::int32_t dir = 1, code = 1;
    // The text field is 800 characters, and the extra one holds a terminator. It comes back padded
    // with blanks, so a reader has to trim it and not look for a zero byte after HELLO.
    char text[801] = "HELLO";
    LINKTOKESMTEXT(a.e.pool(), a.e.state(), &dir, &code, text);
    char back[801] = {};
    dir = 0;
    LINKTOKESMTEXT(a.e.pool(), a.e.state(), &dir, &code, back);
    EXPECT_EQ(std::string(back, 5), "HELLO");
    EXPECT_EQ(back[5], ' ');
    EXPECT_EQ(back[799], ' ');
    code = 2;
    // Text code 2 leaves the caller's buffer as it was, which the x shows.
    std::memset(back, 'x', 800);
    LINKTOKESMTEXT(a.e.pool(), a.e.state(), &dir, &code, back);
    EXPECT_EQ(back[0], 'x');
}

}  // namespace
