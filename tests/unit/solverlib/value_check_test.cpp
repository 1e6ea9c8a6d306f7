// Every load refuses numbers no solver takes, and says where they are.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "load_helpers.h"

namespace {

using zstest::ModelText;

// MIN = x0 + x1; r0: x0 + x1 >= 2 (every case changes one number of it).
ModelText base(double rhs = 2.0, double coef = 1.0, double objCoef = 1.0) {
    // Passing true marks the term that opens an expression, with nothing before it to be added to;
    // later terms omit it.
    ModelText m(2);
    m.objective(m.list().term(objCoef, 0, true).term(1, 1));
    // The right-hand side is subtracted inside the row, so the sense compares with zero: with the
    // defaults, x0 + x1 - 2 >= 0.
    m.row(m.list().term(coef, 0, true).term(1, 1).num(rhs).op(ZS_OP_MINUS), 'G');
    return m;
}

// Expected position of a fault. Row is a zero-based index, or -1 for the objective and -2 for a
// variable's bound; column is zero-based, or -1 when the number belongs to no variable, as with a
// right-hand side.
struct Fault {
    std::int32_t row, column, kind;
};

TEST(ValueCheck, LoadNamesTheFirstFault) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<ModelText()> make;
        Fault fault;
    };
    // Magnitudes of 1e30 count as infinite, so a lower bound of +1e30 or a row >= 1e30 could never
    // be met and is reported as WRONG_SIDE. NaN has its own kind, and oversized linear
    // coefficients are a third.
    const Case cases[] = {
        {"lower bound +1e30", [] { ModelText m = base(); m.lower[1] = 1e30; return m; },
         {-2, 1, ZS_VALUE_WRONG_SIDE}},
        {"upper bound -inf", [&] { ModelText m = base(); m.upper[0] = -inf; return m; },
         {-2, 0, ZS_VALUE_WRONG_SIDE}},
        {"NaN bound", [&] { ModelText m = base(); m.upper[1] = nan; return m; },
         {-2, 1, ZS_VALUE_NOT_A_NUMBER}},
        {">= 1e30", [] { return base(1e30); }, {0, -1, ZS_VALUE_WRONG_SIDE}},
        {"row coefficient 1e21", [] { return base(2.0, 1e21); }, {0, 0, ZS_VALUE_COEFFICIENT}},
        {"objective coefficient 1e25", [] { return base(2.0, 1.0, 1e25); },
         {-1, 0, ZS_VALUE_COEFFICIENT}},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps an earlier case's fault from satisfying the checks
        // below.
        zstest::Session s;
        EXPECT_EQ(c.make().load(s.model), ZS_ERR_VALUE_OUT_OF_RANGE) << c.what;
        std::int32_t row = 0, column = 0, kind = 0;
        double value = 0;
        char rowName[64] = {}, columnName[64] = {};
        ASSERT_EQ(ZSgetValueFault(s.model, &row, &column, &value, &kind, rowName, columnName, 64), ZS_OK)
            << c.what;
        EXPECT_EQ(row, c.fault.row) << c.what;
        EXPECT_EQ(column, c.fault.column) << c.what;
        EXPECT_EQ(kind, c.fault.kind) << c.what;
        // Default names count from one while the indexes count from zero, so column 1 is reported
        // as "C2". A fault without a column leaves the name empty.
        EXPECT_EQ(std::string(columnName), c.fault.column >= 0 ? "C" + std::to_string(c.fault.column + 1) : "")
            << c.what;
        // Nothing is left to solve.
        std::int32_t status = 0;
        EXPECT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_ERR_NOT_LOADED) << c.what;
    }
}

TEST(ValueCheck, InfinityWhereARowOrBoundIsOpenSolves) {
    ModelText m = base();
    m.upper[0] = 1e31;
    // The same 1e30 that is refused in a >= row is accepted here, because a <= row with an
    // infinite right-hand side restricts nothing.
    m.row(m.list().term(1, 0, true).term(1, 1).num(1e30).op(ZS_OP_MINUS), 'L');
    zstest::Session s;
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_BASIC_OPTIMAL);
    // After a load that succeeded there is no fault to report, which has its own return code.
    EXPECT_EQ(ZSgetValueFault(s.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
              ZS_ERR_NOT_AVAILABLE);
}

TEST(ValueCheck, ANonlinearRowTakesAnyFiniteCoefficient) {
    ModelText m = base();
    // In postfix this is 1e21*x0 + x1*x1 - 2 >= 0. The product makes the row nonlinear, so the
    // coefficient that a linear row refuses is accepted.
    m.row(m.list().term(1e21, 0, true).var(1).var(1).op(ZS_OP_MULTIPLY).op(ZS_OP_PLUS).num(2).op(ZS_OP_MINUS), 'G');
    zstest::Session s;
    EXPECT_EQ(m.load(s.model), ZS_OK);
}

