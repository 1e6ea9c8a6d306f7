// Status, information items and callbacks around a solve; the sample MPS models solved to
// their published optima; copies solved on several threads at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <omp.h>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

// The file names are appended directly, so the trailing slash is needed. Each test that reads from
// here first checks that its files exist and skips itself if they don't, so a machine without the
// samples reports skips, not failures.
const std::string kSamples = "/usr/share/coin/Data/Sample/";

// Each row is written as left side minus right side and compared with zero, with operands before
// their operator: the first becomes x + y - 3 >= 0. Because x costs less than y, it goes up to its
// limit of 2 and y covers the remaining 1, which gives 2 + 2 * 1 = 4. Other tests rely on that
// objective and on the model's counts, so a change here must be carried over to them.
ModelText tinyLp() {
    // min x + 2y  s.t.  x + y >= 3;  x <= 2: x = 2, y = 1, objective 4.
    ModelText m(2);
    m.objective(m.list().term(1, 0, true).term(2, 1));
    m.row(m.list().term(1, 0, true).term(1, 1).num(3).op(ZS_OP_MINUS), 'G');
    m.row(m.list().var(0).num(2).op(ZS_OP_MINUS), 'L');
    return m;
}

TEST(SolveStatus, BeforeASolveTheModelIsLoadedAndHasNoValues) {
    Session s;
    std::int32_t status = 0;
    ASSERT_EQ(ZSgetInfo(s.model, ZS_IINFO_MODEL_STATUS, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_UNLOADED);
    ASSERT_EQ(tinyLp().load(s.model), ZS_OK);
    // Loading must move all three status items on together, even though this model has no integer
    // variables.
    for (std::int32_t item : {ZS_IINFO_MODEL_STATUS, ZS_IINFO_MIP_STATUS, ZS_IINFO_GOP_STATUS}) {
        ASSERT_EQ(ZSgetInfo(s.model, item, &status), ZS_OK) << item;
        EXPECT_EQ(status, ZS_STATUS_LOADED) << item;
    }
    ASSERT_EQ(ZSgetSolutionStatus(s.model, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_LOADED);
    // A loaded but unsolved model must refuse every value query below with the same code. The
    // refusal is what is tested, so passing x for both range outputs does no harm.
    double obj = 0;
    EXPECT_EQ(ZSgetInfo(s.model, ZS_DINFO_POBJ, &obj), ZS_ERR_NO_SOLUTION);
    EXPECT_EQ(ZSgetObjective(s.model, &obj), ZS_ERR_NO_SOLUTION);
    std::vector<double> x(2);
    EXPECT_EQ(ZSgetPrimalSolution(s.model, x.data()), ZS_ERR_NO_SOLUTION);
    EXPECT_EQ(ZSgetObjectiveRanges(s.model, x.data(), x.data()), ZS_ERR_NO_SOLUTION);
}

TEST(SolveStatus, ModelCountsAndUnknownItems) {
    Session s;
    ASSERT_EQ(tinyLp().load(s.model), ZS_OK);
    struct Case {
        std::int32_t item;
        std::int32_t value;
    };
    // The three nonzeros are x and y in the first row and x in the second. The constants 3 and 2
    // are right sides and don't count.
    const Case cases[] = {{ZS_IINFO_NUM_VARS, 2}, {ZS_IINFO_NUM_CONS, 2},
                          {ZS_IINFO_NUM_NONZ, 3}, {ZS_IINFO_NUM_INT, 0},
                          {ZS_IINFO_NUM_BIN, 0},  {ZS_IINFO_MODEL_TYPE, ZS_MODELTYPE_LP}};
    for (const Case& c : cases) {
        // Starting at -1 means a call that answers ZS_OK without writing anything still fails the
        // cases that expect 0.
        std::int32_t v = -1;
        ASSERT_EQ(ZSgetInfo(s.model, c.item, &v), ZS_OK) << c.item;
        EXPECT_EQ(v, c.value) << c.item;
    }
    std::int32_t v = 0;
    // Three different refusals: an item code that doesn't exist, a real item that is readable only
    // inside a callback, and a handle of 0.
    EXPECT_EQ(ZSgetInfo(s.model, 99999, &v), ZS_ERR_INVALID_INFO_ITEM);
    EXPECT_EQ(ZSgetInfo(s.model, ZS_IINFO_CB_ITER, &v), ZS_ERR_NOT_IN_CALLBACK);
    EXPECT_EQ(ZSgetInfo(0, ZS_IINFO_NUM_VARS, &v), ZS_ERR_INVALID_HANDLE);
    std::int32_t status = 0;
    EXPECT_EQ(ZSoptimize(0, ZS_METHOD_FREE, &status), ZS_ERR_INVALID_HANDLE);
}

TEST(SolveStatus, UnloadedModelCannotBeSolved) {
    Session s;
    std::int32_t status = 0;
    EXPECT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_ERR_NOT_LOADED);
    EXPECT_EQ(ZSsolveMIP(s.model, &status), ZS_ERR_NOT_LOADED);
}

// Filled by watch through the callback's data pointer. The status and objective are overwritten on
// each call, so after a solve they hold what the last successful reads saw, while locations keeps
// the whole sequence.
struct Seen {
    int calls = 0;
    int itemsOk = 0;
    std::int32_t lastStatus = 0;
    double lastObjective = 0;
    std::vector<std::int32_t> locations;
};

std::int32_t watch(ZSmodel model, std::int32_t location, void* data) {
    auto* seen = static_cast<Seen*>(data);
    ++seen->calls;
    seen->locations.push_back(location);
    std::int32_t iters = -1;
    // The reads are chained, so itemsOk rises only when all three succeed. The test compares it
    // with calls, which reveals even a single failed read.
    if (ZSgetCallbackInfo(model, location, ZS_IINFO_CB_ITER, &iters) == ZS_OK &&
        ZSgetCallbackInfo(model, location, ZS_IINFO_CB_STATUS, &seen->lastStatus) == ZS_OK &&
        ZSgetCallbackInfo(model, location, ZS_DINFO_CB_OBJ, &seen->lastObjective) == ZS_OK)
        ++seen->itemsOk;
    // Zero lets the solve go on; stopAtOnce returns 1 to end it.
    return 0;
}

std::int32_t stopAtOnce(ZSmodel, std::int32_t, void*) {
    return 1;
}

TEST(SolveCallbacks, ProgressCallbackSeesTheSolveAndItsFinalStatus) {
    Session s;
    ASSERT_EQ(tinyLp().load(s.model), ZS_OK);
    Seen seen;
    ASSERT_EQ(ZSsetCallback(s.model, &watch, &seen), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_PRIMAL, &status), ZS_OK);
    // This has to be an ASSERT: calling back() on an empty locations vector below would be
    // undefined behaviour.
    ASSERT_GE(seen.calls, 1);
    EXPECT_EQ(seen.itemsOk, seen.calls);
    // The last callback must already report the status that ZSoptimize hands back, not an
    // intermediate one.
    EXPECT_EQ(seen.lastStatus, status);
    EXPECT_NEAR(seen.lastObjective, 4.0, 1e-9);
    EXPECT_EQ(seen.locations.back(), ZS_LOC_PRIMAL);

    // A null function removes the callback.
    ASSERT_EQ(ZSsetCallback(s.model, nullptr, nullptr), ZS_OK);
    // Clears the counts of the first solve, so that any call seen now can only come from the
    // second.
    seen = Seen{};
    ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_DUAL, &status), ZS_OK);
    EXPECT_EQ(seen.calls, 0);
}

