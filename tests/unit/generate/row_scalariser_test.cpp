/*
 * Feeds small hand-written instruction rows to the scalariser and compares the words and constants
 * it writes, word for word. A test sets up a Session with model(), builds a Code, and passes it to
 * own(), which uses the call that returns arrays of its own, or to stored(), which uses the call
 * that appends to the store in the session's state. Both return a Row of copies, so results stay
 * readable after the arrays are freed or the store grows. In the written words 1062 is followed by
 * the index of a constant and 1063 by a 0-based column, with operators after their operands. The
 * session carries state from row to row, so sets, known values and bases set by a test hold for
 * its later rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "engine/core/accessors.h"
#include "engine/generate/row_scalariser.h"
#include "engine/generate/scalar_code.h"
#include "engine/generate/scalar_store.h"
#include "engine/generate/serial_scalarisation.h"
#include "engine/generate/store_scalariser.h"
#include "eval/eval_session.h"

namespace {

using evaltest::Code;
using evaltest::Session;
using W = std::vector<std::int32_t>;
using D = std::vector<double>;

// The status starts at a value no test expects, so a call that never set it cannot pass for a
// success.
struct Row {
    std::int32_t status = -99, stage = 0, property = 0, rndflag = 0;
    W words;
    D nums;
};

// A model of four columns: variable v is column v (0-based v - 1).
void model(Session& s) {
    // GENSTATE -1 goes with a row stage of -1 in the results; the test of random variables sets it
    // to 0 to get real stages.
    s.variables(4);
    s.s().GENBASE = 0;
    s.s().COLCOUNT = 4;
    s.s().GENSTATE = -1;
    s.s().SCNUMBASE = 0;
    s.s().VARCOLPOS = s.block(BT_INT, 4);
    for (std::int32_t v = 1; v <= 4; ++v) s.at<std::int32_t>(s.s().VARCOLPOS)[v - 1] = v;
    s.setTables();
}

// Frame position p is frame[p - 1] here. The ENDROW is added to a copy of the code, so a test can
// run the same Code with several frames.
Row own(Session& s, Code c, std::vector<std::int32_t> frame = {}) {
    c.op(OP_ENDROW, ROW_EQ);
    std::int32_t start = s.load(c), len = static_cast<std::int32_t>(frame.size());
    Row r;
    std::int64_t code = 0, nums = 0;
    std::int32_t nwords = 0, nnums = 0;
    SCALARIZEROWC(s.pool(), s.state(), &start, frame.data(), &len, &r.stage, &r.property,
                  &r.rndflag, &code, &nwords, &nums, &nnums, &r.status);
    // The arrays belong to the caller: they are copied out first and then freed through their
    // handles, also when the row was refused.
    if (code) r.words.assign(heapElems<std::int32_t>(code), heapElems<std::int32_t>(code) + nwords);
    if (nums) r.nums.assign(heapElems<double>(nums), heapElems<double>(nums) + nnums);
    FREEALLOC(&code);
    FREEALLOC(&nums);
    return r;
}

// Only the part this row added is returned, from the counts taken before the call. The store's
// addresses are looked up after it, since an address taken earlier would not follow a store that
// the call made or moved.
Row stored(Session& s, Code c, std::vector<std::int32_t> frame = {}) {
    c.op(OP_ENDROW, ROW_EQ);
    std::int32_t start = s.load(c), len = static_cast<std::int32_t>(frame.size());
    const std::int32_t w0 = s.s().SCINSCOUNT, n0 = s.s().SCNUMCOUNT;
    Row r;
    SCALARIZEROW(s.pool(), s.state(), &start, frame.data(), &len, &r.stage, &r.property,
                 &r.rndflag, &r.status);
    const auto* w = heapElems<std::int32_t>(s.s().SCINSTR);
    const auto* d = heapElems<double>(s.s().SCNUMBERS);
    if (w) r.words.assign(w + w0, w + s.s().SCINSCOUNT);
    if (d) r.nums.assign(d + n0, d + s.s().SCNUMCOUNT);
    return r;
}

// SETUP q, then per member PUSHX (the member number) and MAX, then POPSET.
Code maxOverSet(std::int32_t q) {
    // Jumps count from the word that holds the offset. GETNEXT's 6 is in word 4 and leads to
    // POPSET at word 10; GOTO's -6 is in word 9 and leads back to GETNEXT at word 3.
    Code c;
    c.op(OP_SETUP, q).op(OP_GETNEXT, 6).op(OP_PUSHX, 1).op(OP_MAX).op(OP_GOTO, -6).op(OP_POPSET);
    return c;
}

// 3 * x1 + x2 - x4 with x2 known to be 5. The known variable becomes constant number 1 (1062, 1)
// instead of a column, while x1 and x4 stay columns 0 and 3. 1001, 1002 and 1003 are add, subtract
// and multiply.
TEST(RowScalariser, LinearRowWithKnownVariableAsConstant) {
    Session s;
    model(s);
    s.known(2, 5.0);
    Code c;
    c.num(3).var(1).op(OP_MUL).var(2).op(OP_ADD).var(4).op(OP_SUB);
    const Row r = own(s, c);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.words, (W{1070, -101, 1062, 0, 1063, 0, 1003, 1062, 1, 1001, 1063, 3, 1002}));
    EXPECT_EQ(r.nums, (D{3.0, 5.0}));
    EXPECT_EQ(r.stage, -1);
    EXPECT_EQ(r.property, 0);
    EXPECT_EQ(r.rndflag, 0);
}

// The base is added to each constant's index: 11 + 0 and 11 + 1. The sum itself is still written
// as 1001, because constants are worked out only inside a STOPGEN section.
TEST(RowScalariser, OperandsOfConstantsFollowTheStoreBase) {
    Session s;
    model(s);
    s.s().SCNUMBASE = 11;
    const Row r = own(s, Code().num(1.5).num(2.5).op(OP_ADD));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.words, (W{1070, -101, 1062, 11, 1062, 12, 1001}));
}

TEST(RowScalariser, FrameValuesAndConditionsAreFolded) {
    Session s;
    model(s);
    // IF frame(1) > 2 THEN x1 ELSE 0
    Code c;
    // A false condition takes the IFGOTO. A variable fills 2 words and a number 3, so the 5 passes
    // x1 and the GOTO to reach the 0, and the GOTO's 4 passes that 0. Only the branch taken is
    // written: frame value 3 gives the column, 1 gives the constant 0.
    c.op(OP_BEGCND).op(OP_PUSHX, 1).num(2).op(OP_CMPGT).op(OP_ENDCND).op(OP_IFGOTO, 5);
    c.var(1).op(OP_GOTO, 4).num(0);
    EXPECT_EQ(own(s, c, {3}).words, (W{1070, -101, 1063, 0}));
    const Row r = own(s, c, {1});
    EXPECT_EQ(r.words, (W{1070, -101, 1062, 0}));
    EXPECT_EQ(r.nums, (D{0.0}));
    EXPECT_EQ(own(s, Code().op(OP_PUSHX, 2), {7, 9}).nums, (D{9.0}));
}

// A condition has to be decided while the row is written, so it needs a value for every variable
// in it. The refusal leaves the variable's number in ERRINT2; once variable 2 is known to be 1,
// the same code passes and 1 > 0 selects x1.
TEST(RowScalariser, ConditionOnAVariableOfUnknownValueIsRefused) {
    Session s;
    model(s);
    Code c;
    c.op(OP_BEGCND).var(2).num(0).op(OP_CMPGT).op(OP_ENDCND).op(OP_IFGOTO, 5);
    c.var(1).op(OP_GOTO, 4).num(0);
    EXPECT_EQ(own(s, c).status, rowscal::NOT_NUMBER);
    EXPECT_EQ(s.s().ERRINT2, 2);
    s.known(2, 1.0);
    EXPECT_EQ(own(s, c).words, (W{1070, -101, 1063, 0}));
}

TEST(RowScalariser, SubscriptAddressesAnAttributeElement) {
    Session s;
    model(s);
    const std::int32_t q = s.addSet(3);
    // One attribute whose elements start at variable 1, so the element of member m is column m -
    // 1. With frame value 1 the subscript 1 + 1 = 2 gives column 1.
    s.at<std::int32_t>(s.s().SETATTRSTART)[q - 1] = 1;
    s.at<std::int32_t>(s.s().SETATTRSTART)[q] = 2;
    s.at<std::int32_t>(s.s().SETVARBASE)[q - 1] = 1;
    Code c;
    c.op(OP_BEGSUBSCR).op(OP_PUSHX, 1).num(1).op(OP_ADD).op(OP_ENDSUBSCR);
    // PUSHS has two operands, so its three words are appended directly.
    c.w.insert(c.w.end(), {OP_PUSHS, 1, q});
    EXPECT_EQ(own(s, c, {1}).words, (W{1070, -101, 1063, 1}));
    EXPECT_EQ(own(s, c, {3}).words, (W{1070, -101, 1062, 0}));  // no member 4: 0
}

// The maximum so far counts as an operand of the next group. The first group takes 128 members,
// the second that result and 127 more, the last the result and the remaining 45, hence 46. The
// words are 2 at the start, 600 for the members and 6 for the three MAX, together 608.
TEST(RowScalariser, MaximumOverASetIsWrittenInGroupsOf128) {
    Session s;
    model(s);
    const Row r = own(s, maxOverSet(s.addSet(300)));
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.words.size(), 608u);
    std::vector<std::size_t> maxAt;
    for (std::size_t i = 2; i < r.words.size(); i += 2) {
        if (r.words[i] == scode::MAX) maxAt.push_back(i);
        else EXPECT_EQ(r.words[i], scode::PUSHNUM);
    }
    EXPECT_EQ(maxAt, (std::vector<std::size_t>{258, 514, 606}));
    EXPECT_EQ(r.words[259], 128);
    EXPECT_EQ(r.words[515], 128);
    EXPECT_EQ(r.words[607], 46);
    EXPECT_EQ(r.nums.size(), 300u);
    EXPECT_EQ(r.nums[299], 300.0);

    // A single member needs no MAX at all, and an empty set has no maximum to write, so that row
    // is refused.
    EXPECT_EQ(own(s, maxOverSet(s.addSet(1))).words, (W{1070, -101, 1062, 0}));
    EXPECT_EQ(own(s, maxOverSet(s.addSet(0))).status, rowscal::NO_MEMBER);
}

// The loop's index values follow the frame: the frame holds position 1, so the tuples (1, 2) and
// (2, 3) are read at positions 2 and 3. After POPSET, position 1 still gives 5. The three results
// are left side by side, as nothing here adds them up.
TEST(RowScalariser, LoopOverADerivedSetTakesEachTuple) {
    Session s;
    model(s);
    const std::int32_t a = s.addSet(2), b = s.addSet(3);
    const std::int32_t q = s.addSet(2, {a, b});
    s.tuples(q, {1, 2, 2, 3});
    Code c;
    c.op(OP_SETUP, q).op(OP_GETNEXT, 8).op(OP_PUSHX, 2).op(OP_PUSHX, 3).op(OP_MUL);
    c.op(OP_GOTO, -8).op(OP_POPSET).op(OP_PUSHX, 1);
    const Row r = own(s, c, {5});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.words, (W{1070, -101, 1062, 0, 1062, 1, 1003, 1062, 2, 1062, 3, 1003, 1062, 4}));
    EXPECT_EQ(r.nums, (D{1, 2, 2, 3, 5}));
}

TEST(RowScalariser, FoldedSectionsGiveConstants) {
    struct Case {
        const char* name;
        Code code;
        std::int32_t status;
        double value;
    };
    // Between STOPGEN and BEGINGEN the code is evaluated, and only its result is written, as one
    // constant.
    auto folded = [](Code body) {
        Code c;
        c.op(OP_STOPGEN).append(body).op(OP_BEGINGEN);
        return c;
    };
    // The value counts only where the status is 0. Overflow is refused (exp(800)) but underflow
    // gives 0 (exp(-800)). OP_FLOOR cuts toward zero, -3.7 to -3, whereas OP_INT goes down, -2.5
    // to -3. OP_IF takes the condition first, so 0, 4, 6 gives 6.
    const Case cases[] = {
        {"2^3", folded(Code().num(2).num(3).op(OP_POW)), 0, 8},
        {"(-2)^3", folded(Code().num(-2).num(3).op(OP_POW)), 0, -8},
        {"(-2)^2.5", folded(Code().num(-2).num(2.5).op(OP_POW)), rowscal::NUMERIC, 0},
        {"0^0", folded(Code().num(0).num(0).op(OP_POW)), rowscal::NUMERIC, 0},
        {"exp(800)", folded(Code().num(800).op(OP_EXP)), rowscal::NUMERIC, 0},
        {"exp(-800)", folded(Code().num(-800).op(OP_EXP)), 0, 0},
        {"floor(-3.7)", folded(Code().num(-3.7).op(OP_FLOOR)), 0, -3},
        {"smax", folded(Code().num(1).num(5).num(3).op(OP_SMAX, 3)), 0, 5},
        {"if", folded(Code().num(0).num(4).num(6).op(OP_IF)), 0, 6},
        {"1/0", folded(Code().num(1).num(0).op(OP_DIV)), rowscal::NUMERIC, 0},
        {"text+1", folded(Code().str("ABC").num(1).op(OP_ADD)), rowscal::NOT_NUMBER, 0},
        {"multiple zeros", Code().op(OP_PUSHZ, 2), rowscal::BAD_CODE, 0},
        {"set name", Code().op(OP_PUSHSETN, 7), rowscal::SET_VALUE, 0},
        {"bad opcode", Code().op(12), rowscal::BAD_CODE, 0},
        {"@index", folded(Code().num(2.2).op(OP_INDEX, 1)), 0, 2},
        {"@index none", folded(Code().num(4).op(OP_INDEX, 1)), 0, 0},
        {"@in", folded(Code().num(3).op(OP_IN, 1)), 0, 1},
        {"@size", Code().op(OP_SIZE, 1), 0, 3},
        {"@int(-2)", folded(Code().num(-2).op(OP_INT)), 0, -2},
        {"@int(-2.5)", folded(Code().num(-2.5).op(OP_INT)), 0, -3},
        {"normal density", folded(Code().num(0).num(1).num(0).op(OP_PNORMPDF)), 0, 0.3989422804014327},
        {"dupe", folded(Code().num(3).op(OP_DUPETOS).op(OP_MUL)), 0, 9},
    };
    for (const Case& c : cases) {
        // A new session for each case makes the set of three members number 1, the number the set
        // cases use. With it @index of 4 finds no member and gives 0.
        Session s;
        model(s);
        s.addSet(3);
        const Row r = own(s, c.code);
        EXPECT_EQ(r.status, c.status) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(r.words, (W{1070, -101, 1062, 0})) << c.name;
            ASSERT_EQ(r.nums.size(), 1u) << c.name;
            EXPECT_NEAR(r.nums[0], c.value, 1e-12) << c.name;
        }
    }
}

// The code is run by hand because own() does not give back where it was loaded. STOPGEN takes one
// word and the number three, so the SQRT that fails is at start + 4.
TEST(RowScalariser, NumericFailureNamesTheInstruction) {
    Session s;
    model(s);
    Code c;
    c.op(OP_STOPGEN).num(-1).op(OP_SQRT).op(OP_BEGINGEN);
    c.op(OP_ENDROW, ROW_EQ);
    const std::int32_t start = s.load(c);
    std::int32_t len = 0, stage = 0, prop = 0, rnd = 0, nwords = 0, nnums = 0, st = 0;
    std::int64_t code = 0, nums = 0;
    SCALARIZEROWC(s.pool(), s.state(), &start, nullptr, &len, &stage, &prop, &rnd, &code, &nwords,
                  &nums, &nnums, &st);
    FREEALLOC(&code);
    FREEALLOC(&nums);
    EXPECT_EQ(st, rowscal::NUMERIC);
    EXPECT_EQ(s.s().ERRINT1, start + 4);
    EXPECT_EQ(s.s().ERRINT3, start + 4);
}

// The compiler opens @MAX with PUSH INF, NEGATE and @MIN with PUSH INF; the loop's counter
// alone decides what is written, so the start value must leave neither a word nor a value.
TEST(RowScalariser, StartValueOfALoopMaximumOrMinimumLeavesNothing) {
    Session s;
    model(s);
    const std::int32_t q = s.addSet(3);
    // start; per member X(1) + I and MAX or MIN; then - 20000
    auto loop = [q](bool max, bool withVariable) {
        Code c;
        c.op(OP_PUSHINF);
        if (max) c.op(OP_NEGATE);
        // With the variable, the body is x1, the member number and ADD, three words longer than
        // the member number alone, so both jumps grow from 6 to 9.
        c.op(OP_SETUP, q).op(OP_GETNEXT, withVariable ? 9 : 6);
        if (withVariable) c.var(1).op(OP_PUSHX, 1).op(OP_ADD);
        else c.op(OP_PUSHX, 1);
        c.op(max ? OP_MAX : OP_MIN).op(OP_GOTO, withVariable ? -9 : -6).op(OP_POPSET);
        return c;
    };
    for (const bool max : {true, false}) {
        Code c = loop(max, true);
        c.num(20000).op(OP_SUB);
        const Row r = own(s, c);
        ASSERT_EQ(r.status, 0);
        // Each of the three members leaves its sum x1 + I, then one MAX or MIN counts 3 operands.
        // A start value that was written would raise that count to 4 and shift the constant
        // indexes, so 20000 would no longer be number 3.
        EXPECT_EQ(r.words, (W{1070, -101, 1063, 0, 1062, 0, 1001, 1063, 0, 1062, 1, 1001, 1063, 0,
                              1062, 2, 1001, max ? 1058 : 1057, 3, 1062, 3, 1002}));
        EXPECT_EQ(r.nums, (D{1, 2, 3, 20000}));

        // Inside a folded section the start value must not win either: over members 1 to 3 the
        // result is 3 or 1, not an infinity.
        Code folded;
        folded.op(OP_STOPGEN).append(loop(max, false)).op(OP_BEGINGEN);
        const Row f = own(s, folded);
        ASSERT_EQ(f.status, 0);
        EXPECT_EQ(f.words, (W{1070, -101, 1062, 0}));
        EXPECT_EQ(f.nums, (D{max ? 3.0 : 1.0}));
    }
    // Without a loop the infinity is dropped as well, and only the variable is written.
    EXPECT_EQ(own(s, Code().op(OP_PUSHINF).op(OP_NEGATE).var(2)).words, (W{1070, -101, 1063, 1}));
}

// Only the end of the row is compared; the ENDROW that own() adds leaves no words after it. POWFN
// writes the same 1005 as POW and then 1070, -201. CONVEXROW has an empty tail, as its effect is
// the row's property, checked after the loop.
TEST(RowScalariser, WrittenCodesOfFunctions) {
    struct Case {
        Code code;
        W tail;
    } cases[] = {
        {Code().var(1).num(2).op(OP_POWFN), {1062, 0, 1005, 1070, -201}},
        {Code().var(1).num(2).op(OP_POW), {1062, 0, 1005}},
        {Code().num(0).num(1).var(1).op(OP_PLOGNPDF), {1062, 0, 1062, 1, 1063, 0, 1152}},
        {Code().num(0).num(1).var(1).op(OP_PLOGNCDF), {1062, 0, 1062, 1, 1063, 0, 1121}},
        {Code().num(0).num(1).var(1).op(OP_PNORMPDF), {1062, 0, 1062, 1, 1063, 0, 1154}},
        {Code().var(1).var(2).op(OP_SMIN, 2), {1063, 1, 1057, 2}},
        {Code().var(1).op(OP_NOPPAREN, 44), {1070, -200}},
        {Code().var(1).op(OP_CONVEXROW), {}},
    };
    for (const Case& c : cases) {
        Session s;
        model(s);
        const Row r = own(s, c.code);
        ASSERT_EQ(r.status, 0);
        ASSERT_GE(r.words.size(), 2u + c.tail.size());
        EXPECT_EQ(W(r.words.end() - static_cast<std::ptrdiff_t>(c.tail.size()), r.words.end()), c.tail);
    }
    Session s;
    model(s);
    EXPECT_EQ(own(s, Code().var(1).op(OP_CONVEXROW)).property, 1);
    EXPECT_EQ(own(s, Code().var(1).op(OP_CONCAVEROW)).property, 2);
}

// The limits are tested on both sides: 60 frame values pass and 61 are refused with nothing
// written. The SETUPs have no POPSET, so the loops stay open inside one another, and the
// twenty-first is one too many.
TEST(RowScalariser, LimitsOfFrameAndLoops) {
    Session s;
    model(s);
    EXPECT_EQ(own(s, Code().op(OP_PUSHX, 60), std::vector<std::int32_t>(60, 2)).status, 0);
    const Row longer = own(s, Code().op(OP_PUSHX, 1), std::vector<std::int32_t>(61, 2));
    EXPECT_EQ(longer.status, rowscal::FRAME_LONG);
    EXPECT_TRUE(longer.words.empty());

    const std::int32_t q = s.addSet(2);
    Code twenty, twentyOne;
    for (int i = 0; i < 20; ++i) twenty.op(OP_SETUP, q);
    twentyOne = twenty;
    twentyOne.op(OP_SETUP, q);
    EXPECT_EQ(own(s, Code(twenty).num(1)).status, 0);
    EXPECT_EQ(own(s, Code(twentyOne).num(1)).status, rowscal::LOOPS_FULL);
}

// With four columns and one random variable, the last column is the random one, so variable 2 is
// written as 1092 with index 0 rather than as a column. Variable 4 moves to column 2 and is
// written as 1063, 1. The row's stage is 3, the larger of 1 and 3; the huge entry of variable 4
// does not count, or it would be the maximum.
TEST(RowScalariser, RandomVariablesAndStages) {
    Session s;
    model(s);
    s.s().GENSTATE = 0;
    s.s().RNDVARCOUNT = 1;
    s.s().VARSTAGE = s.block(BT_INT, 4);
    auto* stage = s.at<std::int32_t>(s.s().VARSTAGE);
    stage[0] = 1;
    stage[1] = ~3;  // a random variable's stage as its ones complement
    stage[3] = 2147483640;
    s.at<std::int32_t>(s.s().VARCOLPOS)[1] = 4;  // variable 2 in the last column
    s.at<std::int32_t>(s.s().VARCOLPOS)[3] = 2;
    const Row r = own(s, Code().var(1).var(2).op(OP_MUL).var(4).op(OP_ADD));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.words, (W{1070, -101, 1063, 0, 1092, 0, 1003, 1063, 1, 1001}));
    EXPECT_EQ(r.rndflag, 1);
    EXPECT_EQ(r.stage, 3);
}

// Row 1 owns list entries 1 to 4, and being named it uses the second half, 7 and 9, as its frame.
// PUSHX 2 therefore gives 9; reading from the start of the list would give 2. Row 2 starts and
// ends at 5, so it has no values.
TEST(RowScalariser, NamedRowsUseTheSecondHalfOfTheirIndexList) {
    Session s;
    model(s);
    s.rows(2);
    auto* start = s.at<std::int32_t>(s.s().ROWINDEXSTART);
    start[0] = 1;
    start[1] = 5;
    start[2] = 5;
    const std::int32_t list[] = {1, 2, 7, 9};
    std::copy(std::begin(list), std::end(list), s.at<std::int32_t>(s.s().ROWINDEXLIST));
    s.at<std::int32_t>(s.s().ROWNAMEDROW)[0] = 1;
    s.rowCode(1, Code().op(OP_PUSHX, 2));
    s.rowCode(2, Code().op(OP_PUSHX, 1));

    std::int32_t row = 1, stage = 0, prop = 0, rnd = 0, nwords = 0, nnums = 0, st = -1;
    std::int64_t code = 0, nums = 0;
    LOADFRAME(s.pool(), s.state(), &row, &stage, &prop, &rnd, &code, &nwords, &nums, &nnums, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(heapElems<double>(nums)[0], 9.0);
    FREEALLOC(&code);
    FREEALLOC(&nums);

    // The same row now goes to the store, followed by row 2, so the store holds one constant of
    // each, in order.
    SCALARIZEONEROW(s.pool(), s.state(), &row, &stage, &prop, &rnd, &st);
    ASSERT_EQ(st, 0);
    row = 2;  // no index values: PUSHX reads nothing
    SCALARIZEONEROW(s.pool(), s.state(), &row, &stage, &prop, &rnd, &st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(s.s().SCNUMCOUNT, 2);
    EXPECT_EQ(heapElems<double>(s.s().SCNUMBERS)[0], 9.0);
    EXPECT_EQ(heapElems<double>(s.s().SCNUMBERS)[1], 0.0);
    RLSSCALARINS(s.pool(), s.state());
}

// The second row's constant has index 1, not 0, because the indexes run through the whole store.
// Two rows of seven words make 14.
TEST(StoreScalariser, RowsFollowEachOtherInTheStore) {
    Session s;
    model(s);
    const Row a = stored(s, Code().num(2).var(1).op(OP_MUL));
    const Row b = stored(s, Code().num(3).var(2).op(OP_MUL));
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(a.words, (W{1070, -101, 1062, 0, 1063, 0, 1003}));
    EXPECT_EQ(b.words, (W{1070, -101, 1062, 1, 1063, 1, 1003}));
    EXPECT_EQ(s.s().SCINSCOUNT, 14);
    EXPECT_EQ(s.s().SCNUMCOUNT, 2);
    RLSSCALARINS(s.pool(), s.state());
}

TEST(StoreScalariser, DiffersFromTheOwnArraysWhereItShould) {
    Session s;
    model(s);
    Code date;
    date.op(OP_STOPGEN).num(2020).num(1).num(2).num(0).num(0).num(0).op(OP_YMD2STM).op(OP_BEGINGEN);
    // A date function is a constant of the row on either path.
    EXPECT_EQ(own(s, date).status, 0);
    EXPECT_EQ(stored(s, date).status, 0);
    EXPECT_EQ(stored(s, date).nums, own(s, date).nums);

    // The stored path also cuts toward zero. 3e9 is above 2147483647, the largest 32-bit integer,
    // and is refused as a numeric failure.
    auto floorOf = [](double x) {
        Code c;
        c.op(OP_STOPGEN).num(x).op(OP_FLOOR).op(OP_BEGINGEN);
        return c;
    };
    EXPECT_EQ(stored(s, floorOf(3.7)).nums, (D{3.0}));
    EXPECT_EQ(stored(s, floorOf(-3.7)).nums, (D{-3.0}));
    EXPECT_EQ(stored(s, floorOf(3e9)).status, rowscal::NUMERIC);
    Code round;
    round.op(OP_STOPGEN).str("AB").num(1).op(OP_ROUND).op(OP_BEGINGEN);
    EXPECT_EQ(stored(s, round).status, rowscal::NOT_NUMBER);
    RLSSCALARINS(s.pool(), s.state());
}

}  // namespace