TEST(ValueCheck, RowWiseLoadAndBoundChangesAreCheckedToo) {
    zstest::Session s;
    const char types[] = {'C'};
    const double lower[] = {0}, upper[] = {ZS_INFINITE_VALUE};
    ASSERT_EQ(ZSloadLPInstRowWise(s.model, 1, 0, 1, types, nullptr, nullptr, lower, upper), ZS_OK);
    const double numbers[] = {1e30};
    ASSERT_EQ(ZSaddLRWNumbers(s.model, 1, numbers, 0), ZS_OK);
    // The operand after PUSHNUM is an index into the numbers added above, not a value, so the row
    // reads x0 - 1e30 = 0.
    const std::int32_t row[] = {ZS_OP_PUSHVAR, 0, ZS_OP_PUSHNUM, 0, ZS_OP_MINUS};
    ASSERT_EQ(ZSaddLRWconstraint(s.model, 'E', 5, row, nullptr), ZS_OK);
    // Adding the number and the row both succeed; the refusal comes only when the model is built.
    EXPECT_EQ(ZSbuildLRWModel(s.model), ZS_ERR_VALUE_OUT_OF_RANGE);

    zstest::Session t;
    ASSERT_EQ(base().load(t.model), ZS_OK);
    const std::int32_t column[] = {1};
    const double minusInf[] = {-1e40};
    // Here the model has already loaded, and the change itself is refused: an upper bound of -1e40
    // lies on the infinite side no value can reach.
    EXPECT_EQ(ZSmodifyUpperBounds(t.model, 1, column, minusInf), ZS_ERR_VALUE_OUT_OF_RANGE);
    std::int32_t c = 0, kind = 0;
    ASSERT_EQ(ZSgetValueFault(t.model, nullptr, &c, nullptr, &kind, nullptr, nullptr, 0), ZS_OK);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(kind, ZS_VALUE_WRONG_SIDE);
}


// A long objective and a few long rows are checked on the threads: the first fault in
// column order, then in row order, is still the one named.
TEST(ValueCheck, LongRowsNameTheirFirstFault) {
    constexpr std::int32_t nvars = 40000;
    struct Case {
        const char* what;
        // column -> coefficient of the objective (row -1) or of row r
        std::function<double(std::int32_t row, std::int32_t column)> coef;
        Fault fault;
    };
    // In the second case row 3 wins with column 39000 although row 7 has a fault at column 10,
    // since rows are compared before columns.
    const Case cases[] = {
        {"objective: the first of two",
         [](std::int32_t r, std::int32_t j) { return r == -1 && j == 12345 ? 1e25 : (r == -1 && j == 30001 ? 1e27 : 1.0); },
         {-1, 12345, ZS_VALUE_COEFFICIENT}},
        {"rows: the earlier row's fault, not the larger column's",
         [](std::int32_t r, std::int32_t j) { return r == 7 && j == 10 ? 1e21 : (r == 3 && j == 39000 ? 1e23 : 1.0); },
         {3, 39000, ZS_VALUE_COEFFICIENT}},
        {"rows: the first column of the faulty row",
         [](std::int32_t r, std::int32_t j) { return r == 5 && (j == 20000 || j == 35000) ? 1e22 : 1.0; },
         {5, 20000, ZS_VALUE_COEFFICIENT}},
    };
    for (const Case& c : cases) {
        // The trace adds the case's label to every failure in this iteration, including those from
        // the ASSERT lines.
        SCOPED_TRACE(c.what);
        ModelText m(nvars);
        zstest::List o = m.list();
        for (std::int32_t j = 0; j < nvars; ++j) o.term(c.coef(-1, j), j, j == 0);
        m.objective(o);
        // Eight rows cover the indexes 3, 5 and 7 used by the cases.
        for (std::int32_t r = 0; r < 8; ++r) {
            zstest::List l = m.list();
            for (std::int32_t j = 0; j < nvars; ++j) l.term(c.coef(r, j), j, j == 0);
            m.row(l.num(1.0).op(ZS_OP_MINUS), 'G');
        }
        zstest::Session s;
        // The thread count has to be set before the load, because the load is what runs the check.
        ASSERT_EQ(ZSsetModelIntParameter(s.model, ZS_IPARAM_NUM_THREADS, 4), ZS_OK);
        ASSERT_EQ(m.load(s.model), ZS_ERR_VALUE_OUT_OF_RANGE);
        std::int32_t row = 0, column = 0, kind = 0;
        double value = 0;
        ASSERT_EQ(ZSgetValueFault(s.model, &row, &column, &value, &kind, nullptr, nullptr, 0), ZS_OK);
        EXPECT_EQ(row, c.fault.row);
        EXPECT_EQ(column, c.fault.column);
        EXPECT_EQ(kind, c.fault.kind);
    }
}

}  // namespace