// Runs inside the solve on the thread that makes the callback, so it records the OpenMP thread
// limit in force there at that moment.
int recordThreads(ZSmodel, std::int32_t, void* data) {
    static_cast<std::vector<int>*>(data)->push_back(omp_get_max_threads());
    return 0;
}

TEST(SolveThreads, TheLibrarysLoopsUseTheModelsThreadsAndTheCallerKeepsItsOwn) {
    // Read before any solve, as the baseline for both checks. If the caller has 8 threads, a
    // setting of 3 must show 3 during the solve and 8 again after it, while a setting of 0 must
    // show 8 throughout.
    const int callers = omp_get_max_threads();
    struct Case {
        std::int32_t setting;
        int during;
    } cases[] = {{1, 1}, {3, 3}, {0, callers}};
    for (const Case& c : cases) {
        Session s;
        ASSERT_EQ(tinyLp().load(s.model), ZS_OK);
        ASSERT_EQ(ZSsetModelIntParameter(s.model, ZS_IPARAM_NUM_THREADS, c.setting), ZS_OK);
        std::vector<int> seen;
        ASSERT_EQ(ZSsetCallback(s.model, &recordThreads, &seen), ZS_OK);
        std::int32_t status = 0;
        ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_DUAL, &status), ZS_OK);
        // Without this, a callback that never ran would leave the loop below with nothing to
        // check, and the test would pass.
        ASSERT_FALSE(seen.empty());
        for (int n : seen) EXPECT_EQ(n, c.during) << c.setting;
        EXPECT_EQ(omp_get_max_threads(), callers) << c.setting;
    }
}

