/*
 * Translates small LP-syntax models and compares the resulting instruction words with lists built
 * by hand. The fixture's translate() loads the text, resets the compile state and calls
 * LPTRANSLATE repeatedly until the parse state reaches its end or a status reports a fault. The
 * helpers num(), row() and cat() assemble the expected words, so a test reads as a sequence of
 * rows in postfix order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/engine_session.h"
#include "common/test_host.h"
#include "engine/compiler/instruction_code.h"
#include "engine/compiler/compile_driver.h"
#include "engine/core/model_release.h"
#include "engine/core/model_text.h"
#include "engine/reports/lp_syntax_translator.h"

namespace {

using Words = std::vector<std::int32_t>;

// A number takes three words: the opcode and the eight bytes of the double split over two. Copying
// the bytes keeps the exact bit pattern and the machine's own word order.
Words num(double x) {
    std::int32_t w[2];
    std::memcpy(w, &x, 8);
    return {OP_PUSHN, w[0], w[1]};
}
Words cat(std::initializer_list<Words> parts) {
    Words all;
    for (const Words& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
// A row opens with the source line it came from, counted from 1.
Words row(std::int32_t line) { return {OP_BEGROW, OP_LINEMARK, line}; }

struct Result {
    std::int32_t status = 0;
    Words code;
};

class LpTranslateTest : public ::testing::Test {
protected:
    testsupport::EngineSession session{8'000'000};

    Result translate(const std::string& text) {
        KSMTYPE* s = session.state();
        std::int32_t* pool = session.pool();
        s->OPTIONCOPIES.ERRDLG = 0;
        std::int32_t on = 1;
        SETLPSYNTAX(s, &on);
        std::int32_t n = static_cast<std::int32_t>(text.size());
        LOADMODEL(pool, s, text.c_str(), &n);
        // One test translates several texts in the same session, so earlier code and model data
        // are released first.
        RLSCOMPANDGEN(pool, s);
        std::int32_t st = 0;
        RLSMODEL(pool, s, &st);
        s->MODPTR = 0;
        s->READLINE = 0;
        // Line marks count from here and new words are added after NUMINS, so both must be reset
        // or the expected words would be shifted.
        s->SRCLINE = 1;
        s->NUMINS = 0;
        Result r;
        std::int32_t parse = LPSTATE_START;
        // Each call moves the parse state on. The bound of 1000 calls keeps a parse that never
        // reaches its end from hanging the test.
        for (int calls = 0; calls < 1000 && parse != LPSTATE_END; ++calls) {
            std::int32_t errarg = 0;
            LPTRANSLATE(pool, s, &parse, &errarg, &r.status);
            if (r.status != 0) break;
        }
        auto w = icode::words(pool, s);
        // The words are copied out of the pool, so the result stays valid after the next
        // translation.
        r.code.assign(w.begin(), w.end());
        return r;
    }
};

TEST_F(LpTranslateTest, ObjectiveAndConstraintRows) {
    const Result r = translate("MAX 2X + Y\nST\nX + Y <= 4\nEND\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.code, cat({row(1), num(2), {OP_PUSHV, 1, OP_MUL, OP_PUSHV, 2, OP_ADD, OP_ENDROW, 2},
                           row(3), {OP_PUSHV, 1, OP_PUSHV, 2, OP_ADD}, num(4),
                           {OP_SUB, OP_ENDROW, 1}}));
}

TEST_F(LpTranslateTest, NegativeFirstTermIsNegatedWithoutNumber) {
    // The leading minus becomes OP_NEGATE rather than a product with -1. The right side -2 is
    // likewise 2 followed by OP_NEGATE. MIN and >= end their rows with -2 and -1.
    const Result r = translate("MIN -X + 3Y\nST\n-X >= -2\nEND\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.code, cat({row(1), {OP_PUSHV, 1, OP_NEGATE}, num(3),
                           {OP_PUSHV, 2, OP_MUL, OP_ADD, OP_ENDROW, -2}, row(3),
                           {OP_PUSHV, 1, OP_NEGATE}, num(2), {OP_NEGATE, OP_SUB, OP_ENDROW, -1}}));
}

TEST_F(LpTranslateTest, IntegerCountDeclaresTheFirstVariables) {
    const Result r = translate("MAX X + Y + Z\nST\nX + Y + Z <= 2\nEND\nINT 2\n");
    ASSERT_EQ(r.status, 0);
    const Words tail = {OP_BEGROW, OP_LINEMARK, 5, OP_PUSHV, 1, OP_BIN, OP_ENDROW, 3,
                        OP_BEGROW, OP_PUSHV, 2, OP_BIN, OP_ENDROW, 3};
    // Without this check a shorter result would put the iterator below before the start of the
    // code.
    ASSERT_GE(r.code.size(), tail.size());
    EXPECT_EQ(Words(r.code.end() - static_cast<std::ptrdiff_t>(tail.size()), r.code.end()), tail);
}

TEST_F(LpTranslateTest, LabelsBoundsAndTypes) {
    // The label adds OP_ROWNAME after the line mark. Statements after END become rows of kind 3,
    // and the bound -1 is stored directly as a negative number, unlike a constraint's right side.
    const Result r = translate("MAX X\nST\nCAP) X <= 4\nEND\nSUB X 3\nSLB X -1\nGIN X\nFREE X\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.code, cat({row(1), {OP_PUSHV, 1, OP_ENDROW, 2}, row(3), {OP_ROWNAME, 1},
                           {OP_PUSHV, 1}, num(4), {OP_SUB, OP_ENDROW, 1},
                           row(5), {OP_PUSHV, 1}, num(3), {OP_SUBND, OP_ENDROW, 3},
                           row(6), {OP_PUSHV, 1}, num(-1), {OP_SLBND, OP_ENDROW, 3},
                           row(7), {OP_PUSHV, 1, OP_GIN, OP_ENDROW, 3},
                           row(8), {OP_PUSHV, 1, OP_FREE, OP_ENDROW, 3}}));
}

TEST_F(LpTranslateTest, FaultStatuses) {
    struct Case {
        const char* text;
        std::int32_t status;
    };
    // Status 12 is a second relation or one in the objective, and 27 a repeated row name. Status 1
    // covers a row name used as a variable, INT on an unknown variable or on more variables than
    // exist, and a missing term.
    const Case cases[] = {
        {"MAX X\nST\nX <= 4 <= 5\nEND\n", 12},
        {"MAX X + Y <= 3\nST\nX <= 4\nEND\n", 12},
        {"MAX X\nST\nR) X <= 4\nR) X >= 1\nEND\n", 27},
        {"MAX X\nST\nR) X <= 4\nR + X >= 1\nEND\n", 1},
        {"MAX X\nST\nX <= 4\nEND\nINT Y\n", 1},
        {"MAX X\nST\nX <= 4\nEND\nINT 5\n", 1},
        {"MAX X\nST\nX + <= 4\nEND\n", 1},
    };
    for (const Case& c : cases) {
        testhost::output().clear();
        EXPECT_EQ(translate(c.text).status, c.status) << c.text;
    }
}

}  // namespace
