// Environments, models, handles, error texts, version and logs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

TEST(SolverEnvironment, CreateAndDeleteClearHandles) {
    std::int32_t rc = -1;
    ZSenv env = ZScreateEnvProdCode(&rc, 7);
    ASSERT_EQ(rc, ZS_OK);
    ASSERT_NE(env, 0u);
    ZSmodel model = ZScreateModel(env, &rc);
    ASSERT_EQ(rc, ZS_OK);
    ASSERT_NE(model, 0u);

    // The delete calls take the handle's address and set the caller's variable to 0, which is what
    // the checks after them rely on.
    EXPECT_EQ(ZSdeleteModel(&model), ZS_OK);
    EXPECT_EQ(model, 0u);
    EXPECT_EQ(ZSdeleteEnv(&env), ZS_OK);
    EXPECT_EQ(env, 0u);
}

TEST(SolverEnvironment, DeletedAndUnknownHandlesAreRefused) {
    std::int32_t rc = 0;
    ZSenv env = ZScreateEnv(&rc);
    ZSmodel model = ZScreateModel(env, &rc);
    // Deleting zeroes only the variable passed in, so these copies keep the old handle values and
    // let the test present them again.
    ZSmodel stale = model;
    ZSenv staleEnv = env;
    ASSERT_EQ(ZSdeleteModel(&model), ZS_OK);
    ASSERT_EQ(ZSdeleteEnv(&env), ZS_OK);

    EXPECT_EQ(ZSdeleteModel(&stale), ZS_ERR_INVALID_HANDLE);
    EXPECT_EQ(ZSdeleteEnv(&staleEnv), ZS_ERR_INVALID_HANDLE);
    // Creation reports failure twice: the returned handle is 0 and the code goes to rc.
    EXPECT_EQ(ZScreateModel(staleEnv, &rc), 0u);
    EXPECT_EQ(rc, ZS_ERR_INVALID_HANDLE);
    std::int32_t n = 0;
    EXPECT_EQ(ZSgetDimensions(stale, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
              ZS_ERR_INVALID_HANDLE);
    EXPECT_EQ(ZSsetModelIntParameter(12345, ZS_IPARAM_LP_PRESOLVE, 0), ZS_ERR_INVALID_HANDLE);
    // A null pointer is a bad argument, a different error from a handle that names nothing.
    EXPECT_EQ(ZSdeleteModel(nullptr), ZS_ERR_INVALID_ARGUMENT);
}

TEST(SolverEnvironment, ModelOutlivesItsEnvironment) {
    std::int32_t rc = 0;
    ZSenv env = ZScreateEnv(&rc);
    // Set before the model is created: the model starts with the environment's value and must
    // still give it back once the environment is gone.
    ZSsetEnvIntParameter(env, ZS_IPARAM_LP_PRESOLVE, 0);
    ZSmodel model = ZScreateModel(env, &rc);
    ASSERT_EQ(ZSdeleteEnv(&env), ZS_OK);
    std::int32_t value = -1;
    EXPECT_EQ(ZSgetModelIntParameter(model, ZS_IPARAM_LP_PRESOLVE, &value), ZS_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ZSdeleteModel(&model), ZS_OK);
}

TEST(SolverEnvironment, CopyHoldsTheSameProblemAndParameters) {
    Session s;
    ModelText m(2, 0.0, 10.0);
    m.objective(m.list().term(1.0, 0, true).term(2.0, 1));
    // The right side is part of the row's expression: x0 + x1 - 4, compared with 0.
    m.row(m.list().term(1.0, 0, true).term(1.0, 1).num(4.0).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    ASSERT_EQ(ZSsetModelDouParameter(s.model, ZS_DPARAM_MIP_RELOPTTOL, 0.25), ZS_OK);

    std::int32_t rc = -1;
    ZSmodel copy = ZScopyModel(s.model, &rc);
    ASSERT_EQ(rc, ZS_OK);
    std::int32_t nv = 0, nc = 0;
    // Outputs that are not wanted are passed as null.
    ASSERT_EQ(ZSgetDimensions(copy, &nv, &nc, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
              ZS_OK);
    EXPECT_EQ(nv, 2);
    EXPECT_EQ(nc, 1);
    double tol = 0;
    ZSgetModelDouParameter(copy, ZS_DPARAM_MIP_RELOPTTOL, &tol);
    EXPECT_EQ(tol, 0.25);

    // The copy is independent of its source.
    const std::int32_t idx = 0;
    // Lowering the bound of column 0 in the copy must leave the source at the 10 it was built
    // with, so both are read back and compared.
    const double ub = 3.0;
    ASSERT_EQ(ZSmodifyUpperBounds(copy, 1, &idx, &ub), ZS_OK);
    double up[2] = {}, upSource[2] = {};
    ZSgetLPData(copy, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, up);
    ZSgetLPData(s.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, upSource);
    EXPECT_EQ(up[0], 3.0);
    EXPECT_EQ(upSource[0], 10.0);
    ZSdeleteModel(&copy);
}

TEST(SolverEnvironment, ErrorMessages) {
    char text[ZS_MAX_ERROR_MESSAGE_LENGTH];
    struct Case {
        std::int32_t code;
        const char* text;
    } cases[] = {
        {ZS_ERR_NO_MEMORY, "Out of memory."},
        {ZS_ERR_INTERRUPTED, "The solve was interrupted."},
        {ZS_ERR_FORMAT_NOT_AVAILABLE, "The model file format is not available."},
        {ZS_ERR_NONLINEAR_IN_LINEAR_LOAD, "A nonlinear row was given to a linear load."},
        {ZS_ERR_NUMERIC, "A numeric error occurred while evaluating a row."},
    };
    for (const auto& c : cases) {
        // Messages are looked up with 0 in place of an environment handle, so they can be had even
        // when no environment could be created.
        ASSERT_EQ(ZSgetErrorMessage(0, c.code, text, sizeof text), ZS_OK) << c.code;
        EXPECT_STREQ(text, c.text);
    }
    // An unknown code returns an error and still fills the buffer, so a caller that prints the
    // text without checking gets something readable.
    EXPECT_EQ(ZSgetErrorMessage(0, 987654, text, sizeof text), ZS_ERR_INVALID_ARGUMENT);
    EXPECT_STREQ(text, "Unknown error code.");

    // Five bytes hold four characters and the terminating zero, so "Out of memory." is cut to "Out
    // " with its space.
    char small[5];
    ASSERT_EQ(ZSgetErrorMessage(0, ZS_ERR_NO_MEMORY, small, sizeof small), ZS_OK);
    EXPECT_STREQ(small, "Out ");
}

TEST(SolverEnvironment, VersionInfo) {
    char version[32], date[32];
    ASSERT_EQ(ZSgetVersionInfo(version, sizeof version, date, sizeof date), ZS_OK);
    EXPECT_GT(std::strlen(version), 0u);
    EXPECT_GT(std::strlen(date), 0u);
}

TEST(SolverEnvironment, OutsideSolverModulesAreNotOffered) {
    Session s;
    // Solver 0 with an empty path is accepted, while a real choice of module is refused; the last
    // call shows that even the accepted arguments need a valid environment.
    EXPECT_EQ(ZSsetXSolverLibrary(s.env, 0, ""), ZS_OK);
    EXPECT_EQ(ZSsetXSolverLibrary(s.env, 10, "/opt/solvers"), ZS_ERR_NOT_AVAILABLE);
    EXPECT_EQ(ZSsetXSolverLibrary(0, 0, ""), ZS_ERR_INVALID_HANDLE);
}

TEST(SolverEnvironment, ErrorRowIndexOnlyAfterANumericError) {
    Session s;
    // 99 is a marker: the refused call must leave the output as it was.
    std::int32_t row = 99;
    EXPECT_EQ(ZSgetErrorRowIndex(s.model, &row), ZS_ERR_NOT_AVAILABLE);
    EXPECT_EQ(row, 99);
}

// Collects what a log callback receives. The function is static so that it fits a plain function
// pointer, and the data pointer leads back to the object, which therefore has to outlive the reads
// that log to it.
struct LogLines {
    std::vector<std::string> lines;
    std::uint64_t owner = 0;
    static void collect(std::uint64_t handle, const char* line, void* data) {
        auto* self = static_cast<LogLines*>(data);
        self->owner = handle;
        self->lines.emplace_back(line);
    }
};

std::string writeBadMps() {
    const std::string file = ::testing::TempDir() + "zumra_log_bad.mps";
    std::ofstream out(file);
    // Column X refers to row R9, which ROWS does not declare, so the read fails and has something
    // to log. The stream closes as the function returns, before a caller opens the file.
    out << "NAME          BAD\nROWS\n N  OBJ\n L  R1\nCOLUMNS\n    X  R9  1.0\nRHS\n"
           "    RHS  R1  1.0\nENDATA\n";
    return file;
}

TEST(SolverEnvironment, ReaderMessagesGoToTheModelLogElseTheEnvironmentLog) {
    Session s;
    const std::string file = writeBadMps();
    LogLines envLog, modelLog;
    // With no callback on the model itself, its messages reach the environment's callback, under
    // the environment's handle.
    ASSERT_EQ(ZSsetEnvLogFunc(s.env, &LogLines::collect, &envLog), ZS_OK);
    EXPECT_NE(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
    EXPECT_FALSE(envLog.lines.empty());
    EXPECT_EQ(envLog.owner, s.env);

    // Emptied so that a line found here later can come only from the second read, which the
    // model's own callback should take alone.
    envLog.lines.clear();
    ASSERT_EQ(ZSsetModelLogFunc(s.model, &LogLines::collect, &modelLog), ZS_OK);
    EXPECT_NE(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
    EXPECT_FALSE(modelLog.lines.empty());
    EXPECT_EQ(modelLog.owner, s.model);
    EXPECT_TRUE(envLog.lines.empty());
    for (const auto& line : modelLog.lines) EXPECT_EQ(line.find('\n'), std::string::npos);
    std::remove(file.c_str());
}

TEST(SolverEnvironment, ModelsOfOneEnvironmentWorkOnThreadsAtOnce) {
    std::int32_t rc = 0;
    ZSenv env = ZScreateEnv(&rc);
    // Each model created below starts with 2, so a copy showing another value has picked up a
    // change made elsewhere.
    ZSsetEnvIntParameter(env, ZS_IPARAM_MIP_HEULEVEL, 2);
    constexpr int kThreads = 8;
    // Ints rather than bools: vector<bool> packs its elements into shared words, and threads
    // writing neighbouring flags would race.
    std::vector<int> ok(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread's number is captured by value because the loop goes on changing t; the rest
        // is shared by reference and lives until the joins.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                std::int32_t err = 0;
                ZSmodel model = ZScreateModel(env, &err);
                // Each thread uses a different number of columns, so a model mixed up with another
                // thread's shows in nv. The row uses column t, the last one.
                ModelText m(t + 1, 0.0, 5.0);
                m.objective(m.list().term(1.0, 0, true));
                m.row(m.list().var(t).num(1.0).op(ZS_OP_MINUS), 'L');
                // An early return leaves the thread's flag at 0, and the main thread reports it
                // after the join.
                if (m.load(model) != ZS_OK) return;
                ZSmodel copy = ZScopyModel(model, &err);
                std::int32_t nv = 0, heu = 0;
                ZSgetDimensions(copy, &nv, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr);
                // Changed after the copy was taken: the copy must keep 2 whatever the thread
                // writes into the original.
                ZSsetModelIntParameter(model, ZS_IPARAM_MIP_HEULEVEL, t);
                ZSgetModelIntParameter(copy, ZS_IPARAM_MIP_HEULEVEL, &heu);
                if (nv != t + 1 || heu != 2) return;
                ZSdeleteModel(&copy);
                ZSdeleteModel(&model);
            }
            ok[static_cast<std::size_t>(t)] = 1;
        });
    }
    // Joining comes first, as the threads still use the environment and write the flags read
    // below.
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(ok[static_cast<std::size_t>(t)], 1) << t;
    ZSdeleteEnv(&env);
}

}  // namespace