TEST(SolveCallbacks, AStopRequestAnswersTheInterruptCode) {
    const std::string file = kSamples + "afiro.mps";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no sample models";
    // Each method gets a fresh session, so the interrupted first solve can't affect the second.
    for (std::int32_t method : {ZS_METHOD_PRIMAL, ZS_METHOD_DUAL}) {
        Session s;
        ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
        ASSERT_EQ(ZSsetCallback(s.model, &stopAtOnce, nullptr), ZS_OK);
        std::int32_t status = 0;
        EXPECT_EQ(ZSoptimize(s.model, method, &status), ZS_ERR_INTERRUPTED) << method;
    }
}

TEST(SolveLimits, IterationLimitLeavesAnUnfinishedStatus) {
    const std::string file = kSamples + "afiro.mps";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no sample models";
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
    ASSERT_EQ(ZSsetModelDouParameter(s.model, ZS_IPARAM_LP_ITRLMT, 2), ZS_OK);
    // Presolve can shrink a small model so far that two iterations would be enough to finish it,
    // and the limit would then never be reached.
    ASSERT_EQ(ZSsetModelIntParameter(s.model, ZS_IPARAM_LP_PRESOLVE, 0), ZS_OK);
    std::int32_t status = 0;
    // Reaching the limit is not an error: the call still returns ZS_OK, and only the status shows
    // that the solve is unfinished.
    ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_PRIMAL, &status), ZS_OK);
    EXPECT_TRUE(status == ZS_STATUS_FEASIBLE || status == ZS_STATUS_UNKNOWN) << status;
}

void collect(std::uint64_t, const char* line, void* data) {
    // emplace_back builds a std::string from the line, so the stored text doesn't depend on the
    // pointer after the callback returns.
    static_cast<std::vector<std::string>*>(data)->emplace_back(line);
}

TEST(SolveLog, SolverMessagesGoToTheModelsLogFunction) {
    const std::string lp = kSamples + "afiro.mps";
    const std::string mip = kSamples + "p0033.mps";
    if (!std::filesystem::exists(lp) || !std::filesystem::exists(mip)) GTEST_SKIP() << "no samples";
    // Both files go through ZSsolveMIP, so the log function is checked for a purely continuous
    // model as well as an integer one.
    for (const std::string& file : {lp, mip}) {
        Session s;
        ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
        std::vector<std::string> lines;
        ASSERT_EQ(ZSsetModelLogFunc(s.model, &collect, &lines), ZS_OK);
        std::int32_t status = 0;
        ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
        EXPECT_FALSE(lines.empty()) << file;
    }
}

// The integer flag selects both the solve call and the information item from which the objective
// is read.
struct Published {
    const char* file;
    double optimum;
    bool integer;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Published. Without it, failure messages would show the parameter as raw bytes.
void PrintTo(const Published& p, std::ostream* os) {
    *os << p.file;
}

class SampleModels : public ::testing::TestWithParam<Published> {};

TEST_P(SampleModels, SolveToTheirPublishedOptima) {
    const Published p = GetParam();
    const std::string file = kSamples + p.file;
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no " << file;
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
    std::int32_t status = 0;
    double obj = 0;
    if (p.integer) {
        ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
        EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
        ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_MIP_OBJ, &obj), ZS_OK);
    } else {
        ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
        EXPECT_TRUE(status == ZS_STATUS_OPTIMAL || status == ZS_STATUS_BASIC_OPTIMAL) << status;
        ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_POBJ, &obj), ZS_OK);
    }
    // The tolerance is relative for optima larger than 1 in size and absolute below that. For 7615
    // it is about 0.0076.
    EXPECT_NEAR(obj, p.optimum, 1e-6 * std::max(1.0, std::fabs(p.optimum)));
}

