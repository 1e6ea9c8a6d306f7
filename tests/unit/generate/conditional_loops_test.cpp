#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/model_text.h"
#include "generate/generated_store.h"

namespace {

class ConditionalLoops : public StoreGeneration {};

std::string list(const char* name, std::int32_t n, std::int32_t (*f)(std::int32_t)) {
    std::string s = std::string(name) + " =";
    for (std::int32_t i = 1; i <= n; ++i) s += (i % 20 == 1 ? "\n " : " ") + std::to_string(f(i));
    return s + ";\n";
}

// Coefficients and right-hand sides that are expressions of the indices and of
// attributes; every row loop and the objective are long enough to be split.
std::string expressions(std::int32_t n) {
    const std::string m = std::to_string(n);
    return "MODEL:\nSETS:\nS /1.." + m + "/: SUP, A;\nD /1.." + m + "/: DEM, B;\nR(S, D): X;\nENDSETS\nDATA:\n" +
           list("SUP", n, [](std::int32_t i) { return 100 + (i * 37) % 50; }) +
           list("A", n, [](std::int32_t i) { return 1 + (i * 11) % 9; }) +
           list("DEM", n, [](std::int32_t i) { return 50 + (i * 53) % 40; }) +
           list("B", n, [](std::int32_t i) { return 1 + (i * 5) % 7; }) +
           "ENDDATA\n"
           "MIN = @SUM(R(I, J): (1 + @MOD(7 * I + 13 * J, 100)) * X(I, J));\n"
           "@FOR(D(J): @SUM(S(I): (A(I) + 2 * B(J)) / 10 * X(I, J)) >= DEM(J) * @IF(@MOD(J, 2) #EQ# 0, 1.5, 1));\n"
           "@FOR(S(I): @SUM(D(J): X(I, J)) <= SUP(I) + 10 * @MOD(I, 7));\n"
           "END\n";
}

// Three indices, conditions in the row loops and in the sums, a second sum after the
// objective's long one, and a short loop of long rows.
std::string planning(std::int32_t n) {
    return "MODEL:\nSETS:\nP /1.." + std::to_string(n) +
           "/: HRS;\nL /1..8/: CAP;\nT /1..12/;\nPL(P, L) | @MOD(&1 + &2, 3) #NE# 0;\nPLT(PL, T): MAKE;\n"
           "PT(P, T): INV;\nLT(L, T);\nENDSETS\nDATA:\n" +
           list("HRS", n, [](std::int32_t i) { return 1 + i % 4; }) +
           list("CAP", 8, [](std::int32_t i) { return 1000 * (i + 4); }) +
           "ENDDATA\n"
           "MIN = @SUM(PLT(I, K, U): (2 + @MOD(3 * I + K, 7)) * MAKE(I, K, U)) + @SUM(PT(I, U): INV(I, U));\n"
           "@FOR(PT(I, U) | U #EQ# 1: @SUM(L(K) | @MOD(I + K, 3) #NE# 0: MAKE(I, K, U)) - INV(I, U) = 10 + @MOD(I, 5));\n"
           "@FOR(PT(I, U) | U #GT# 1: INV(I, U - 1) + @SUM(L(K) | @MOD(I + K, 3) #NE# 0: MAKE(I, K, U)) - INV(I, U) = U);\n"
           "@FOR(LT(K, U): @SUM(P(I) | @MOD(I + K, 3) #NE# 0: HRS(I) * MAKE(I, K, U)) <= CAP(K));\n"
           "END\n";
}

// A sparse derived set looped with a bound index, on either position.
std::string sparse(std::int32_t n) {
    const std::string m = std::to_string(n);
    return "MODEL:\nSETS:\nRW /1.." + m + "/;\nCL /1.." + m +
           "/;\nNZ(RW, CL) | @MOD(7 * &1 + 3 * &2, 10) #EQ# 0: X;\nENDSETS\n"
           "MIN = @SUM(NZ(I, J): (1 + @MOD(I + 2 * J, 9)) * X(I, J));\n"
           "@FOR(RW(I): @SUM(NZ(I, J): X(I, J)) >= 1 + @MOD(I, 4));\n"
           "@FOR(CL(J): @SUM(NZ(I, J): (1 + @MOD(I, 3)) * X(I, J)) <= 50);\n"
           "END\n";
}

std::int32_t planPairs(std::int32_t n) {
    std::int32_t pairs = 0;
    for (std::int32_t p = 1; p <= n; ++p)
        for (std::int32_t l = 1; l <= 8; ++l) pairs += (p + l) % 3 != 0 ? 1 : 0;
    return pairs;
}

std::int32_t sparsePairs(std::int32_t n) {
    std::int32_t pairs = 0;
    for (std::int32_t i = 1; i <= n; ++i)
        for (std::int32_t j = 1; j <= n; ++j) pairs += (7 * i + 3 * j) % 10 == 0 ? 1 : 0;
    return pairs;
}

struct Shape {
    const char* name;
    std::string text;
    std::int32_t vars, rows, entries;  // counted by hand, objective row included
};

TEST_F(ConditionalLoops, RowsWithConditionsAndSeveralIndicesAreTheSameOnEveryThreadCount) {
    const std::int32_t e = 260, p = 700, z = 420;
    const std::int32_t pl = planPairs(p), nz = sparsePairs(z);
    const Shape shapes[] = {
        {"expressions", expressions(e), e * e, 2 * e + 1, 3 * e * e},
        // The objective, the product rows (two sums each) and the capacity rows.
        {"planning", planning(p), 12 * pl + 12 * p, 12 * p + 96 + 1,
         (12 * pl + 12 * p) + (12 * pl + 12 * p + 11 * p) + 12 * pl},
        {"sparse", sparse(z), nz, 2 * z + 1, 3 * nz},
    };
    for (const Shape& shape : shapes) {
        const LoadedModel one = generateLoaded(shape.text, 1);
        EXPECT_EQ(one.vars, shape.vars) << shape.name;
        EXPECT_EQ(one.rows + 1, shape.rows) << shape.name;
        EXPECT_EQ(one.rowStart.back() - 1, shape.entries) << shape.name;
        const LoadedModel four = generateLoaded(shape.text, 4);
        EXPECT_TRUE(four == one) << shape.name;
        // What the generation set up for itself goes with it, and nothing else.
        std::int32_t quiet = 0;
        EXPECT_EQ(CHKMODELTEXT(s.pool(), s.state(), &quiet), 0) << shape.name;
        EXPECT_EQ(st.SETDIRECT, 0) << shape.name;
    }
}

// The objective's terms stand on the members of the set it loops over: each column's
// cost is the one of its own pair.
TEST_F(ConditionalLoops, TermsOverAHashedSetReachTheirOwnColumns) {
    const std::int32_t z = 60;
    std::vector<double> costs;
    for (std::int32_t i = 1; i <= z; ++i)
        for (std::int32_t j = 1; j <= z; ++j)
            if ((7 * i + 3 * j) % 10 == 0) costs.push_back(1 + (i + 2 * j) % 9);
    for (std::int32_t threads : {1, 4}) {
        const LoadedModel m = generateLoaded(sparse(z), threads);
        EXPECT_EQ(m.costs, costs) << threads;
    }
}

// Each row over the sparse set with one position bound holds the members that agree with
// it, on either position: the columns and coefficients of a hand count.
TEST_F(ConditionalLoops, BoundRowsHoldTheirAgreeingMembers) {
    const std::int32_t z = 60;
    std::vector<std::pair<std::int32_t, std::int32_t>> members;
    for (std::int32_t i = 1; i <= z; ++i)
        for (std::int32_t j = 1; j <= z; ++j)
            if ((7 * i + 3 * j) % 10 == 0) members.emplace_back(i, j);
    using Row = std::vector<std::pair<std::int32_t, double>>;
    std::vector<Row> want(2 * z);
    for (std::size_t m = 0; m < members.size(); ++m) {
        const auto [i, j] = members[m];
        want[static_cast<std::size_t>(i - 1)].emplace_back(static_cast<std::int32_t>(m), 1.0);
        want[static_cast<std::size_t>(z + j - 1)].emplace_back(static_cast<std::int32_t>(m), 1.0 + i % 3);
    }
    for (std::int32_t threads : {1, 4}) {
        const LoadedModel m = generateLoaded(sparse(z), threads);
        ASSERT_EQ(m.rows, 2 * z) << threads;
        for (std::int32_t r = 0; r < 2 * z; ++r) {
            Row got;
            const auto at = static_cast<std::size_t>(r);
            for (std::int32_t k = m.rowStart[at]; k < m.rowStart[at + 1]; ++k)
                got.emplace_back(m.cols[2 * static_cast<std::size_t>(k - 1)] - 1,
                                 m.coefs[static_cast<std::size_t>(k - 1)]);
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, want[static_cast<std::size_t>(r)]) << threads << " threads, row " << r;
        }
    }
}

