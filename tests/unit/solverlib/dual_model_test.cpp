// The dual of a linear model: solving it gives the primal's optimal value, for every kind of
// row and bound, minimising and maximising; models that are not linear programs are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

constexpr double kTol = 1e-6;
constexpr double kInf = ZS_INFINITE_VALUE;

// min x0 + 2 x1 - x2 + 3 x3 - x4 + 7 with x0 free, 0 <= x1 <= 4, x2 >= -3, 1 <= x3 <= 5,
// x4 <= 0;  x0 + x1 + x2 >= 2;  x0 - x2 + x3 = 1;  x1 + x3 - x4 <= 8;  x0 + x4 >= -10.
// The equality gives x0 = 1 + x2 - x3, so the objective is 8 + 2 x1 + 2 x3 - x4: 10.
ModelText mixedMinimum() {
    ModelText m(5);
    m.lower = {-kInf, 0, -3, 1, -kInf};
    m.upper = {kInf, 4, kInf, 5, 0};
    m.objective(m.list()
                    .term(1, 0, true)
                    .term(2, 1)
                    .term(-1, 2)
                    .term(3, 3)
                    .term(-1, 4)
                    .num(7)
                    .op(ZS_OP_PLUS));
    m.row(m.list().term(1, 0, true).term(1, 1).term(1, 2).num(2).op(ZS_OP_MINUS), 'G');
    m.row(m.list().term(1, 0, true).term(-1, 2).term(1, 3).num(1).op(ZS_OP_MINUS), 'E');
    m.row(m.list().term(1, 1, true).term(1, 3).term(-1, 4).num(8).op(ZS_OP_MINUS), 'L');
    m.row(m.list().term(1, 0, true).term(1, 4).num(-10).op(ZS_OP_MINUS), 'G');
    return m;
}

// max 3x + 2y - z + w - 2.5 with 0 <= x <= 3, y free, 0 <= z <= 6, -5 <= w <= -1;
// x + y + z - w <= 11;  x - y >= -2;  x + 2z = 4.  Best at x = 3, y = 5, z = 0.5, w = -1: 15.
ModelText mixedMaximum() {
    ModelText m(4);
    m.lower = {0, -kInf, 0, -5};
    m.upper = {3, kInf, 6, -1};
    m.objective(m.list()
                    .term(3, 0, true)
                    .term(2, 1)
                    .term(-1, 2)
                    .term(1, 3)
                    .num(2.5)
                    .op(ZS_OP_MINUS),
                ZS_MAX);
    m.row(m.list().term(1, 0, true).term(1, 1).term(1, 2).term(-1, 3).num(11).op(ZS_OP_MINUS),
          'L');
    m.row(m.list().term(1, 0, true).term(-1, 1).num(-2).op(ZS_OP_MINUS), 'G');
    m.row(m.list().term(1, 0, true).term(2, 2).num(4).op(ZS_OP_MINUS), 'E');
    return m;
}

// Transportation: two plants (supply 30, 40), three markets (demand 20, 25, 15), least cost.
// Costs 4 6 9 / 5 3 8: the cheapest plan ships 20 from plant 1 and 25 + 15 from plant 2,
// costing 80 + 75 + 120 = 275.
ModelText transport() {
    ModelText m(6);
    const double cost[] = {4, 6, 9, 5, 3, 8};
    zstest::List obj = m.list();
    for (int j = 0; j < 6; ++j) obj.term(cost[j], j, j == 0);
    m.objective(obj);
    const double supply[] = {30, 40};
    for (int p = 0; p < 2; ++p)
        m.row(m.list().term(1, 3 * p, true).term(1, 3 * p + 1).term(1, 3 * p + 2).num(supply[p])
                  .op(ZS_OP_MINUS),
              'L');
    const double demand[] = {20, 25, 15};
    for (int k = 0; k < 3; ++k)
        m.row(m.list().term(1, k, true).term(1, 3 + k).num(demand[k]).op(ZS_OP_MINUS), 'G');
    return m;
}

