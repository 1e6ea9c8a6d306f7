// The nonlinear solvers' libraries are loaded by the first nonlinear solve only: a process
// that solves linear and integer models never maps them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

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

TEST(SolverModules, OnlyANonlinearSolveLoadsTheNonlinearSolvers) {
    // A fresh process: other tests of this binary may have loaded them already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(solveInTurn()), testing::ExitedWithCode(0), "");
}

}  // namespace
