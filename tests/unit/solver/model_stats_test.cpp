#include <gtest/gtest.h>

#include <cstdint>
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
