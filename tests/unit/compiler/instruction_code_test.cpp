/*
 * Checks the instruction names, the length of each instruction layout, and the routines that
 * append code and patch jumps. Code is a flat list of 32-bit words addressed from position 1: an
 * operation code followed by its operands. Most length tests run on hand-written word lists, while
 * the emitter tests build code in a session's pool and compare it word for word. The two sides
 * must agree, since code can be walked only if instructionLength matches what the emitter wrote.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "code_session.h"
#include "engine/compiler/instruction_code.h"

namespace {

using codetest::doubleWords;
using Words = std::vector<std::int32_t>;

// Codes -67 to 336 make 404 names of 12 characters, and the codes just outside give an empty
// result. Names are not unique, as POW at 35 and 82 shows, so a name cannot be turned back into a
// code.
TEST(InstructionNames, EveryCodeHasATwelveCharacterName) {
    struct Case {
        std::int32_t code;
        const char* name;
    };
    const Case cases[] = {
        {-67, "ALLDIFF"}, {-64, "SPDSTBTBN"}, {-34, "SPCORRLPEAR"}, {-32, "SPCORRLPEAR"},
        {-16, "LINEMARK"}, {-15, "NOP )"}, {0, "ENDROW"}, {11, "PUSH INF"}, {13, "PUSH STR"},
        {18, "X"}, {35, "POW"}, {82, "POW"}, {133, "?"}, {243, "SPDSTBTBN"}, {300, "POSD"},
        {269, "CHARTPCONTOU"}, {336, "VERSION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(instructionName(c.code).size(), 12u);
        // Trimming removes the padding but keeps inner blanks, as in "PUSH INF". CHARTPCONTOU
        // fills all 12 characters and has nothing to trim.
        EXPECT_EQ(instructionNameTrimmed(c.code), c.name);
    }
    EXPECT_TRUE(instructionName(-68).empty());
    EXPECT_TRUE(instructionName(337).empty());
    // The direction names and row-type codes follow the 404 names.
    EXPECT_EQ(std::string(INSTRNAMES + 404 * 12, 30), "INPUT   OUTPUT  MNGTEQLTMXVTST");
}

// Row types run from -2 to 4, so adding 2 gives the place in the list; one step beyond either end
// gives an empty text.
TEST(InstructionNames, RowTypeCodes) {
    const char* expected[] = {"MN", "GT", "EQ", "LT", "MX", "VT", "ST"};
    for (std::int32_t t = -2; t <= 4; ++t) EXPECT_EQ(rowTypeCode(t), expected[t + 2]);
    EXPECT_TRUE(rowTypeCode(-3).empty());
    EXPECT_TRUE(rowTypeCode(5).empty());
}

// The arguments 1 and 2 in the call are the start position and the number of words per double.
// Some cases append another instruction to show that it is not counted.
TEST(InstructionLength, FollowsTheOperandLayouts) {
    const auto n15 = doubleWords(1.5);
    struct Case {
        const char* what;
        Words code;
        std::int32_t length;
    };
    // A 5-character text takes code, count and two packed words, 4 in all. In the ten-word output
    // case the header takes 4 words, the two pairs 4, and the line mark -16 with its operand 2
    // more without counting as a pair. For input data the fourth word is no pair count, so 100
    // does not lengthen the instruction.
    const Case cases[] = {
        {"operator", {OP_ADD}, 1},
        {"marker", {OP_BEGSUBSCR}, 1},
        {"PUSHN", {OP_PUSHN, n15[0], n15[1], OP_ADD}, 3},
        {"PUSHV", {OP_PUSHV, 4}, 2},
        {"PUSHS", {OP_PUSHS, 1, 2}, 3},
        {"ENDROW", {OP_ENDROW, -1}, 2},
        {"GOTO", {OP_GOTO, -1}, 2},
        {"PUSH STR empty", {OP_PUSHSTR, 0}, 2},
        {"PUSH STR 4", {OP_PUSHSTR, 4, 0}, 3},
        {"PUSH STR 5", {OP_PUSHSTR, 5, 0, 0}, 4},
        {"SOLVE no submodels", {OP_SOLVE, 0}, 2},
        {"SOLVE two", {OP_SOLVE, 2, 1, 2}, 4},
        {"input data", {OP_TEXT, 0, 100, 100}, 4},
        {"output data", {OP_TEXT, 1, 0, 2, -16, 12, 7, 0, -1, 0}, 10},
        {"output, no pairs", {OP_OLE, 1, 3, 0, OP_PUSHZ, 1}, 4},
        {"RANK", {OP_RANK, 2, 5, 4, 6, -1}, 6},
        {"ITERATESET", {OP_ITERATESET, 3, 3, 0, 5, 0, 0}, 7},
        {"SPDISTTABLE", {OP_SPDISTTABLE, 2}, 2},
        {"NOP )", {OP_NOPPAREN, 80}, 2},
        {"SPDSTBTBN of the token", {OP_SPDSTBTBN}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(instructionLength(c.code, 1, 2), c.length);
    }
}

// Length 0 is the answer for anything that cannot be measured. A text of 9 bytes, for instance,
// needs 2 + 3 = 5 words where just 3 are present.
TEST(InstructionLength, RefusesDamagedCode) {
    const Words cases[] = {
        {243},                          // invalid although named
        {-68}, {337}, {133}, {310},     // outside the range, or invalid
        {OP_PUSHV},                     // operand missing
        {OP_PUSHSTR, 9, 0},             // text runs past the end
        {OP_PUSHSTR, -1},               // negative count
        {OP_SOLVE, -2},                 // negative submodel count
        {OP_TEXT, 1, 0, 2, 7, 0},       // one pair short
        {OP_TEXT, 2, 0, 0},             // no such direction
        {OP_TEXT, 1, 0, 1, -16, 3},     // only a line mark before the end
    };
    for (const Words& code : cases) {
        SCOPED_TRACE(code[0]);
        EXPECT_EQ(instructionLength(code, 1, 2), 0);
    }
    // The instruction itself is valid here, but position 2 lies beyond the single word.
    EXPECT_EQ(instructionLength(Words{OP_ADD}, 2, 2), 0);
}

TEST(InlineDouble, CopiesTheBytes) {
    codetest::Session session;
    std::int32_t words[2] = {};
    // The samples include a negative zero and a subnormal. The bytes are compared because -0.0 ==
    // 0.0 would hide a lost sign.
    for (double x : {1.5, -0.0, 1e300, -2.25e-310}) {
        PUTINLINEDBL(session.state(), &x, words);
        double back = 0.0;
        GETINLINEDBL(session.state(), words, &back);
        EXPECT_EQ(std::memcmp(&back, &x, 8), 0);
        EXPECT_EQ(Words(words, words + 2), doubleWords(x));
    }
    // With WORDSPERDBL at 0 nothing is written, so the preset sevens must survive.
    session.s().WORDSPERDBL = 0;
    std::int32_t untouched[2] = {7, 7};
    const double one = 1.0;
    PUTINLINEDBL(session.state(), &one, untouched);
    EXPECT_EQ(Words(untouched, untouched + 2), (Words{7, 7}));
}

TEST(Emitter, AppendsInstructionsWithTheirOperands) {
    codetest::Session session;
    auto* pool = session.pool();
    auto* st = session.state();
    ASSERT_EQ(icode::emitOp(pool, st, OP_BEGROW), 0);
    ASSERT_EQ(icode::emitNumber(pool, st, 1.5), 0);
    ASSERT_EQ(icode::emitOp(pool, st, OP_PUSHV, 3), 0);
    ASSERT_EQ(icode::emitText(pool, st, "HELLO"), 0);
    ASSERT_EQ(icode::emitOp(pool, st, OP_PUSHS, 1, 2), 0);
    ASSERT_EQ(icode::emitOp(pool, st, OP_ENDROW, ROW_LE), 0);
    const auto d = doubleWords(1.5);
    // Both words start at zero so that the three bytes after the O match the zero padding in the
    // emitted text.
    std::int32_t hell = 0, o = 0;
    std::memcpy(&hell, "HELL", 4);
    std::memcpy(&o, "O", 1);
    EXPECT_EQ(session.code(),
              (Words{-1, 1, d[0], d[1], 2, 3, 13, 5, hell, o, 3, 1, 2, 0, 1}));
    // Position 8 is the count word of the text, one past its operation code at 7.
    EXPECT_EQ(inlineText(icode::words(pool, st), 8), "HELLO");
    // Stepping by the layouts finds every instruction start.
    const auto code = icode::words(pool, st);
    Words starts;
    for (std::int32_t p = 1; p <= st->NUMINS; p += instructionLength(code, p, 2)) {
        starts.push_back(p);
        // This must stay a fatal assertion: a length of 0 would keep p where it is and the loop
        // would never end.
        ASSERT_GT(instructionLength(code, p, 2), 0);
    }
    EXPECT_EQ(starts, (Words{1, 2, 5, 7, 11, 14}));
}

// The nine fillers put GOTO at word 10 and its operand at 11. The stored jump is target minus
// operand position: 16 - 11 = 5 forwards, 2 - 11 = -9 backwards.
TEST(Emitter, JumpsCountFromTheirOperandWord) {
    codetest::Session session;
    session.setCode(Words(9, OP_NOP));
    icode::emitOp(session.pool(), session.state(), OP_GOTO, 0);
    icode::patchJump(session.pool(), session.state(), 11, 16);
    EXPECT_EQ(icode::word(session.pool(), session.state(), 11), 5);
    icode::patchJump(session.pool(), session.state(), 11, 2);
    EXPECT_EQ(icode::word(session.pool(), session.state(), 11), -9);
}

// makeRoom must leave at least 256 free words before an instruction is appended. A block of 1000
// is therefore outgrown once more than 744 words are used, and 5000 words end in a block of 8000.
TEST(Emitter, CodeBlockGrowsByDoublingAndKeepsHeadroom) {
    codetest::Session session;
    auto* pool = session.pool();
    auto* st = session.state();
    ASSERT_EQ(icode::makeRoom(pool, st), 0);
    EXPECT_EQ(st->CODECAP, 1000);
    std::vector<std::int32_t> capacities{st->CODECAP};
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(icode::makeRoom(pool, st), 0);
        EXPECT_LT(st->NUMINS, st->CODECAP - 256 + 1);
        ASSERT_EQ(icode::emitOp(pool, st, OP_ADD), 0);
        // Records a capacity just when it changes, so the final list is the growth sequence
        // itself.
        if (st->CODECAP != capacities.back()) capacities.push_back(st->CODECAP);
    }
    EXPECT_EQ(capacities, (Words{1000, 2000, 4000, 8000}));
    const auto code = session.code();
    EXPECT_EQ(code.size(), 5000u);
    EXPECT_TRUE(std::all_of(code.begin(), code.end(), [](std::int32_t w) { return w == OP_ADD; }));
}

// The session gets a small pool that cannot take the 100,000 extra words. emit must then report a
// nonzero status and add none of them, leaving the earlier two-word instruction as the whole code.
TEST(Emitter, AFullPoolLeavesTheCodeAsItWas) {
    codetest::Session session(200'000);
    auto* pool = session.pool();
    auto* st = session.state();
    ASSERT_EQ(icode::emitOp(pool, st, OP_PUSHZ, 1), 0);
    const std::vector<std::int32_t> big(100'000, OP_ADD);
    EXPECT_NE(icode::emit(pool, st, big), 0);
    EXPECT_EQ(session.code(), (Words{OP_PUSHZ, 1}));
}

}  // namespace
