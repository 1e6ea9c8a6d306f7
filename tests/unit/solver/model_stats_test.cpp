#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/model_session.h"
#include "engine/solver/model_stats.h"

namespace {

// MAX = 20 X + 30 Y; X + 2 Y <= 40; 3 X + Y <= 45; in column form, row 1 the objective.
struct Matrix {
    std::vector<double> coef{20, 1, 3, 30, 2, 1};
    std::vector<std::int32_t> row{1, 2, 3, 1, 2, 3};
    std::vector<std::int32_t> start{1, 4, 7};
    std::vector<std::int32_t> nonlinear{0, 0, 0};
    std::vector<double> rhs{0, 40, 45};
    std::vector<std::int32_t> sense{-1, 1, 1};
};

class ModelStats : public ModelSession {
protected:
    void SetUp() override {
        ModelSession::SetUp();
        st()->NUMROWS = 3;
        st()->NUMVARS = 2;
        st()->OBJROW = 1;
        testhost::clear();
    }
    void print(Matrix& m) {
        std::vector<std::int32_t> list(4), weight(4);
        std::int32_t on = 1;
        PRINTSTATS(pool(), st(), &on, m.coef.data(), m.row.data(), m.start.data(), m.nonlinear.data(),
                   m.rhs.data(), m.sense.data(), list.data(), weight.data());
    }
};

TEST_F(ModelStats, LinearReport) {
    Matrix m;
    print(m);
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
    m.rhs[2] = -0.5;
    m.sense[2] = -1;
    st()->OBJROW = 0;
    print(m);
    const std::string& o = out();
    EXPECT_NE(o.find("  Rows=       2 Vars="), std::string::npos) << o;
    EXPECT_NE(o.find("abs value=    5.000000E-01    4.000000E+01"), std::string::npos) << o;
    EXPECT_NE(o.find("No. > :       1 Obj= N/A,"), std::string::npos) << o;
}

TEST_F(ModelStats, NonlinearEntriesSwitchTheLayout) {
    Matrix m;
    m.row[4] = -2;  // Y enters row 2 nonlinearly
    m.nonlinear[1] = 1;
    print(m);
    const std::string& o = out();
    EXPECT_NE(o.find("  Rows=       3 Vars=       2\n"), std::string::npos) << o;
    EXPECT_NE(o.find("  Nonl rows=       1 Nonl vars=       1 Nonl constraints=       1\n"),
              std::string::npos) << o;
    EXPECT_NE(o.find(" Constraint nonz=        4 Density=0.889\n"), std::string::npos) << o;
    EXPECT_NE(o.find(", Obj= MAX Single cols=       0\n"), std::string::npos) << o;
}

TEST_F(ModelStats, CoefficientRangeWarnsOnlyWhenAsked) {
    Matrix m;
    const std::vector<double> objective{20, 30};
    double largest = 0, smallest = 0;
    std::int32_t lr = 0, lc = 0, sr = 0, sc = 0, warn = 0;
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
    st()->OPTIONCOPIES.TIMLIM = 0;
    st()->RUNTIMER[2] = 1e6;
    EXPECT_FALSE(CHKTIMELIMIT(st()));
    st()->OPTIONCOPIES.TIMLIM = 10;
    st()->RUNTIMER[2] = 9.99;
    EXPECT_FALSE(CHKTIMELIMIT(st()));
    st()->RUNTIMER[2] = 10.0;
    EXPECT_TRUE(CHKTIMELIMIT(st()));
}

TEST(LengthToNul, CountsUpToTheFirstNul) {
    EXPECT_EQ(LENTONUL(""), 0);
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
        std::vector<std::int64_t> weight(static_cast<std::size_t>(c.rows) + 2, 0);
        std::int64_t pairs = 0;
        for (std::int32_t j = 0; j < c.columns; ++j) {
            m.coef.push_back(1);
            m.row.push_back(1);
            const std::int32_t k = c.entries(j);
            std::vector<std::int32_t> used;
            for (std::int32_t e = 0; e < k; ++e) {
                const std::int32_t r = 2 + c.rowOf(j, e, c.rows);
                if (std::find(used.begin(), used.end(), r) != used.end()) continue;
                used.push_back(r);
                m.coef.push_back(2);
                m.row.push_back(r);
            }
            const auto n = static_cast<std::int64_t>(used.size());
            if (n > 1) {
                const std::int64_t w = std::min<std::int64_t>(n - 1, 8);
                pairs += (n - 1) * w;
                for (std::int32_t r : used) weight[static_cast<std::size_t>(r)] += w;
            }
            m.start.push_back(static_cast<std::int32_t>(m.coef.size()) + 1);
        }
        std::vector<std::int64_t> order(weight.begin() + 2, weight.end());
        std::sort(order.rbegin(), order.rend());
        std::int64_t taken = 0;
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
        std::snprintf(expected, sizeof expected, "GUBs <=%8lld\n", static_cast<long long>(rows - taken - 1));
        EXPECT_NE(out().find(expected), std::string::npos) << c.name << " " << expected << out();
    }
}
