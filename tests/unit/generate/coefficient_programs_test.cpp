/*
 * Generates small models whose coefficients are formulas of indices and attributes, and compares
 * the stored rows with the same formulas in C++. model() puts a coefficient and a right-hand side
 * into a fixed text, and CASES pairs each coefficient text with its C++ counterpart. Two tests
 * load their models with one and with three threads and read back the row ranges; the last one
 * expects a message for a zero divisor. The arrays here and the DATA sections must hold the same
 * numbers, or the comparison fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "generate/generated_store.h"

namespace {

// Coefficients worked out from indices and attributes, each checked against the same
// formula computed here, term by term. Each row has several terms, so that the stretch is
// walked more than once in a row.
class CoefficientPrograms : public StoreGeneration {};

constexpr int NS = 4, NT = 3;
const double A[NS] = {3, 1, 4, 1};
const double B[NT] = {2, 7, 5};
// Feeds both the DATA section and the expected values. Results lie in 1..7: C(1, 1) is 8 % 7 + 1 =
// 2.
double C(int i, int j) { return (i * 5 + j * 3) % 7 + 1; }

// The coefficient is pasted right before "* X(I, J)", so a formula that ends in a sum needs its
// own parentheses, or the product would bind to its last term alone.
std::string model(const std::string& coef, const std::string& rhs) {
    std::string c = "C =";
    for (int i = 1; i <= NS; ++i)
        for (int j = 1; j <= NT; ++j) c += " " + std::to_string(static_cast<int>(C(i, j)));
    return "MODEL:\n"
           "SETS:\n"
           "S /1..4/: A;\n"
           "T /1..3/: B;\n"
           "R(S, T): C, X;\n"
           "ENDSETS\n"
           "DATA:\n"
           "A = 3 1 4 1;\n"
           "B = 2 7 5;\n" + c + ";\n"
           "ENDDATA\n"
           "MIN = @SUM(R: X);\n"
           "@FOR(S(I): @SUM(T(J): " + coef + " * X(I, J)) >= " + rhs + ");\n"
           "END\n";
}

struct Case {
    const char* coef;
    std::function<double(int, int)> value;
};

// Rounds the quotient down, so the result takes the divisor's sign: mod(-9, 6) is -9 + 12 = 3,
// where std::fmod gives -3.
double mod(double x, double y) { return x - y * std::floor(x / y); }

const Case CASES[] = {
    {"(1 + @MOD(7 * I + 13 * J, 10))", [](int i, int j) { return 1 + mod(7 * i + 13 * j, 10); }},
    {"@IF(@MOD(I + J, 2) #EQ# 0, A(I), B(J))",
     [](int i, int j) { return (i + j) % 2 == 0 ? A[i - 1] : B[j - 1]; }},
    {"(A(I) + 2 * B(J)) / 10", [](int i, int j) { return (A[i - 1] + 2 * B[j - 1]) / 10; }},
    {"(C(I, J) * A(I) - B(J))", [](int i, int j) { return C(i, j) * A[i - 1] - B[j - 1]; }},
    {"(-(A(I) * J) / 4 + @ABS(I - J))", [](int i, int j) { return -(A[i - 1] * j) / 4 + std::abs(i - j); }},
    {"((I #GT# J) + (J #LE# 2 #AND# I #NE# 3) * 3 + 1)",
     [](int i, int j) { return (i > j ? 1 : 0) + (j <= 2 && i != 3 ? 3 : 0) + 1; }},
    // A divisor below one is the solver library's to divide by.
    {"(A(I) / 0.5 + J)", [](int i, int j) { return A[i - 1] / 0.5 + j; }},
    {"(C(I, J) / (J + 1))", [](int i, int j) { return C(i, j) / (j + 1); }},
};

TEST_F(CoefficientPrograms, EveryTermHasItsCoefficient) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.coef);
        for (std::int32_t threads : {1, 3}) {
            // The right-hand side is a formula too: row 2 gets 1 * 1.5 + 10 * 2 = 21.5.
            const LoadedModel m = generateLoaded(model(c.coef, "A(I) * @IF(@MOD(I, 2) #EQ# 0, 1.5, 1) + 10 * @MOD(I, 3)"), threads);
            ASSERT_EQ(m.rows, NS);
            for (int i = 1; i <= NS; ++i) {
                // A term worth zero is not expected in the row, and the rest must come in the
                // order of J. rowStart holds 1-based positions with one entry past the last row,
                // hence the k - 1 when reading coefs.
                std::vector<double> want, got;
                for (int j = 1; j <= NT; ++j)
                    if (const double v = c.value(i, j); v != 0) want.push_back(v);
                for (std::int32_t k = m.rowStart[static_cast<std::size_t>(i - 1)];
                     k < m.rowStart[static_cast<std::size_t>(i)]; ++k)
                    got.push_back(m.coefs[static_cast<std::size_t>(k - 1)]);
                ASSERT_EQ(got.size(), want.size()) << "row " << i;
                for (std::size_t k = 0; k < want.size(); ++k) EXPECT_DOUBLE_EQ(got[k], want[k]) << "row " << i;
                const double rhs = A[i - 1] * (i % 2 == 0 ? 1.5 : 1) + 10 * (i % 3);
                EXPECT_DOUBLE_EQ(m.rhs[static_cast<std::size_t>(i - 1)], rhs) << "row " << i;
            }
        }
    }
}

// A condition is worked out on the walk's stack, where @MOD of an exact negative multiple
// is the divisor (@MOD(-6, 3) is 3), while a coefficient's is 0.
double conditionMod(double x, double y) {
    // For -6 and 3 the quotient -2 is lowered to -3, giving -6 + 9 = 3. For -4 it is cut to -1,
    // then lowered to -2, giving 2, the same as mod().
    const double q = x / y;
    double k = std::trunc(q);
    if (q < 0) k -= 1;
    return x - k * y;
}

// The condition and the coefficient need different remainders. In row 1, where A is 3, J = 4 gives
// @MOD(-6, 3), which is 3 and keeps the term, while its coefficient has @MOD(0, 6) + 1 = 1. The
// row keeps J = 3 to 6 with 4, 1, 4, 1; with mod() in the condition it would be empty.
TEST_F(CoefficientPrograms, ConditionsTakeTheirMembers) {
    const std::string text =
        "MODEL:\n"
        "SETS:\n"
        "S /1..4/: A;\n"
        "T /1..6/;\n"
        "R(S, T): X;\n"
        "ENDSETS\n"
        "DATA:\n"
        "A = 3 1 4 1;\n"
        "ENDDATA\n"
        "MIN = @SUM(R: X);\n"
        "@FOR(S(I): @SUM(T(J) | @MOD(A(I) * 2 - J * 3, 3) #NE# 0 #AND# J #NE# I:"
        " (@MOD(J * 3 - 12, 6) + 1) * X(I, J)) >= 1);\n"
        "END\n";
    for (std::int32_t threads : {1, 3}) {
        const LoadedModel m = generateLoaded(text, threads);
        ASSERT_EQ(m.rows, NS);
        for (int i = 1; i <= NS; ++i) {
            std::vector<double> want, got;
            for (int j = 1; j <= 6; ++j)
                if (conditionMod(A[i - 1] * 2 - j * 3, 3) != 0 && j != i) want.push_back(mod(j * 3 - 12, 6) + 1);
            for (std::int32_t k = m.rowStart[static_cast<std::size_t>(i - 1)]; k < m.rowStart[static_cast<std::size_t>(i)]; ++k)
                got.push_back(m.coefs[static_cast<std::size_t>(k - 1)]);
            EXPECT_EQ(got, want) << "row " << i << " threads " << threads;
        }
    }
}

TEST_F(CoefficientPrograms, ZeroDivisorIsReported) {
    // J - 2 is zero at the second term of each row. Division and @MOD are each tried with a bare
    // attribute and with a computed left side.
    for (const char* coef : {"A(I) / (J - 2)", "@MOD(A(I), J - 2)", "(A(I) + 2 * I) / (J - 2)",
                             "@MOD(A(I) * I + 1, J - 2)"}) {
        SCOPED_TRACE(coef);
        // Without this the message left by the previous coefficient would satisfy the search
        // below.
        testhost::output().clear();
        const std::string text = model(coef, "1");
        std::int32_t n = static_cast<std::int32_t>(text.size());
        st.OPTIONCOPIES.NTHRDS = 1;
        LOADMODEL(s.pool(), s.state(), text.c_str(), &n);
        std::int32_t nsub = 0, compiled = 0, skip = 0, mode = 0;
        EXPECT_NE(GENMODEL(s.pool(), s.state(), &nsub, nullptr, &compiled, &skip, &mode), -1);
        EXPECT_NE(testhost::output().find("Undefined arithmetic operation."), std::string::npos)
            << testhost::output();
    }
}

}  // namespace