// A column fixed at 2 and one fixed at 0: max x + y + z, x + y + z <= 10, y = 2, z = 0.
ModelText fixedColumns() {
    ModelText m(3);
    m.lower = {0, 2, 0};
    m.upper = {kInf, 2, 0};
    m.objective(m.list().term(1, 0, true).term(1, 1).term(1, 2), ZS_MAX);
    m.row(m.list().term(1, 0, true).term(1, 1).term(1, 2).num(10).op(ZS_OP_MINUS), 'L');
    return m;
}

double solvedObjective(ZSmodel model) {
    std::int32_t status = 0;
    EXPECT_EQ(ZSoptimize(model, ZS_METHOD_FREE, &status), ZS_OK);
    EXPECT_TRUE(status == ZS_STATUS_OPTIMAL || status == ZS_STATUS_BASIC_OPTIMAL) << status;
    double obj = 0;
    EXPECT_EQ(ZSgetInfo(model, ZS_DINFO_POBJ, &obj), ZS_OK);
    return obj;
}

// The dual of the model in `s`, in a new model of the same environment.
struct Dual {
    ZSmodel model = 0;
    explicit Dual(const Session& s) {
        std::int32_t rc = 0;
        model = ZScreateModel(s.env, &rc);
    }
    ~Dual() {
        if (model) ZSdeleteModel(&model);
    }
    Dual(const Dual&) = delete;
    Dual& operator=(const Dual&) = delete;
};

struct DualCase {
    const char* name;
    ModelText (*build)();
    double optimum;
};

class DualValue : public ::testing::TestWithParam<DualCase> {};

TEST_P(DualValue, SolvingTheDualGivesThePrimalOptimum) {
    const DualCase c = GetParam();
    Session s;
    ASSERT_EQ(c.build().load(s.model), ZS_OK);
    EXPECT_NEAR(solvedObjective(s.model), c.optimum, kTol);
    Dual d(s);
    ASSERT_EQ(ZSgetDualModel(s.model, d.model), ZS_OK);
    EXPECT_NEAR(solvedObjective(d.model), c.optimum, kTol);
    // The dual of the dual is the primal again, as far as its value goes.
    Dual dd(s);
    ASSERT_EQ(ZSgetDualModel(d.model, dd.model), ZS_OK);
    EXPECT_NEAR(solvedObjective(dd.model), c.optimum, kTol);
}

