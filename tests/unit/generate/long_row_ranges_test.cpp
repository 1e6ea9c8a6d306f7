#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/accessors.h"
#include "engine/generate/row_scalariser.h"
#include "engine/generate/scalar_code.h"
#include "generate/generated_store.h"

namespace {

class LongRows : public StoreGeneration {
protected:
    // One row's words and constants, walked whole (chunks 0) or in member ranges.
    struct Walked {
        std::int32_t status = -1;
        std::vector<std::int32_t> words, pieces;
        std::vector<double> nums;
    };

    // Generated row number p (1-based, in row order) of the model generated last.
    std::int32_t rowAt(std::int32_t p) { return s.at<std::int32_t>(st.ROWORDER)[st.GENBASE + p - 1]; }

    Walked walk(std::int32_t row, std::int32_t chunks, std::int32_t threads) {
        const std::int32_t trace = st.TRACELEVEL;
        st.TRACELEVEL = 0;
        Walked w;
        rowscal::RowResult out;
        std::int32_t nwords = 0, nnums = 0;
        if (chunks == 0) {
            std::int64_t code = 0, nums = 0;
            w.status = rowscal::loadFrameQuiet(s.pool(), s.state(), row, false, &code, &nwords, &nums, &nnums, out);
            if (w.status == 0) {
                if (const std::int32_t* c = heapElems<std::int32_t>(code)) w.words.assign(c, c + nwords);
                if (const double* c = heapElems<double>(nums)) w.nums.assign(c, c + nnums);
            }
            if (code != 0) FREEALLOC(&code);
            if (nums != 0) FREEALLOC(&nums);
        } else {
            rowscal::SplitRow split(s.pool(), s.state(), row, chunks);
            const std::int32_t ranges = split.ranges();
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
            for (std::int32_t k = 0; k < ranges; ++k) split.walk(k);
            w.status = ranges < 2 ? rowscal::NOT_SPLIT : split.finish(out, nwords, nnums);
            if (w.status == 0) {
                w.words.resize(static_cast<std::size_t>(nwords));
                w.nums.resize(static_cast<std::size_t>(nnums));
                for (std::int32_t k = 0; k < ranges; ++k) {
                    const rowscal::SplitRow::Piece p = split.piece(k);
                    scode::copyShiftingConstants(p.words, p.wordsFrom, p.wordsTo, p.numAt - p.numsFrom,
                                                 w.words.data() + p.wordAt);
                    std::copy(p.nums + p.numsFrom, p.nums + p.numsTo, w.nums.begin() + p.numAt);
                    split.release(k);
                    w.pieces.push_back(p.wordAt + p.wordsTo - p.wordsFrom);
                }
            }
        }
        st.TRACELEVEL = trace;
        return w;
    }
};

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
    const LoadedModel one = loadedAlikeOn(kLongLoops, {2, 4, 8});
    EXPECT_GT(one.rows, 1700);
    EXPECT_GT(one.rowStart.back(), 600 * 40);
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
    const LoadedModel one = loadedAlikeOn(kLongJoins, {4, 8});
    // Rows 1 and 2 are left, with the objective over their eight columns.
    EXPECT_EQ(one.rows, 2);
    EXPECT_EQ(one.vars, 8);
    EXPECT_EQ(one.rowStart.back() - 1, 2 * 4 + 8);
}

// Rows of several long loops at their own level, with a short loop, an empty one and
// constants between them, a condition, nested loops and a sum of constants only. The
// objective's two loops hold 16384 members each: its ranges are cut at the loop between
// them.
const char* const kManyLongSums =
    "MODEL:\n"
    "SETS:\n"
    "S /1..16384/: X;\n"
    "T /1..3/;\n"
    "P(S, T): Y;\n"
    "E(S) | &1 #LT# 0;\n"
    "ENDSETS\n"
    "MIN = @SUM(S(I): (I + 1) * X(I)) + @SUM(S(I): @MOD(I, 7) * Y(I, 1));\n"
    "@SUM(S(I) | I #GT# 5: X(I) / 4) + 2 * @SUM(T(J): Y(1, J)) + @SUM(E(I): X(I)) - 3 +"
    " @SUM(P(I, J) | J #NE# 2: J * Y(I, J)) + @SUM(S(I): @SUM(T(J): I * Y(I, J))) >= 1;\n"
    "@SUM(S(I): X(I)) + X(1) <= @SUM(S(I): @MOD(I, 5)) + @SUM(T(J): Y(2, J));\n"
    "END\n";

TEST_F(LongRows, RowsOfSeveralLongLoopsGiveTheSameModelForEveryThreadCount) {
    const LoadedModel one = loadedAlikeOn(kManyLongSums, {2, 4, 8});
    EXPECT_EQ(one.rows, 2);
    EXPECT_GT(one.rowStart.back(), 16384 * 6);
}

