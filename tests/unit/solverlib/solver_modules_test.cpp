// The solvers' own libraries are loaded by the first solve that needs them: a process that
// solves nothing maps none of them, one that solves linear and integer models never maps the
// nonlinear or semi-definite ones.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"
#include "solverlib/src/modules.h"

namespace {

using zstest::List;
using zstest::ModelText;
using zstest::Session;

bool mapped(const char* library) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

// min x0 + x1 s.t. x0 + x1 >= 1.5 on [0, 4]; integer when asked.
ModelText linearModel(bool integer) {
    ModelText m(2, 0.0, 4.0);
    List obj = m.list();
    obj.term(1, 0, true).term(1, 1);
    m.objective(obj);
    List row = m.list();
    row.term(1, 0, true).term(1, 1).num(1.5).op(ZS_OP_MINUS);
    m.row(row, 'G');
    if (integer) m.vartype = {'I', 'I'};
    return m;
}

// min x0^3 + x1 on [1, 2]: optimum 2 at (1, 1).
ModelText cubicModel() {
    ModelText m(2, 1.0, 2.0);
    m.start = {1.5, 1.5};
    List obj = m.list();
    obj.var(0).num(3).op(ZS_OP_POWER).var(1).op(ZS_OP_PLUS);
    m.objective(obj);
    return m;
}

// 0 when the libraries were unmapped after the linear solves and mapped after the
// nonlinear one; which step went wrong otherwise.
int solveInTurn() {
    for (bool integer : {false, true}) {
        Session s;
        if (linearModel(integer).load(s.model) != ZS_OK) return 1;
        std::int32_t status = 0;
        if (ZSoptimize(s.model, ZS_METHOD_FREE, &status) != ZS_OK) return 2;
        if (status != ZS_STATUS_OPTIMAL && status != ZS_STATUS_BASIC_OPTIMAL) return 20 + status;
    }
    if (mapped("libipopt.so.1") || mapped("libbonmin.so.4")) return 3;
    Session s;
    if (cubicModel().load(s.model) != ZS_OK) return 4;
    std::int32_t status = 0;
    if (ZSoptimize(s.model, ZS_METHOD_FREE, &status) != ZS_OK) return 5;
    double objective = 0;
    if (ZSgetInfo(s.model, ZS_DINFO_POBJ, &objective) != ZS_OK || std::abs(objective - 2) > 1e-5)
        return 6;
    return mapped("libipopt.so.1") ? 0 : 7;
}

// min x2 with [[x0, x1], [x1, x2]] semi-definite and x0 = x1 = 1: optimum 1.
ModelText semidefiniteModel() {
    ModelText m(3, -ZS_INFINITE_VALUE, ZS_INFINITE_VALUE);
    m.lower[0] = m.upper[0] = 1.0;
    m.lower[1] = m.upper[1] = 1.0;
    List obj = m.list();
    obj.var(2);
    m.objective(obj);
    List psd = m.list(false);
    psd.words = {ZS_OP_POSD, 2, 3, 0, 0, 0, 1, 1, 0, 2, 1, 1};
    m.row(psd, 'G');
    return m;
}

bool anyMapped(std::initializer_list<const char*> libraries) {
    for (const char* l : libraries)
        if (mapped(l)) return true;
    return false;
}

// 0 when COIN-OR came with the first linear solve only and DSDP with the first
// semi-definite one; which step went wrong otherwise.
int loadInTurn() {
    const auto coin = {"libClp.so.1", "libCbc.so.3", "libCoinUtils.so.3", "liblapack.so.3"};
    {
        Session s;
        if (linearModel(false).load(s.model) != ZS_OK) return 1;
    }
    if (anyMapped(coin) || mapped("libdsdp-5.8gf.so")) return 2;
    {
        Session s;
        if (linearModel(true).load(s.model) != ZS_OK) return 3;
        std::int32_t status = 0;
        if (ZSoptimize(s.model, ZS_METHOD_FREE, &status) != ZS_OK) return 4;
        if (status != ZS_STATUS_OPTIMAL) return 40 + status;
    }
    if (!mapped("libCbc.so.3") || mapped("libdsdp-5.8gf.so")) return 5;
    Session s;
    if (semidefiniteModel().load(s.model) != ZS_OK) return 6;
    std::int32_t status = 0;
    if (ZSoptimize(s.model, ZS_METHOD_FREE, &status) != ZS_OK) return 7;
    double objective = 0;
    if (status != ZS_STATUS_OPTIMAL || ZSgetInfo(s.model, ZS_DINFO_POBJ, &objective) != ZS_OK ||
        std::abs(objective - 1) > 1e-5)
        return 8;
    return mapped("libdsdp-5.8gf.so") ? 0 : 9;
}

TEST(SolverModules, CoinOrAndDsdpComeWithTheirFirstSolve) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(loadInTurn()), testing::ExitedWithCode(0), "");
}

// A module that cannot be opened: every file tried is named with the loader's reason, and
// that is the text of the code its entries then answer.
TEST(SolverModules, AMissingModuleIsNamedInTheErrorText) {
    std::string failure;
    EXPECT_EQ(zumra::openModule({"/nonexistent/libfirst.so", "libsecond-not-here.so"}, failure),
              nullptr);
    EXPECT_NE(failure.find("/nonexistent/libfirst.so"), std::string::npos) << failure;
    EXPECT_NE(failure.find("libsecond-not-here.so"), std::string::npos) << failure;
    zumra::noteModuleFailure(failure);
    char text[ZS_MAX_ERROR_MESSAGE_LENGTH];
    ASSERT_EQ(ZSgetErrorMessage(0, ZS_ERR_MODULE_MISSING, text, sizeof text), ZS_OK);
    EXPECT_EQ(std::string(text), "A solver's libraries could not be opened. " + failure);
    zumra::noteModuleFailure("");
}

TEST(SolverModules, OnlyANonlinearSolveLoadsTheNonlinearSolvers) {
    // A fresh process: other tests of this binary may have loaded them already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(solveInTurn()), testing::ExitedWithCode(0), "");
}

}  // namespace
