#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "generate/generated_store.h"

namespace {

class ManyStatements : public StoreGeneration {};

constexpr std::int32_t MEMBERS = 7;

// n short constraint statements, each a loop over a small set: statement k holds
// (1 + k mod 5) X(I, k) + 2 X(I, k mod n + 1) - X(I mod 7 + 1, k) <= k + I.
std::string families(std::int32_t n) {
    std::string s = "MODEL:\nSETS:\nS /1.." + std::to_string(MEMBERS) + "/;\nT /1.." + std::to_string(n) +
                    "/;\nST(S, T): X;\nENDSETS\nMIN = @SUM(ST(I, J): X(I, J));\n";
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::string K = std::to_string(k);
        s += "@FOR(S(I): " + std::to_string(1 + k % 5) + " * X(I, " + K + ") + 2 * X(I, " +
             std::to_string(k % n + 1) + ") - X(@MOD(I, " + std::to_string(MEMBERS) + ") + 1, " + K +
             ") <= " + K + " + I);\n";
    }
    return s + "END\n";
}

TEST_F(ManyStatements, RowsOfManyShortStatementsAreTheSameOnEveryThreadCount) {
    for (const std::int32_t n : {1, 3, 300}) {
        const std::int32_t rows = MEMBERS * n;
        const LoadedModel one = generateLoaded(families(n), 1);
        EXPECT_EQ(one.vars, rows) << n;
        EXPECT_EQ(one.rows, rows) << n;
        // The objective's term per column, then three per row; one statement's second
        // and first terms meet on the same column.
        const std::int32_t perRow = n == 1 ? 2 : 3;
        EXPECT_EQ(one.rowStart.back() - 1, rows + perRow * rows) << n;
        // Rows in statement order, members in set order: k + I.
        std::vector<double> rhs;
        for (std::int32_t k = 1; k <= n; ++k)
            for (std::int32_t i = 1; i <= MEMBERS; ++i) rhs.push_back(k + i);
        EXPECT_EQ(one.rhs, rhs) << n;
        // A row's coefficients: its statement's own, 2 and -1 (the first two added up
        // when they meet).
        for (std::int32_t r = 0; r < rows && n > 1; ++r) {
            const std::int32_t k = r / MEMBERS + 1;
            const auto from = one.coefs.begin() + one.rowStart[static_cast<std::size_t>(r)] - 1;
            std::vector<double> c(from, from + perRow), want{1.0 + k % 5, 2.0, -1.0};
            std::sort(c.begin(), c.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(c, want) << n << " row " << r;
        }
        for (const std::int32_t threads : {2, 4}) {
            const LoadedModel many = generateLoaded(families(n), threads);
            EXPECT_TRUE(many == one) << n << " statements, " << threads << " threads";
        }
    }
}

// Short rows walked one after another by one walker: a row that opens a loop, one that
// does not, and one of no index values, in turn, so that none sees what the one before it
// left. Odd statements k: sum(J <= 2) J X(J, k) + X(I, k) <= k; even ones: 3 X(I, k) >= I;
// after the first, X(1, 1) + X(2, 1) >= 1.
TEST_F(ManyStatements, RowsWithAndWithoutLoopsInTurnKeepTheirOwnTerms) {
    constexpr std::int32_t n = 6;
    std::string text = "MODEL:\nSETS:\nS /1.." + std::to_string(MEMBERS) + "/;\nT /1.." + std::to_string(n) +
                       "/;\nST(S, T): X;\nENDSETS\nMIN = @SUM(ST(I, J): X(I, J));\n";
    std::vector<std::vector<double>> want;
    std::vector<double> rhs;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::string K = std::to_string(k);
        if (k % 2 == 1) {
            text += "@FOR(S(I): @SUM(S(J) | J #LE# 2: J * X(J, " + K + ")) + X(I, " + K + ") <= " + K + ");\n";
            for (std::int32_t i = 1; i <= MEMBERS; ++i) {
                want.push_back(i == 1 ? std::vector<double>{2, 2} : i == 2 ? std::vector<double>{1, 3}
                                                                           : std::vector<double>{1, 1, 2});
                rhs.push_back(k);
            }
        } else {
            text += "@FOR(S(I): 3 * X(I, " + K + ") >= I);\n";
            for (std::int32_t i = 1; i <= MEMBERS; ++i) {
                want.push_back({3});
                rhs.push_back(i);
            }
        }
        if (k == 1) {
            text += "X(1, 1) + X(2, 1) >= 1;\n";
            want.push_back({1, 1});
            rhs.push_back(1);
        }
    }
    text += "END\n";
    const LoadedModel one = generateLoaded(text, 1);
    ASSERT_EQ(one.rows, static_cast<std::int32_t>(want.size()));
    EXPECT_EQ(one.rhs, rhs);
    for (std::int32_t r = 0; r < one.rows; ++r) {
        const auto u = static_cast<std::size_t>(r);
        std::vector<double> c(one.coefs.begin() + one.rowStart[u] - 1, one.coefs.begin() + one.rowStart[u + 1] - 1);
        std::sort(c.begin(), c.end());
        EXPECT_EQ(c, want[u]) << "row " << r;
    }
    for (const std::int32_t threads : {2, 4}) EXPECT_TRUE(generateLoaded(text, threads) == one) << threads;
}

// Many short statements go to the threads in runs; the one reported is still the first
// failing one in statement order: statement 200 of 400 divides by zero at its last
// member, and every later one at its first.
TEST_F(ManyStatements, TheFirstFailingOfManyStatementsIsReportedOnEveryThreadCount) {
    constexpr std::int32_t n = 400, failing = 200;
    std::string text = "MODEL:\nSETS:\nS /1.." + std::to_string(MEMBERS) + "/;\nT /1.." + std::to_string(n) +
                       "/;\nST(S, T): X;\nENDSETS\nMIN = @SUM(ST(I, J): X(I, J));\n";
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t zeroAt = k < failing ? 0 : (k == failing ? MEMBERS : 1);
        text += "@FOR(S(I): X(I, " + std::to_string(k) + ") <= " + std::to_string(k) + " / (I - " +
                std::to_string(zeroAt) + "));\n";
    }
    text += "END\n";
    std::string first;
    for (const std::int32_t threads : {1, 2, 4}) {
        testhost::output().clear();
        std::int32_t size = static_cast<std::int32_t>(text.size());
        st.OPTIONCOPIES.NTHRDS = threads;
        LOADMODEL(s.pool(), s.state(), text.c_str(), &size);
        std::int32_t nsub = 0, compiled = 0, skip = 0, mode = 0;
        EXPECT_NE(GENMODEL(s.pool(), s.state(), &nsub, nullptr, &compiled, &skip, &mode), -1);
        if (threads == 1) {
            first = testhost::output();
            EXPECT_NE(first.find("Undefined arithmetic operation."), std::string::npos) << first;
            EXPECT_NE(first.find(std::to_string(failing) + " / (I - " + std::to_string(MEMBERS) + ")"),
                      std::string::npos)
                << first;
        } else {
            EXPECT_EQ(testhost::output(), first) << threads << " threads";
        }
    }
}

}  // namespace