TEST_F(LongRows, RangesOverEveryLongLoopJoinToTheWholeWalk) {
    generate(kManyLongSums, 1);
    ASSERT_EQ(st.LASTGENROW - st.GENBASE, 3);
    // Members shared out: both sums; the condition's, the empty loop's, the derived set's
    // and the outer nested loop's; the two long sums.
    const std::int32_t members[] = {2 * 16384, 16384 + 3 + 3 * 16384 + 16384, 2 * 16384 + 3};
    const std::int32_t numBase = st.SCNUMBASE;
    for (std::int32_t p = 1; p <= 3; ++p) {
        const std::int32_t row = rowAt(p);
        EXPECT_EQ(rowscal::splitMembers(s.pool(), s.state(), row), members[p - 1]) << p;
        // The constants' operands count from the store's base, whatever it is.
        st.SCNUMBASE = p - 1;
        const Walked whole = walk(row, 0, 1);
        ASSERT_EQ(whole.status, 0) << p;
        for (std::int32_t chunks : {2, 3, 8, 16, 61}) {
            const Walked split = walk(row, chunks, 4);
            ASSERT_EQ(split.status, 0) << p << " " << chunks;
            EXPECT_EQ(split.words, whole.words) << p << " " << chunks;
            EXPECT_EQ(split.nums, whole.nums) << p << " " << chunks;
            // No range holds a whole long loop besides its share: where every member
            // writes alike, each holds about its share of the row's words.
            ASSERT_EQ(split.pieces.size(), static_cast<std::size_t>(chunks)) << p;
            if (p == 2) continue;
            std::int32_t longest = split.pieces[0];
            for (std::size_t k = 1; k < split.pieces.size(); ++k)
                longest = std::max(longest, split.pieces[k] - split.pieces[k - 1]);
            EXPECT_LT(longest, 2 * static_cast<std::int64_t>(whole.words.size()) / chunks + 64) << p << " " << chunks;
        }
    }
    st.SCNUMBASE = numBase;
}

// A row whose ranges do not join (a maximum over a loop at the row's level) is walked
// whole, after the ranges of the other long rows and the short rows are walked.
const char* const kRangesThatDoNotJoin =
    "MODEL:\n"
    "SETS:\n"
    "S /1..20000/: X;\n"
    "T /1..5/;\n"
    "ENDSETS\n"
    "MIN = @SUM(S(I): (I + 1) * X(I)) + @SUM(S(I): X(I));\n"
    "@SUM(S(I): X(I)) + @SUM(S(I): 2 * X(I)) >= @MAX(T(J): 2 * J);\n"
    "@FOR(S(I) | I #LE# 300: X(I) <= I);\n"
    "@SUM(S(I): @MOD(I, 3) * X(I)) <= 70000;\n"
    "END\n";

TEST_F(LongRows, ARowWhoseRangesDoNotJoinIsWalkedWhole) {
    generate(kRangesThatDoNotJoin, 1);
    const std::int32_t row = rowAt(2);
    ASSERT_EQ(rowscal::splitMembers(s.pool(), s.state(), row), 2 * 20000 + 5);
    st.TRACELEVEL = 0;
    rowscal::SplitRow split(s.pool(), s.state(), row, 8);
    ASSERT_EQ(split.ranges(), 8);
    for (std::int32_t k = 0; k < split.ranges(); ++k) split.walk(k);
    rowscal::RowResult out;
    std::int32_t nwords = 0, nnums = 0;
    EXPECT_EQ(split.finish(out, nwords, nnums), rowscal::NOT_SPLIT);

    const LoadedModel one = loadedAlikeOn(kRangesThatDoNotJoin, {2, 4, 8});
    ASSERT_EQ(one.rows, 302);
    EXPECT_EQ(one.rhs[0], 10.0);
}

// A row of two long sums that divides by zero at one member of its second sum, after a
// row of one long sum that does so too: the first of them is reported on every thread
// count, and with it alone, the split row.
TEST_F(LongRows, AFailingLoopAfterTheFirstIsReportedAsOnOneThread) {
    const std::string head =
        "MODEL:\nSETS:\nS /1..20000/: X;\nENDSETS\n"
        "MIN = @SUM(S(I): X(I));\n"
        "@SUM(S(I): X(I)) + @SUM(S(I): X(I) / (I - 12345)) >= 1;\n";
    const std::string later = "@SUM(S(I): X(I) / (I - 17)) <= 7;\n";
    for (const std::string& text : {head + later + "END\n", head + "END\n"}) {
        std::string first;
        for (const std::int32_t threads : {1, 2, 4}) {
            testhost::output().clear();
            std::int32_t size = static_cast<std::int32_t>(text.size());
            st.OPTIONCOPIES.NTHRDS = threads;
            st.TRACELEVEL = 0;
            LOADMODEL(s.pool(), s.state(), text.c_str(), &size);
            std::int32_t nsub = 0, compiled = 0, skip = 0, mode = 0;
            EXPECT_NE(GENMODEL(s.pool(), s.state(), &nsub, nullptr, &compiled, &skip, &mode), -1);
            if (threads == 1) {
                first = testhost::output();
                EXPECT_NE(first.find("Arithmetic error in constraint:\n    2\n"), std::string::npos) << first;
            } else {
                EXPECT_EQ(testhost::output(), first) << threads << " threads";
            }
        }
    }
}

}  // namespace
