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

}  // namespace
