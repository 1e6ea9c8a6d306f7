/*
 * Checks the compiler and runner that turn a stretch of instruction words into a small program of
 * plain arithmetic. The tests build words with N, X, A and code(), compile them against the
 * Fixture model and run the result on a frame of index values. Compiling and running can each
 * refuse: compile returns false where no stretch begins, and run returns false when the values at
 * hand give no answer. Later tests cover where a stretch ends, when the cache compiles, and which
 * single operations foldValue accepts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "engine/compiler/instruction_code.h"
#include "engine/eval/coefficient_program.h"
#include "engine/generate/scalar_code.h"

namespace {

// Code written by hand: an inline number is one word, its value in hundredths, so that
// 50 stands for 0.5; 9999 stands for 1e308.
constexpr std::int32_t BIG = 9999;

// One attribute of a primitive set of three members: elements 1 and 2 known (10, 20),
// element 3 a decision variable.
class Fixture : public coefprog::Model {
public:
    // Describes set 7 as one dimension of three members, with stride 1 and its variables starting
    // at slot 1, so member k lies in slot k.
    Fixture() {
        shape_.set = 7;
        shape_.dim = 1;
        shape_.counts[0] = 3;
        shape_.strides[0] = 1;
        shape_.varBase = 1;
        shape_.attrs = 1;
    }
    const DenseShape* shape(std::int32_t q) override { return q == 7 ? &shape_ : nullptr; }
    // Slots count from 1, and the range is tested before the array is read. Slots 1 and 2 have
    // status 4 and are known; slot 3 has status 0 and is not.
    bool known(std::int32_t slot) const override { return slot >= 1 && slot <= 3 && status_[slot - 1] >= 4; }
    bool number(const std::int32_t* words, double& x) const override {
        x = words[0] == BIG ? 1e308 : words[0] / 100.0;
        return true;
    }
    coefprog::Values values() const { return {status_, value_, 3}; }

private:
    DenseShape shape_;
    std::int32_t status_[3] = {4, 4, 0};
    double value_[3] = {10, 20, 0};
};

std::vector<std::int32_t> N(std::int32_t hundredths) { return {OP_PUSHN, hundredths}; }
std::vector<std::int32_t> X(std::int32_t k) { return {OP_PUSHX, k}; }
// Seven words in all: the index push between its subscript brackets (four words), then PUSHS with
// its two operands, the last being the fixture's set 7. The end positions expected below count on
// this length.
std::vector<std::int32_t> A(std::int32_t k) { return {OP_BEGSUBSCR, OP_PUSHX, k, OP_ENDSUBSCR, OP_PUSHS, 1, 7}; }

// The closing ENDROW is part of the returned vector, so its size is also the one-based position of
// that word.
std::vector<std::int32_t> code(std::initializer_list<std::vector<std::int32_t>> parts) {
    std::vector<std::int32_t> c;
    for (const auto& p : parts) c.insert(c.end(), p.begin(), p.end());
    c.push_back(OP_ENDROW);
    return c;
}

struct Case {
    const char* name;
    std::vector<std::int32_t> words;
    std::vector<std::int32_t> frame;   // index values 1..n
    std::optional<double> value;       // none: the program declines at this frame
};

// Operands are pushed left to right, so N(200), X(1), OP_SUB at I = 5 is 2 - 5 = -3. The constant
// divisor matters: 6 / 4 is computed, but 6 / 0.5 is declined although 12 would be a plain result.
// In the logical case I = 2 and J = 3 give -|2 - 3| = -1, which is #GE# -1, and #NOT# 0 is 1, so
// the #AND# gives 1.
const Case CASES[] = {
    {"2 * I + 3", code({N(200), X(1), {OP_MUL}, N(300), {OP_ADD}}), {5}, 13.0},
    {"@MOD(I, J)", code({X(1), X(2), {OP_MOD}}), {7, 3}, 1.0},
    {"@MOD(I, 0) declines", code({X(1), X(2), {OP_MOD}}), {7, 0}, std::nullopt},
    {"I / 4", code({X(1), N(400), {OP_DIV}}), {6}, 1.5},
    {"I - 2.5", code({X(1), N(250), {OP_SUB}}), {6}, 3.5},
    {"2 - I", code({N(200), X(1), {OP_SUB}}), {5}, -3.0},
    {"@MOD(I, 3)", code({X(1), N(300), {OP_MOD}}), {7}, 1.0},
    {"@MOD(I, 0) of a constant declines", code({X(1), N(0), {OP_MOD}}), {7}, std::nullopt},
    {"I / 0.5 is the library's", code({X(1), N(50), {OP_DIV}}), {6}, std::nullopt},
    {"I / 0 declines", code({X(1), X(2), {OP_DIV}}), {6, 0}, std::nullopt},
    {"@IF(I #EQ# 1, 10, 20) at 1", code({X(1), N(100), {OP_CMPEQ}, N(1000), N(2000), {OP_IF}}), {1}, 10.0},
    {"@IF(I #EQ# 1, 10, 20) at 2", code({X(1), N(100), {OP_CMPEQ}, N(1000), N(2000), {OP_IF}}), {2}, 20.0},
    {"A(I) * 2", code({A(1), N(200), {OP_MUL}}), {2}, 40.0},
    {"A(I) of unknown value declines", code({A(1), N(200), {OP_MUL}}), {3}, std::nullopt},
    {"A(I) outside the set declines", code({A(1), N(200), {OP_MUL}}), {4}, std::nullopt},
    {"(A(I) + A(J)) / 10", code({A(1), A(2), {OP_ADD}, N(1000), {OP_DIV}}), {1, 2}, 3.0},
    {"-@ABS(I - J) #GE# -1 #AND# #NOT# 0",
     code({X(1), X(2), {OP_SUB}, {OP_ABS}, {OP_NEGATE}, N(-100), {OP_CMPGE}, N(0), {OP_NOT}, {OP_AND}}),
     {2, 3}, 1.0},
    {"an overflow declines", code({N(BIG), N(BIG), {OP_MUL}}), {}, std::nullopt},
};

TEST(CoefficientProgram, ValuesOrDeclines) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Fixture model;
        std::vector<std::int32_t> frame{0};
        frame.insert(frame.end(), c.frame.begin(), c.frame.end());
        // Compiled where every element is known, run at the case's frame.
        std::vector<std::int32_t> at{0, 1, 2};
        coefprog::Program prog;
        // Compiling has to succeed for the declining cases too, because it is the run at the
        // case's own frame that turns them down.
        ASSERT_TRUE(prog.compile(c.words.data(), static_cast<std::int32_t>(c.words.size()), 1, 1, at.data(), 2, model));
        EXPECT_EQ(prog.end(), static_cast<std::int32_t>(c.words.size()));  // stops at ENDROW
        EXPECT_EQ(prog.results(), 1);
        double out[coefprog::Program::MAXDEPTH] = {};
        const bool ran = prog.run(frame.data(), static_cast<std::int32_t>(c.frame.size()), model.values(), out);
        // Must be an ASSERT: the value is read from the optional below, and that is only allowed
        // when it holds one.
        ASSERT_EQ(ran, c.value.has_value());
        if (ran) {
            EXPECT_DOUBLE_EQ(out[0], *c.value);
        }
    }
}

TEST(CoefficientProgram, CountsItsStepsAsCompiled) {
    Fixture model;
    std::vector<std::int32_t> frame{0, 5};
    const auto words = code({N(200), X(1), {OP_MUL}, N(300), {OP_ADD}});
    coefprog::Program prog;
    ASSERT_TRUE(prog.compile(words.data(), static_cast<std::int32_t>(words.size()), 1, 1, frame.data(), 1, model));
    // Steps are operations, not words: three pushes, a multiplication and an addition make 5,
    // although the code is nine words long with its ENDROW.
    EXPECT_EQ(prog.steps(), 5);
    EXPECT_TRUE(prog.endsInOperation());
}

// The last argument of run changes only exact negative quotients. For -6 and 3 the quotient is -2
// and the remainder 0; with the flag it goes down to -3, giving -6 + 9 = 3. For -7 and 3 the
// quotient rounds down to -3 either way, so the remainder stays 2.
TEST(CoefficientProgram, FoldedSectionsRoundAnExactNegativeQuotientDown) {
    Fixture model;
    std::vector<std::int32_t> frame{0};
    const auto words = code({N(-600), N(300), {OP_MOD}, N(-700), N(300), {OP_MOD}, {OP_ADD}});
    coefprog::Program prog;
    ASSERT_TRUE(prog.compile(words.data(), static_cast<std::int32_t>(words.size()), 1, 1, frame.data(), 0, model));
    double out[coefprog::Program::MAXDEPTH] = {};
    ASSERT_TRUE(prog.run(frame.data(), 0, model.values(), out));
    EXPECT_DOUBLE_EQ(out[0], 0.0 + 2.0);
    // The same compiled program is run again, so the rounding rule belongs to the run and not to
    // the compilation.
    ASSERT_TRUE(prog.run(frame.data(), 0, model.values(), out, true));
    EXPECT_DOUBLE_EQ(out[0], 3.0 + 2.0);
}

TEST(CoefficientProgram, StretchEndsBeforeWhatItCannotFold) {
    Fixture model;
    std::vector<std::int32_t> frame{0, 3, 1};
    coefprog::Program prog;
    // A decision variable: 2 * A(J) + A(I) at I = 3 stops before A(I); what comes before
    // stays one stretch.
    const auto mixed = code({N(200), A(2), {OP_MUL}, A(1), {OP_ADD}});
    ASSERT_TRUE(prog.compile(mixed.data(), static_cast<std::int32_t>(mixed.size()), 1, 1, frame.data(), 2, model));
    // The end is the position of the first word left out: starting at 1, two words for the number,
    // seven for A(J) and one for OP_MUL lead to 11. The value is 2 * A(1) = 20.
    EXPECT_EQ(prog.end(), 1 + 2 + 7 + 1);
    double out[coefprog::Program::MAXDEPTH] = {};
    ASSERT_TRUE(prog.run(frame.data(), 2, model.values(), out));
    EXPECT_DOUBLE_EQ(out[0], 20.0);
    // Pushes beyond the values the walk keeps unwritten end the stretch after its last
    // operation: 1 + 2, then 3 4 5 6.
    const auto deep = code({N(100), N(200), {OP_ADD}, N(300), N(400), N(500), N(600), {OP_ADD}});
    ASSERT_TRUE(prog.compile(deep.data(), static_cast<std::int32_t>(deep.size()), 1, 1, frame.data(), 2, model));
    // 1 + 2 takes five words, so the stretch ends at word 6, where the push of 3 begins.
    EXPECT_EQ(prog.end(), 6);
    EXPECT_LE(prog.depth(), coefprog::Program::MAXDEPTH);
    // Nothing to fold: a lone push, or an operation on a value from before the stretch.
    for (const auto& none : {code({X(1)}), code({X(1), {OP_ADD}}), code({A(1)})}) {
        EXPECT_FALSE(prog.compile(none.data(), static_cast<std::int32_t>(none.size()), 1, 1, frame.data(), 2, model));
    }
}

// The flag tells the caller whether to compile now. The first lookup of a word returns null and
// clears it, the second returns null and sets it, and after a compilation the lookup returns the
// stored program.
TEST(CoefficientProgram, CacheCompilesAtTheSecondVisit) {
    Fixture model;
    std::vector<std::int32_t> frame{0, 2};
    const auto words = code({X(1), N(200), {OP_MUL}});
    coefprog::Cache cache;
    bool compile = true;
    EXPECT_EQ(cache.lookup(1, compile), nullptr);
    EXPECT_FALSE(compile);
    EXPECT_EQ(cache.lookup(1, compile), nullptr);
    ASSERT_TRUE(compile);
    const coefprog::Program* prog = cache.compile(words.data(), static_cast<std::int32_t>(words.size()), 1, frame.data(), 1, model);
    ASSERT_NE(prog, nullptr);
    EXPECT_EQ(cache.lookup(1, compile), prog);
    // A word where no stretch begins is not compiled again.
    const auto lone = code({X(1)});
    coefprog::Cache other;
    other.lookup(1, compile);
    other.lookup(1, compile);
    ASSERT_TRUE(compile);
    EXPECT_EQ(other.compile(lone.data(), static_cast<std::int32_t>(lone.size()), 1, frame.data(), 1, model), nullptr);
    // The failure is remembered: the lookup still gives null but no longer asks for a compilation,
    // so such a word is not tried again on later visits.
    EXPECT_EQ(other.lookup(1, compile), nullptr);
    EXPECT_FALSE(compile);
}

}  // namespace

// Folding follows the library's rules: what the library computes is folded, an
// operation it would report stays in the row.
TEST(FoldValue, ElementaryOperationsByTheLibrarysRules) {
    struct Case {
        std::int32_t code;
        std::vector<double> args;
        bool folds;
        double value;
    };
    // Results that are not finite are refused: e^800 and 1e308 / 0.5 overflow, while e^-800
    // underflows to 0 and is folded. A negative base needs a whole exponent, so (-2)^3 gives -8
    // but (-8)^(1/3) is refused, and so is 0^0. Here 4 / 0.5 does fold, unlike the division by 0.5
    // in the program cases above.
    const Case cases[] = {
        {scode::POWER, {-2, 2}, true, 4},        {scode::POWER, {-2, 3}, true, -8},
        {scode::POWER, {-8, 1.0 / 3}, false, 0}, {scode::POWER, {0, 0}, false, 0},
        {scode::POWER, {10, 400}, false, 0},     {scode::SQRT, {16}, true, 4},
        {scode::SQRT, {-1}, false, 0},           {scode::LN, {0}, false, 0},
        {scode::LOG10, {1000}, true, 3},         {scode::EXP, {-800}, true, 0},
        {scode::EXP, {800}, false, 0},           {scode::DIVIDE, {4, 0.5}, true, 8},
        {scode::DIVIDE, {1e308, 0.5}, false, 0}, {scode::DIVIDE, {1, 0}, false, 0},
        {scode::ACOS, {2}, false, 0},            {scode::MOD, {7, 3}, true, 1},
    };
    for (const Case& c : cases) {
        double r = -1;
        const bool folds = coefprog::foldValue(c.code, c.args, r);
        EXPECT_EQ(folds, c.folds) << "code " << c.code << " of " << c.args[0];
        // The value is compared only when folding was both expected and done; a mismatch has
        // already been reported by the check above.
        if (folds && c.folds) {
            EXPECT_DOUBLE_EQ(r, c.value) << "code " << c.code;
        }
    }
}