INSTANTIATE_TEST_SUITE_P(
    Models, DualValue,
    ::testing::Values(DualCase{"MixedMinimum", mixedMinimum, 10.0},
                      DualCase{"MixedMaximum", mixedMaximum, 15.0},
                      DualCase{"Transport", transport, 275.0},
                      DualCase{"FixedColumns", fixedColumns, 10.0}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> names(const std::vector<const char*>& pointers) {
    return {pointers.begin(), pointers.end()};
}

TEST(DualModel, RowsAreNamedAfterColumnsAndVariablesAfterRowsAndBounds) {
    Session s;
    ModelText m = mixedMaximum();
    ASSERT_EQ(m.load(s.model), ZS_OK);
    const char* rows[] = {"CAP", "LINK", "MIX"};
    const char* vars[] = {"X", "Y", "Z", "W"};
    ASSERT_EQ(ZSloadNameData(s.model, "PLAN", "PROFIT", nullptr, nullptr, nullptr, rows, vars,
                             nullptr),
              ZS_OK);
    Dual d(s);
    ASSERT_EQ(ZSgetDualModel(s.model, d.model), ZS_OK);

    std::int32_t nvars = 0, ncons = 0;
    ASSERT_EQ(ZSgetDimensions(d.model, &nvars, &ncons, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr),
              ZS_OK);
    // Three row duals; bounds 3 (x), 6 (z), -5 and -1 (w); the lower bounds at 0 need none.
    ASSERT_EQ(nvars, 7);
    ASSERT_EQ(ncons, 4);
    char title[64] = {}, obj[64] = {};
    std::vector<const char*> conNames(4), varNames(7);
    ASSERT_EQ(ZSgetNameData(d.model, title, 64, obj, 64, conNames.data(), varNames.data()),
              ZS_OK);
    EXPECT_STREQ(title, "PLAN");
    EXPECT_STREQ(obj, "PROFIT");
    EXPECT_EQ(names(conNames), (std::vector<std::string>{"X", "Y", "Z", "W"}));
    EXPECT_EQ(names(varNames),
              (std::vector<std::string>{"CAP", "LINK", "MIX", "UB_X", "UB_Z", "LB_W", "UB_W"}));

    std::int32_t sense = 0;
    double objConst = 0;
    std::vector<double> cost(7), rhs(4), lower(7), upper(7), values(32);
    std::vector<char> types(4);
    std::vector<std::int32_t> colStart(8), colLength(7), rowIndex(32);
    ASSERT_EQ(ZSgetLPData(d.model, &sense, &objConst, cost.data(), rhs.data(), types.data(),
                          colStart.data(), colLength.data(), values.data(), rowIndex.data(),
                          lower.data(), upper.data()),
              ZS_OK);
    EXPECT_EQ(sense, ZS_MIN);
    EXPECT_DOUBLE_EQ(objConst, -2.5);
    // Maximising: the <= row's dual enters as it is, the >= row's negated.
    EXPECT_EQ((std::vector<double>(cost)),
              (std::vector<double>{11, 2, 4, 3, 6, 5, -1}));
    // x >= 0 and z >= 0 make their rows >=; y free and w boxed make theirs equalities.
    EXPECT_EQ((std::vector<char>(types)), (std::vector<char>{'G', 'E', 'G', 'E'}));
    EXPECT_EQ((std::vector<double>(rhs)), (std::vector<double>{3, 2, -1, 1}));
    // The equality's dual is free, the others are at or above 0.
    for (int k = 0; k < 7; ++k) {
        EXPECT_DOUBLE_EQ(lower[static_cast<std::size_t>(k)], k == 2 ? -kInf : 0.0) << k;
        EXPECT_GE(upper[static_cast<std::size_t>(k)], 1e30) << k;
    }
}

TEST(DualModel, TakenNamesGetANumber) {
    Session s;
    ModelText m(1, 1.0, kInf);
    m.objective(m.list().term(1, 0, true));
    m.row(m.list().term(1, 0, true).num(3).op(ZS_OP_MINUS), 'G');
    m.row(m.list().term(1, 0, true).num(1).op(ZS_OP_MINUS), 'G');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    const char* rows[] = {"x", "LB_X"};
    const char* vars[] = {"X"};
    ASSERT_EQ(ZSloadNameData(s.model, nullptr, nullptr, nullptr, nullptr, nullptr, rows, vars,
                             nullptr),
              ZS_OK);
    Dual d(s);
    ASSERT_EQ(ZSgetDualModel(s.model, d.model), ZS_OK);
    std::vector<const char*> conNames(1), varNames(3);
    char title[8] = {}, obj[8] = {};
    ASSERT_EQ(ZSgetNameData(d.model, title, 8, obj, 8, conNames.data(), varNames.data()), ZS_OK);
    EXPECT_EQ(names(conNames), (std::vector<std::string>{"X"}));
    EXPECT_EQ(names(varNames), (std::vector<std::string>{"x_2", "LB_X", "LB_X_2"}));
    EXPECT_NEAR(solvedObjective(d.model), 3.0, kTol);
}

// Columns in no row: y costs nothing and z's cost lowers a minimum, so their dual rows hold
// anyway and are left out; in a maximum z's cost breaks its dual row, which stays and makes
// the dual infeasible, as the primal is unbounded.
TEST(DualModel, AColumnInNoRowGivesARowOnlyWhenItMatters) {
    for (const std::int32_t sense : {ZS_MIN, ZS_MAX}) {
        Session s;
        ModelText m(3);
        // min x + z with x >= 1, or max -x + z with x <= 5.
        m.objective(m.list().term(sense == ZS_MIN ? 1 : -1, 0, true).term(1, 2), sense);
        m.row(m.list().term(1, 0, true).num(sense == ZS_MIN ? 1 : 5).op(ZS_OP_MINUS),
              sense == ZS_MIN ? 'G' : 'L');
        ASSERT_EQ(m.load(s.model), ZS_OK);
        Dual d(s);
        ASSERT_EQ(ZSgetDualModel(s.model, d.model), ZS_OK);
        std::int32_t ncons = 0;
        ASSERT_EQ(ZSgetInfo(d.model, ZS_IINFO_NUM_CONS, &ncons), ZS_OK);
        EXPECT_EQ(ncons, sense == ZS_MIN ? 1 : 2) << sense;
        std::int32_t status = 0;
        ASSERT_EQ(ZSoptimize(d.model, ZS_METHOD_FREE, &status), ZS_OK);
        if (sense == ZS_MAX) {
            EXPECT_TRUE(status == ZS_STATUS_INFEASIBLE ||
                        status == ZS_STATUS_INFEASIBLE_OR_UNBOUNDED)
                << status;
        }
    }
}

// Ranged rows come from model files: 2 <= x + y <= 6 as a >= row with range 4.
TEST(DualModel, ARangedRowGivesADualForEachSide) {
    const std::string file = ::testing::TempDir() + "dual_ranged.mps";
    {
        std::ofstream out(file);
        out << "NAME          RANGED\n"
               "ROWS\n"
               " N  COST\n"
               " G  BAND\n"
               " L  CAPX\n"
               "COLUMNS\n"
               "    X         COST        -1.0   BAND         1.0\n"
               "    X         CAPX         1.0\n"
               "    Y         COST        -2.0   BAND         1.0\n"
               "RHS\n"
               "    RHS       BAND         2.0   CAPX         5.0\n"
               "RANGES\n"
               "    RNG       BAND         4.0\n"
               "ENDATA\n";
    }
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    std::remove(file.c_str());
    // min -x - 2y with x + y at most 6: y takes all of it, -12.
    EXPECT_NEAR(solvedObjective(s.model), -12.0, kTol);
    Dual d(s);
    ASSERT_EQ(ZSgetDualModel(s.model, d.model), ZS_OK);
    std::vector<const char*> conNames(2), varNames(3);
    char title[16] = {}, obj[16] = {};
    ASSERT_EQ(ZSgetNameData(d.model, title, 16, obj, 16, conNames.data(), varNames.data()),
              ZS_OK);
    EXPECT_EQ(names(varNames), (std::vector<std::string>{"BAND_LO", "BAND_UP", "CAPX"}));
    EXPECT_NEAR(solvedObjective(d.model), -12.0, kTol);
}

TEST(DualModel, RefusesWhatIsNotALinearProgram) {
    Session s;
    Dual d(s);
    EXPECT_EQ(ZSgetDualModel(s.model, d.model), ZS_ERR_NOT_LOADED);

    ModelText integer = transport();
    integer.vartype[0] = 'I';
    ASSERT_EQ(integer.load(s.model), ZS_OK);
    EXPECT_EQ(ZSgetDualModel(s.model, d.model), ZS_ERR_NOT_AVAILABLE);

    ModelText nonlinear(1, 0.5, 4);
    nonlinear.objective(nonlinear.list().var(0).op(ZS_OP_LN).op(ZS_OP_NEGATE));
    ASSERT_EQ(nonlinear.load(s.model), ZS_OK);
    EXPECT_EQ(ZSgetDualModel(s.model, d.model), ZS_ERR_NOT_AVAILABLE);

    ASSERT_EQ(transport().load(s.model), ZS_OK);
    EXPECT_EQ(ZSgetDualModel(s.model, s.model), ZS_ERR_INVALID_ARGUMENT);
    ZSmodel none = 0;
    EXPECT_EQ(ZSgetDualModel(s.model, none), ZS_ERR_INVALID_HANDLE);
}

}  // namespace