INSTANTIATE_TEST_SUITE_P(Netlib, SampleModels,
                         ::testing::Values(Published{"afiro.mps", -464.7531428571, false},
                                           Published{"brandy.mps", 1518.509896488, false},
                                           Published{"p0033.mps", 3089.0, true},
                                           Published{"p0201.mps", 7615.0, true},
                                           Published{"lseu.mps", 1120.0, true},
                                           Published{"exmip1.mps", 3.236842105263, true}),
                         [](const auto& info) {
                             // Test names can't contain a dot, so the extension is cut off:
                             // p0033.mps becomes p0033. Names must also be unique within the
                             // suite, so two entries may not differ in extension alone.
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(SolveParameters, EveryPricingRuleReachesTheSameOptimum) {
    const std::string file = kSamples + "brandy.mps";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no sample models";
    struct Case {
        std::int32_t method, code, value;
    };
    // Each case changes one parameter on a newly read model, leaving the others at their defaults.
    // The last two vary scaling and presolve instead of pricing, and must reach the same optimum.
    const Case cases[] = {{ZS_METHOD_PRIMAL, ZS_IPARAM_SPLEX_PPRICING, 0},
                          {ZS_METHOD_PRIMAL, ZS_IPARAM_SPLEX_PPRICING, 1},
                          {ZS_METHOD_DUAL, ZS_IPARAM_SPLEX_DPRICING, 0},
                          {ZS_METHOD_DUAL, ZS_IPARAM_SPLEX_DPRICING, 1},
                          {ZS_METHOD_DUAL, ZS_IPARAM_SPLEX_DPRICING, 2},
                          {ZS_METHOD_DUAL, ZS_IPARAM_SPLEX_DPRICING, 3},
                          {ZS_METHOD_DUAL, ZS_IPARAM_LP_SCALE, 0},
                          {ZS_METHOD_PRIMAL, ZS_IPARAM_LP_PRESOLVE, 0}};
    for (const Case& c : cases) {
        Session s;
        ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
        ASSERT_EQ(ZSsetModelIntParameter(s.model, c.code, c.value), ZS_OK) << c.code;
        std::int32_t status = 0;
        ASSERT_EQ(ZSoptimize(s.model, c.method, &status), ZS_OK);
        double obj = 0;
        ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_POBJ, &obj), ZS_OK);
        EXPECT_NEAR(obj, 1518.509896488, 1e-5) << c.code << " = " << c.value;
    }
}

TEST(SolveThreads, CopiesSolvedOnSeveralThreadsAtOnceAgree) {
    const std::string file = kSamples + "brandy.mps";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no sample models";
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
    const std::int32_t methods[] = {ZS_METHOD_PRIMAL, ZS_METHOD_DUAL, ZS_METHOD_BARRIER,
                                    ZS_METHOD_FREE};
    // The copies are made one after another on this thread, before any solve starts; only the
    // solves overlap.
    std::vector<ZSmodel> copies;
    for (std::size_t k = 0; k < std::size(methods); ++k) {
        std::int32_t rc = 0;
        copies.push_back(ZScopyModel(s.model, &rc));
        ASSERT_EQ(rc, ZS_OK);
    }
    // Both vectors get their full size before the threads start, so they never reallocate, and
    // each thread writes only its own element. That is why no lock is needed. The starting values
    // 0.0 and -1 are not passing results.
    std::vector<double> objective(copies.size(), 0.0);
    std::vector<std::int32_t> codes(copies.size(), -1);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < copies.size(); ++k)
        threads.emplace_back([&, k] {
            std::int32_t status = 0;
            codes[k] = ZSoptimize(copies[k], methods[k], &status);
            ZSgetInfo(copies[k], ZS_DINFO_POBJ, &objective[k]);
        });
    // All threads must be joined before the results are read and the copies deleted. Destroying a
    // std::thread that is still joinable would also end the program.
    for (auto& t : threads) t.join();
    for (std::size_t k = 0; k < copies.size(); ++k) {
        EXPECT_EQ(codes[k], ZS_OK) << k;
        EXPECT_NEAR(objective[k], 1518.509896488, 1e-5) << k;
        // The copies are bare handles held in a vector, which won't release them, so each is
        // deleted here once its results are checked.
        ZSdeleteModel(&copies[k]);
    }
}

}  // namespace