// Sums whose conditions read only index values and constants: the rows hold what the
// one-row-at-a-time load, which judges every member in the row, gives them.
TEST_F(ConditionalLoops, ConditionsOfIndexValuesGiveTheRowByRowRows) {
    const std::string text =
        "MODEL:\nSETS:\nA /1..40/;\nB /1..9/;\nC /1..5/;\nAB(A, B): X;\nBC(B, C) | &1 #NE# &2: Y;\nENDSETS\n"
        "MIN = @SUM(AB(I, J): X(I, J)) + @SUM(BC(J, K): Y(J, K));\n"
        "@FOR(A(I): @SUM(B(J) | @MOD(I - 3 * J, 4) #EQ# 1 #OR# #NOT# (J #LE# 2): X(I, J)) >= 1);\n"
        "@FOR(B(J): @SUM(A(I) | -I + 2 * J #GT# 0 #AND# @MOD(I + J, 3) #NE# 0: X(I, J))\n"
        "  + @SUM(BC(J, K) | K #GE# J - 3: Y(J, K)) <= 10);\n"
        "@FOR(BC(J, K): @SUM(A(I) | @MOD(I * K, J + 1) #EQ# 0 #AND# I #LT# 0: X(I, J)) + Y(J, K) >= 2);\n"
        // Each row a single term, which the analysis solves: three columns fewer.
        "@FOR(A(I) | I #LE# 3: @SUM(B(J) | J #EQ# I + 1: 2 * X(I, J)) = 5);\n"
        "END\n";
    st.OPTIONCOPIES.LINEAR = 1;
    const LoadedModel rowByRow = generateLoaded(text, 1);
    st.OPTIONCOPIES.LINEAR = 0;
    EXPECT_GT(rowByRow.rows, 40);
    EXPECT_EQ(rowByRow.vars, 40 * 9 + (9 * 5 - 5) - 3);
    for (std::int32_t threads : {1, 4}) {
        const LoadedModel m = generateLoaded(text, threads);
        EXPECT_EQ(m.rowStart, rowByRow.rowStart) << threads;
        EXPECT_EQ(m.cols, rowByRow.cols) << threads;
        EXPECT_EQ(m.coefs, rowByRow.coefs) << threads;
        EXPECT_EQ(m.rhs, rowByRow.rhs) << threads;
    }
}

}  // namespace
