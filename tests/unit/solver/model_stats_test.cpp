/*
 * Checks the statistics report of a model, with the coefficient range, the time limit test and a
 * string length helper. PRINTSTATS works on a matrix in column form that the tests build by hand,
 * with NUMROWS, NUMVARS and OBJROW set to match. RUNSTATS takes the model behind ZSMODELHANDLE
 * instead, and its text must equal the PRINTSTATS report of the same matrix. The expected GUB
 * count is worked out separately by sorting the row weights.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/model_session.h"
#include "engine/solver/model_stats.h"
#include "engine/solver/solver_call_layer.h"

namespace {

// MAX = 20 X + 30 Y; X + 2 Y <= 40; 3 X + Y <= 45; in column form, row 1 the objective.
struct Matrix {
    // The entries of a column lie together: 20, 1, 3 for X, then 30, 2, 1 for Y, with their row
    // numbers in the next array.
    std::vector<double> coef{20, 1, 3, 30, 2, 1};
    std::vector<std::int32_t> row{1, 2, 3, 1, 2, 3};
    // Positions count from 1, with one extra value past the end: X has entries 1 to 3 and Y has 4
    // to 6.
    std::vector<std::int32_t> start{1, 4, 7};
    // One flag per row, the objective included.
    std::vector<std::int32_t> nonlinear{0, 0, 0};
    std::vector<double> rhs{0, 40, 45};
    // For the objective, -1 means MAX. For a constraint, 1 is <=, -1 is >= and 0 is an equality.
    std::vector<std::int32_t> sense{-1, 1, 1};
};

class ModelStats : public ModelSession {
protected:
    void SetUp() override {
        ModelSession::SetUp();
        // NUMROWS counts the objective, so two constraints give 3. No model is loaded; the report
        // takes its sizes from these fields.
        st()->NUMROWS = 3;
        st()->NUMVARS = 2;
        st()->OBJROW = 1;
        testhost::clear();
    }
    // Returns void because the ASSERT macros leave the function with a plain return.
    void loadedModelMatchesItsColumnForm(std::int32_t rows, std::int32_t vars, std::int32_t (*entries)(std::int32_t));
    void print(Matrix& m) {
        // Room for the two work arrays, one element more than the rows. NUMROWS is read at the
        // time of the call, so tests may change it first.
        const auto n = static_cast<std::size_t>(std::max(st()->NUMROWS, 3)) + 1;
        std::vector<std::int32_t> list(n), weight(n);
        std::int32_t on = 1;
        PRINTSTATS(pool(), st(), &on, m.coef.data(), m.row.data(), m.start.data(), m.nonlinear.data(),
                   m.rhs.data(), m.sense.data(), list.data(), weight.data());
    }
};

TEST_F(ModelStats, LinearReport) {
    Matrix m;
    print(m);
    // The 8 nonzeros are 6 coefficients and 2 right-hand sides, and the density is 8 / (3 * 3),
    // the right-hand side counting as a column. The largest element, 45, is also a right-hand
    // side. For the GUB count, X and Y each give one pair of rows; one row covers both pairs,
    // leaving 3 - 1 - 1 = 1.
    EXPECT_EQ(out(),
              "\n"
              "  Rows=       3 Vars=       2  ( all are linear)\n"
              "  Integer vars=       0 Binary vars=       0\n"
              "  Nonzeros=        8 Const nonz=        4(        2 are +- 1) Density= 0.889\n"
              "  Smallest and largest elements in abs value=    1.000000E+00    4.500000E+01\n"
              "  No. < :       2 No. =:       0 No. > :       0 Obj= MAX, GUBs <=       1\n"
              "  Single cols=       0\n"
              "\n");
}

TEST_F(ModelStats, WithoutObjectiveAndWithNegativeRightHandSide) {
    Matrix m;
    // The range uses absolute values, so -0.5 becomes the smallest element and 40 the largest. The
    // sense of -1 turns the row into >=.
    m.rhs[2] = -0.5;
    m.sense[2] = -1;
    st()->OBJROW = 0;
    print(m);
    const std::string& o = out();
    // Without an objective row the count falls from 3 to 2, and the sense is given as N/A.
    EXPECT_NE(o.find("  Rows=       2 Vars="), std::string::npos) << o;
    EXPECT_NE(o.find("abs value=    5.000000E-01    4.000000E+01"), std::string::npos) << o;
    EXPECT_NE(o.find("No. > :       1 Obj= N/A,"), std::string::npos) << o;
}

TEST_F(ModelStats, NonlinearEntriesSwitchTheLayout) {
    Matrix m;
    m.row[4] = -2;  // Y enters row 2 nonlinearly
    // The row needs its flag as well as the negative row number on the entry: the first says that
    // the row is nonlinear, the second which variable makes it so.
    m.nonlinear[1] = 1;
    print(m);
    const std::string& o = out();
    EXPECT_NE(o.find("  Rows=       3 Vars=       2\n"), std::string::npos) << o;
    EXPECT_NE(o.find("  Nonl rows=       1 Nonl vars=       1 Nonl constraints=       1\n"),
              std::string::npos) << o;
    // The nonlinear entry still counts as a nonzero, so the density stays at 0.889 as in the
    // linear report.
    EXPECT_NE(o.find(" Constraint nonz=        4 Density=0.889\n"), std::string::npos) << o;
    EXPECT_NE(o.find(", Obj= MAX Single cols=       0\n"), std::string::npos) << o;
}

TEST_F(ModelStats, CoefficientRangeWarnsOnlyWhenAsked) {
    Matrix m;
    const std::vector<double> objective{20, 30};
    double largest = 0, smallest = 0;
    std::int32_t lr = 0, lc = 0, sr = 0, sc = 0, warn = 0;
    // The coefficients spread from 1 to 30, which is wide enough to draw the warning at a SCALEW
    // of 10. The first call has warn at 0 and must stay silent on the same data.
    st()->OPTIONCOPIES.SCALEW = 10;
    COEFRANGE(pool(), st(), m.coef.data(), m.start.data(), m.row.data(), objective.data(), &warn,
              &largest, &lr, &lc, &smallest, &sr, &sc);
    EXPECT_EQ(largest, 30);  // the objective from variable 2 on
    EXPECT_EQ(lr, 1);
    EXPECT_EQ(lc, 2);
    EXPECT_EQ(smallest, 1);
    EXPECT_EQ(out(), "");
    warn = 1;
    COEFRANGE(pool(), st(), m.coef.data(), m.start.data(), m.row.data(), objective.data(), &warn,
              &largest, &lr, &lc, &smallest, &sr, &sc);
    EXPECT_NE(out().find("[Error Code:  205]"), std::string::npos) << out();
}

TEST_F(ModelStats, TimeLimitNeedsALimit) {
    // A limit of 0 means no limit, however much time has been used.
    st()->OPTIONCOPIES.TIMLIM = 0;
    st()->RUNTIMER[2] = 1e6;
    EXPECT_FALSE(CHKTIMELIMIT(st()));
    st()->OPTIONCOPIES.TIMLIM = 10;
    st()->RUNTIMER[2] = 9.99;
    EXPECT_FALSE(CHKTIMELIMIT(st()));
    // The limit is inclusive: 9.99 of 10 is still within it, exactly 10 is not.
    st()->RUNTIMER[2] = 10.0;
    EXPECT_TRUE(CHKTIMELIMIT(st()));
}

TEST(LengthToNul, CountsUpToTheFirstNul) {
    EXPECT_EQ(LENTONUL(""), 0);
    // The literal holds seven characters around an inner NUL, and the count stops at 3.
    EXPECT_EQ(LENTONUL("abc\0def"), 3);
}

}  // namespace

// The GUB count: the rows left once the heaviest rows, taken in turn, cover every pair of
// a column's constraint entries (at most 8 a column per entry). Checked against the count
// taken by ordering the rows, for short rows and for rows far longer than the row count.
TEST_F(ModelStats, GubCountMatchesTheHeaviestRowsInTurn) {
    struct Case {
        const char* name;
        std::int32_t rows, columns;
        std::int32_t (*entries)(std::int32_t column);  // constraint entries of a column
        std::int32_t (*rowOf)(std::int32_t column, std::int32_t entry, std::int32_t rows);
    };
    // The lambdas capture nothing, so they convert to plain function pointers. In the mixed case a
    // step of 5 over 25 rows comes back to the same row after five entries, which yields the
    // duplicates skipped below. The last case touches just 6 of its 30 rows, leaving the others
    // with weight 0.
    const Case cases[] = {
        {"pairs", 40, 300, [](std::int32_t) { return 2; },
         [](std::int32_t j, std::int32_t e, std::int32_t r) { return (j * 7 + e * 13) % r; }},
        {"mixed", 25, 500, [](std::int32_t j) { return 1 + j % 12; },
         [](std::int32_t j, std::int32_t e, std::int32_t r) { return (j * 3 + e * (1 + j % 5)) % r; }},
        {"long rows", 10, 9000, [](std::int32_t) { return 10; },
         [](std::int32_t, std::int32_t e, std::int32_t) { return e; }},
        {"some rows unused", 30, 50, [](std::int32_t j) { return 1 + j % 3; },
         [](std::int32_t j, std::int32_t e, std::int32_t) { return (j + e) % 6; }},
    };
    for (const Case& c : cases) {
        Matrix m;
        m.coef.clear();
        m.row.clear();
        m.start.assign(1, 1);
        // Indexed by row number. Constraints are rows 2 to rows + 1, so the first two places stay
        // unused.
        std::vector<std::int64_t> weight(static_cast<std::size_t>(c.rows) + 2, 0);
        std::int64_t pairs = 0;
        for (std::int32_t j = 0; j < c.columns; ++j) {
            // The objective entry comes first in the column and takes no part in the pairs.
            m.coef.push_back(1);
            m.row.push_back(1);
            const std::int32_t k = c.entries(j);
            std::vector<std::int32_t> used;
            for (std::int32_t e = 0; e < k; ++e) {
                const std::int32_t r = 2 + c.rowOf(j, e, c.rows);
                // A column may hold a row only once, so a repeated row is left out here and n
                // below counts distinct rows.
                if (std::find(used.begin(), used.end(), r) != used.end()) continue;
                used.push_back(r);
                m.coef.push_back(2);
                m.row.push_back(r);
            }
            const auto n = static_cast<std::int64_t>(used.size());
            if (n > 1) {
                // A column with n entries gives each of its rows a weight of n - 1, but no more
                // than 8. Ten entries give 8 to each row and add 9 * 8 = 72 to the total to cover;
                // two entries give 1 to each and add 1. A single entry adds nothing.
                const std::int64_t w = std::min<std::int64_t>(n - 1, 8);
                pairs += (n - 1) * w;
                for (std::int32_t r : used) weight[static_cast<std::size_t>(r)] += w;
            }
            m.start.push_back(static_cast<std::int32_t>(m.coef.size()) + 1);
        }
        // Skips the two unused places and puts the heaviest rows first.
        std::vector<std::int64_t> order(weight.begin() + 2, weight.end());
        std::sort(order.rbegin(), order.rend());
        std::int64_t taken = 0;
        // In the long rows case the total is 9000 * 72 = 648000 and a row weighs 9000 * 8 = 72000,
        // so nine rows are taken and the report shows 11 - 9 - 1 = 1. The bound on taken keeps the
        // index inside the list.
        for (std::int64_t left = pairs; left > 0 && taken < c.rows;) left -= order[static_cast<std::size_t>(taken++)];
        const std::int32_t rows = c.rows + 1;
        m.nonlinear.assign(static_cast<std::size_t>(rows), 0);
        m.rhs.assign(static_cast<std::size_t>(rows), 1);
        m.sense.assign(static_cast<std::size_t>(rows), 1);
        st()->NUMROWS = rows;
        st()->NUMVARS = c.columns;
        testhost::clear();
        std::vector<std::int32_t> list(static_cast<std::size_t>(rows) + 1), w(static_cast<std::size_t>(rows) + 1);
        std::int32_t on = 1;
        PRINTSTATS(pool(), st(), &on, m.coef.data(), m.row.data(), m.start.data(), m.nonlinear.data(),
                   m.rhs.data(), m.sense.data(), list.data(), w.data());
        char expected[32];
        // The width of 8 matches the report's field, and the newline makes sure that the number
        // ends there.
        std::snprintf(expected, sizeof expected, "GUBs <=%8lld\n", static_cast<long long>(rows - taken - 1));
        EXPECT_NE(out().find(expected), std::string::npos) << c.name << " " << expected << out();
    }
}

// The report of a model loaded in the solver library, worked out from its rows, against
// the report of the same matrix in the library's own column form; the same on one and on
// several threads. Columns of 1 to 11 entries (some single, some beyond the 8 a column
// weighs), rows of all three types, right-hand sides of either sign and some zero; large
// enough that the rows are read on several threads. One model has a column in every row,
// the other many more columns than entries, some in no row.
TEST_F(ModelStats, LoadedModelMatchesItsColumnFormOnAnyThreadCount) {
    struct Shape {
        std::int32_t rows, vars, (*entries)(std::int32_t column);
    };
    // In the first shape column 0 reaches all 3000 rows, since the step of 271 shares no factor
    // with 3000. In the second, one column in ten has 3 entries, one has 1 and eight have none:
    // 16000 entries in 40000 columns.
    for (const Shape& shape : {Shape{3000, 9000, [](std::int32_t j) { return j == 0 ? 3000 : 1 + (j * 7) % 11; }},
                               Shape{60, 40000, [](std::int32_t j) { return j % 10 == 0 ? 3 : j % 10 == 1 ? 1 : 0; }}})
        loadedModelMatchesItsColumnForm(shape.rows, shape.vars, shape.entries);
}

void ModelStats::loadedModelMatchesItsColumnForm(std::int32_t rows, std::int32_t vars,
                                                 std::int32_t (*entries)(std::int32_t)) {
    constexpr std::int32_t PLUS = 1001, MINUS = 1002, MULTIPLY = 1003, PUSHNUM = 1062, PUSHVAR = 1063;
    // Collected by row as pairs of column and coefficient, because the library's code is written
    // row by row.
    std::vector<std::vector<std::pair<std::int32_t, double>>> row(static_cast<std::size_t>(rows));
    for (std::int32_t j = 0; j < vars; ++j) {
        const std::int32_t k = entries(j);
        // The coefficients run from 1 to 3 in steps of 0.5 and are never 0, so no entry vanishes
        // from the nonzero counts.
        for (std::int32_t e = 0; e < k; ++e)
            row[static_cast<std::size_t>((j * 13 + e * 271) % rows)].emplace_back(j, 1 + (j + e) % 5 * 0.5);
    }
    std::vector<double> numbers;
    std::vector<std::int32_t> code, begin, length;
    std::vector<char> rowTypes;
    const auto num = [&](double v) {
        numbers.push_back(v);
        return static_cast<std::int32_t>(numbers.size() - 1);
    };
    // The objective: every third column.
    for (std::int32_t j = 0; j < vars; j += 3) {
        code.insert(code.end(), {PUSHNUM, num(2 + j % 4), PUSHVAR, j, MULTIPLY});
        // A sum of n terms needs n - 1 additions, so the first term is not followed by one.
        if (j > 0) code.push_back(PLUS);
    }
    const std::int32_t objLength = static_cast<std::int32_t>(code.size());
    for (std::int32_t i = 0; i < rows; ++i) {
        auto& r = row[static_cast<std::size_t>(i)];
        // Sorting brings entries of the same column next to each other, which std::unique needs to
        // drop repeats.
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                r.end());
        begin.push_back(static_cast<std::int32_t>(code.size()));
        // An empty row pushes a 0, otherwise the MINUS that follows the right-hand side would lack
        // its first operand.
        if (r.empty()) code.insert(code.end(), {PUSHNUM, num(0)});
        for (std::size_t e = 0; e < r.size(); ++e) {
            code.insert(code.end(), {PUSHNUM, num(r[e].second), PUSHVAR, r[e].first, MULTIPLY});
            if (e > 0) code.push_back(PLUS);
        }
        // Right-hand sides run from -4 to 4. They are 0 when i is a multiple of 7, and also when i
        // % 9 is 4.
        code.insert(code.end(), {PUSHNUM, num(i % 7 == 0 ? 0 : i % 9 - 4), MINUS});
        length.push_back(static_cast<std::int32_t>(code.size()) - begin.back());
        // Picks L, G and E in turn, so that all three row types occur.
        rowTypes.push_back("LGE"[i % 3]);
    }
    std::int32_t product = 0, rc = 0;
    // The model gets an environment of its own, apart from the session's, and both are deleted at
    // the end.
    std::int64_t env = ZSCREATEENVPRODCODE(&rc, &product);
    ASSERT_EQ(rc, 0);
    std::int64_t model = ZSCREATEMODEL(&env, &rc);
    ASSERT_EQ(rc, 0);
    {
        std::int32_t ncons = rows, nobjs = 1, nvars = vars, nnums = static_cast<std::int32_t>(numbers.size()),
                     sense = 1, lsize = static_cast<std::int32_t>(code.size()), noIndex = 0, noStart = 0,
                     objBegin = 0, objLen = objLength;
        const auto n = static_cast<std::size_t>(vars);
        std::vector<char> varTypes(n, 'C');
        std::vector<double> lower(n, 0), upper(n, 1.0e30), start(n, 0);
        ASSERT_EQ(ZSLOADNLPCODE(&model, &ncons, &nobjs, &nvars, &nnums, &sense, rowTypes.data(), varTypes.data(),
                                code.data(), &lsize, &noIndex, nullptr, numbers.data(), &noStart, start.data(),
                                &objBegin, &objLen, begin.data(), length.data(), lower.data(), upper.data()),
                  0);
    }
    // The column form, objective first in each column, rows 1-based from 2.
    Matrix m;
    {
        const auto n = static_cast<std::size_t>(vars);
        // The code length is a generous size for the nonzeros, since a term takes at least five
        // words.
        std::vector<std::int32_t> colStart(n + 1), rowIndex(code.size());
        std::vector<double> values(code.size()), cost(n), rhs(static_cast<std::size_t>(rows));
        std::vector<char> types(static_cast<std::size_t>(rows));
        std::int32_t objsense = 0;
        double objconst = 0;
        ASSERT_EQ(ZSGETLPDATA7(&model, &objsense, &objconst, cost.data(), rhs.data(), types.data(), colStart.data(),
                               nullptr, values.data(), rowIndex.data(), nullptr, nullptr),
                  0);
        m.coef.clear();
        m.row.clear();
        m.start.assign(1, 1);
        for (std::int32_t j = 0; j < vars; ++j) {
            // Only every third column has a cost. A zero cost gets no entry, as it would otherwise
            // be counted as a nonzero.
            if (cost[static_cast<std::size_t>(j)] != 0) {
                m.coef.push_back(cost[static_cast<std::size_t>(j)]);
                m.row.push_back(1);
            }
            for (std::int32_t k = colStart[static_cast<std::size_t>(j)]; k < colStart[static_cast<std::size_t>(j) + 1]; ++k) {
                m.coef.push_back(values[static_cast<std::size_t>(k)]);
                // The library counts rows from 0. One is added to count from 1 and one more for
                // the objective in row 1.
                m.row.push_back(rowIndex[static_cast<std::size_t>(k)] + 2);
            }
            m.start.push_back(static_cast<std::int32_t>(m.coef.size()) + 1);
        }
        m.nonlinear.assign(static_cast<std::size_t>(rows) + 1, 0);
        m.rhs.assign(1, 0);
        m.sense.assign(1, objsense == -1 ? -1 : 1);
        for (std::int32_t i = 0; i < rows; ++i) {
            m.rhs.push_back(rhs[static_cast<std::size_t>(i)]);
            const char t = types[static_cast<std::size_t>(i)];
            // The same codes as in Matrix: 1 for <=, -1 for >= and 0 for an equality.
            m.sense.push_back(t == 'L' ? 1 : t == 'G' ? -1 : 0);
        }
    }
    st()->NUMROWS = rows + 1;
    st()->NUMVARS = vars;
    st()->BOUNDLIMIT = 1.0e30;
    testhost::clear();
    print(m);
    // Kept as a copy, because the captured output is cleared before each RUNSTATS call.
    const std::string expected = out();
    // Guards against two empty reports passing as equal.
    EXPECT_NE(expected.find("Rows="), std::string::npos) << expected;
    // The fixture's handle is put back before the model is deleted, so the state is not left
    // pointing at a deleted model.
    const std::int64_t saved = st()->ZSMODELHANDLE;
    st()->ZSMODELHANDLE = model;
    // The whole text is compared, so work split over threads may not change a single figure or the
    // order of the lines.
    for (std::int32_t threads : {1, 4}) {
        st()->OPTIONCOPIES.NTHRDS = threads;
        testhost::clear();
        std::int32_t channel = 1, status = -1;
        RUNSTATS(pool(), st(), &channel, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out(), expected) << rows << " rows, " << threads << " threads";
    }
    st()->ZSMODELHANDLE = saved;
    // The model is deleted before the environment it was created in.
    ZSDELETEMODEL(&model);
    ZSDELETEENV(&env);
}
