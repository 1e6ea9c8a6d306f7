#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generate/generated_store.h"

namespace {

class LongRows : public StoreGeneration {};

// Rows long enough to be walked in member ranges, in the shapes that may or may not be
// split: conditions, nested loops, functions of the index, and terms after the opening
// loop.
const char* const kLongRows =
    "MODEL:\n"
    "SETS:\n"
    "S /1..17000/: X;\n"
    "T /1..2/;\n"
    "P(S, T): Y;\n"
    "ENDSETS\n"
    "MIN = @SUM(S(I): (I + 1) * X(I) + @SIN(I) * X(I)) + @SUM(P(I, J) | J #NE# 2: J * Y(I, J)) + 4;\n"
    "@SUM(S(I) | I #GT# 7: X(I) / 3 + 1) >= 5;\n"
    "@SUM(S(I): @SUM(T(J): Y(I, J) * @IF(J #EQ# 1, 2, I))) <= 100;\n"
    "@SUM(P(I, J): Y(I, J) - X(I) * 0.5) >= -3;\n"
    "@SUM(S(I) | I #LE# 3: X(I)) >= 1;\n"
    "END\n";

TEST_F(LongRows, TheSameStoreForEveryThreadCount) {
    const GeneratedStore one = generate(kLongRows, 1);
    ASSERT_GE(one.rows, 5);
    ASSERT_GT(one.words.size(), 17000u * 6);
    for (std::int32_t threads : {2, 4, 8}) {
        const GeneratedStore many = generate(kLongRows, threads);
        EXPECT_TRUE(many == one) << threads;
    }
}

// Statements whose first loop is long are analysed in member windows on all threads and
// their rows are walked in ranges: a loop of rows (with a condition, named rows, a long
// sum inside each row), a long sum in one row between other terms, and a loop whose
// condition reads a value fixed in an earlier pass, which must be analysed whole.
const char* const kLongLoops =
    "MODEL:\n"
    "SETS:\n"
    "S /1..600/: Y, Z;\n"
    "T /1..40/;\n"
    "P(S, T): W;\n"
    "ENDSETS\n"
    "MIN = 2 * Z(5) + @SUM(P(I, J): (I + J) * W(I, J)) + @SUM(S(I): Y(I) + W(I, 1)) + Z(3);\n"
    "@FOR(S(I) | I #NE# 7: [CAP] @SUM(T(J): W(I, J)) <= 10 + I);\n"
    "@FOR(S(I): Y(I) - 2 * Z(I) >= I / 4);\n"
    "Z(1) = 3;\n"
    "@FOR(S(I) | Z(1) #GT# 2: Z(I) + Y(I) >= 1);\n"
    "END\n";

TEST_F(LongRows, LongLoopsGiveTheSameModelForEveryThreadCount) {
    const LoadedModel one = generateLoaded(kLongLoops, 1);
    ASSERT_GT(one.rows, 1700);
    ASSERT_GT(one.rowStart.back(), 600 * 40);
    for (std::int32_t threads : {2, 4, 8}) {
        const LoadedModel many = generateLoaded(kLongLoops, threads);
        EXPECT_TRUE(many == one) << threads;
    }
}

// A few rows whose loops are long, though not long enough to be walked in ranges, after
// many short ones: the long rows are spread over the threads one by one.
const char* const kFewLongAfterMany =
    "MODEL:\n"
    "SETS:\n"
    "S /1..3000/: X;\n"
    "L /1..6/;\n"
    "P(S, L): Y;\n"
    "ENDSETS\n"
    "MIN = @SUM(S(I): X(I));\n"
    "@FOR(S(I): X(I) + @SUM(L(K): Y(I, K)) >= 1);\n"
    "@FOR(L(K): @SUM(S(I) | @MOD(I + K, 3) #NE# 0: (I + K) * Y(I, K)) <= 1000 * K);\n"
    "@FOR(S(I) | I #LE# 5: X(I) - Y(I, 1) >= 0);\n"
    "END\n";

TEST_F(LongRows, FewLongRowsAfterManyShortGiveTheSameStore) {
    const GeneratedStore one = generate(kFewLongAfterMany, 1);
    ASSERT_EQ(one.rows, 1 + 3000 + 6 + 5);
    for (std::int32_t threads : {2, 4, 8}) {
        const GeneratedStore many = generate(kFewLongAfterMany, threads);
        EXPECT_TRUE(many == one) << threads;
    }
}

// Lists too long to be joined on one thread: a row whose long sum names each variable
// twice, the second time in another part than the first, and a loop of many equalities,
// most of which are solved for their X once the Y are known.
const char* const kLongJoins =
    "MODEL:\n"
    "SETS:\n"
    "S /1..20000/: X;\n"
    "T /1..3/;\n"
    "P(S, T): Y;\n"
    "ENDSETS\n"
    "MIN = X(3) + @SUM(S(I): X(I) + 2 * X(@MOD(7 * I, 20000) + 1)) + @SUM(P(I, J): J * Y(I, J)) + X(20000);\n"
    "@FOR(S(I): X(I) + Y(I, 1) - Y(I, 2) + Y(I, 3) = 2 + @MOD(I, 5));\n"
    "@FOR(P(I, J) | I #GT# 2: Y(I, J) = J);\n"
    "END\n";

TEST_F(LongRows, ListsJoinedOnAllThreadsAreTheSameAsOnOne) {
    const LoadedModel one = generateLoaded(kLongJoins, 1);
    // Rows 1 and 2 are left, with the objective over their eight columns.
    ASSERT_EQ(one.rows, 2);
    ASSERT_EQ(one.vars, 8);
    ASSERT_EQ(one.rowStart.back() - 1, 2 * 4 + 8);
    for (std::int32_t threads : {4, 8}) {
        const LoadedModel many = generateLoaded(kLongJoins, threads);
        EXPECT_TRUE(many == one) << threads;
    }
}

}  // namespace
