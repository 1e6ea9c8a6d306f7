// Model files: MPS and LP reading and writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

const std::string kSamples = "/usr/share/coin/Data/Sample/";

bool exists(const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0;
}

std::string temp(const char* name) { return ::testing::TempDir() + name; }

// Everything the linear read-back gives, for comparing two models.
struct Linear {
    std::int32_t nvars = 0, ncons = 0, nz = 0, sense = 0;
    double constant = 0;
    std::vector<double> cost, rhs, values, lower, upper;
    std::vector<std::int32_t> start, rows;
    std::vector<char> types, vartypes;
};

// The same structure, and numbers equal up to the last digit a file keeps.
void expectSame(const Linear& a, const Linear& b) {
    EXPECT_EQ(a.nvars, b.nvars);
    EXPECT_EQ(a.ncons, b.ncons);
    EXPECT_EQ(a.nz, b.nz);
    EXPECT_EQ(a.sense, b.sense);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.types, b.types);
    EXPECT_EQ(a.vartypes, b.vartypes);
    auto near = [](const std::vector<double>& x, const std::vector<double>& y, const char* what) {
        ASSERT_EQ(x.size(), y.size()) << what;
        for (std::size_t k = 0; k < x.size(); ++k)
            EXPECT_NEAR(x[k], y[k], 1e-15 * std::max(1.0, std::fabs(x[k]))) << what << ' ' << k;
    };
    EXPECT_NEAR(a.constant, b.constant, 1e-15);
    near(a.cost, b.cost, "cost");
    near(a.rhs, b.rhs, "rhs");
    near(a.values, b.values, "values");
    near(a.lower, b.lower, "lower");
    near(a.upper, b.upper, "upper");
}

double solvedObjective(ZSmodel m, bool integer) {
    std::int32_t status = 0;
    double objective = 0;
    if (integer) {
        EXPECT_EQ(ZSsolveMIP(m, &status), ZS_OK);
        ZSgetInfo(m, ZS_DINFO_MIP_OBJ, &objective);
    } else {
        EXPECT_EQ(ZSoptimize(m, ZS_METHOD_FREE, &status), ZS_OK);
        ZSgetInfo(m, ZS_DINFO_POBJ, &objective);
    }
    return objective;
}

Linear linear(ZSmodel m) {
    Linear l;
    EXPECT_EQ(ZSgetDimensions(m, &l.nvars, &l.ncons, nullptr, &l.nz, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
              ZS_OK);
    const auto n = static_cast<std::size_t>(l.nvars), r = static_cast<std::size_t>(l.ncons),
               z = static_cast<std::size_t>(l.nz);
    l.cost.resize(n);
    l.lower.resize(n);
    l.upper.resize(n);
    l.start.resize(n + 1);
    l.vartypes.resize(n);
    l.rhs.resize(r);
    l.types.resize(r);
    l.values.resize(z);
    l.rows.resize(z);
    EXPECT_EQ(ZSgetLPData(m, &l.sense, &l.constant, l.cost.data(), l.rhs.data(), l.types.data(),
                          l.start.data(), nullptr, l.values.data(), l.rows.data(), l.lower.data(),
                          l.upper.data()),
              ZS_OK);
    ZSgetVarType(m, l.vartypes.data());
    return l;
}

TEST(SolverFiles, SampleFilesReadWithTheirSizes) {
    struct Case {
        const char* file;
        std::int32_t rows, cols, integers;
    } cases[] = {
        {"afiro.mps", 27, 32, 0},
        {"p0033.mps", 16, 33, 33},
        {"exmip1.mps", 5, 8, 2},
    };
    for (const auto& c : cases) {
        const std::string file = kSamples + c.file;
        if (!exists(file)) GTEST_SKIP() << "sample data not installed";
        Session s;
        ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK) << c.file;
        const Linear l = linear(s.model);
        EXPECT_EQ(l.ncons, c.rows) << c.file;
        EXPECT_EQ(l.nvars, c.cols) << c.file;
        std::int32_t ints = 0;
        for (char t : l.vartypes) ints += t != 'C';
        EXPECT_EQ(ints, c.integers) << c.file;
    }
}

TEST(SolverFiles, RangesAndNamesOfAFixedFormatFile) {
    const std::string file = kSamples + "exmip1.mps";
    if (!exists(file)) GTEST_SKIP() << "sample data not installed";
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
    const Linear l = linear(s.model);
    // ROW01 >= 2.5, ROW02 <= 2.1, ROW03 = 4, ROW04 in [1.8, 5], ROW05 in [3, 15].
    EXPECT_EQ(std::string(l.types.begin(), l.types.end()), "GLEGG");
    EXPECT_EQ(l.rhs[0], 2.5);
    EXPECT_EQ(l.rhs[3], 1.8);
    EXPECT_EQ(l.rhs[4], 3.0);
    EXPECT_EQ(l.lower[0], 2.5);
    EXPECT_EQ(l.upper[1], 4.1);
    EXPECT_GE(l.upper[5], 1e30);  // no upper bound
    EXPECT_EQ(l.vartypes[2], 'B');
    char name[16];
    ZSgetConstraintNameI(s.model, 3, name, sizeof name);
    EXPECT_STREQ(name, "ROW04");
    ZSgetVariableNameJ(s.model, 7, name, sizeof name);
    EXPECT_STREQ(name, "COL08");
}

TEST(SolverFiles, MpsWrittenAndReadBackIsTheSameModel) {
    const std::string sample = kSamples + "exmip1.mps";
    if (!exists(sample)) GTEST_SKIP() << "sample data not installed";
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, sample.c_str(), ZS_MPS_FIXED), ZS_OK);
    const std::string file = temp("zumra_roundtrip.mps");
    ASSERT_EQ(ZSwriteMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
    Session t;
    ASSERT_EQ(ZSreadMPSFile(t.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
    // A range is written as its width, so the far side may move in the last digit.
    expectSame(linear(s.model), linear(t.model));
    EXPECT_NEAR(solvedObjective(s.model, true), solvedObjective(t.model, true), 1e-9);
    std::remove(file.c_str());
}

TEST(SolverFiles, LoadedModelWrittenAsMpsAndReadBack) {
    // max 3 x + 2 y + 1, x + y <= 4, x + 3 y <= 6, integer y, with names, constants with
    // digits that need the writer's full precision.
    Session s;
    ModelText m(2, 0.0, 10.0);
    m.vartype[1] = 'I';
    m.objective(m.list().term(3.0, 0, true).term(2.0, 1).num(1.0).op(ZS_OP_PLUS), ZS_MAX);
    m.row(m.list().term(1.0, 0, true).term(1.0, 1).num(4.0).op(ZS_OP_MINUS), 'L');
    m.row(m.list().term(1.0 / 3.0, 0, true).term(3.0, 1).num(6.1).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    const char* rows[2] = {"CAP", "MIX"};
    const char* cols[2] = {"X", "Y"};
    ZSloadNameData(s.model, "T", "PROFIT", nullptr, nullptr, nullptr, rows, cols, nullptr);

    for (std::int32_t format : {ZS_MPS_FIXED, ZS_MPS_FREE}) {
        const std::string file = temp("zumra_loaded.mps");
        ASSERT_EQ(ZSwriteMPSFile(s.model, file.c_str(), format), ZS_OK);
        Session t;
        ASSERT_EQ(ZSreadMPSFile(t.model, file.c_str(), format), ZS_OK);
        Linear a = linear(s.model), b = linear(t.model);
        // Files hold minimisation: the objective comes back negated.
        EXPECT_EQ(b.sense, ZS_MIN);
        for (double& c : b.cost) c = -c;
        b.constant = -b.constant;
        b.sense = a.sense;
        expectSame(a, b);
        char name[16];
        ZSgetConstraintNameI(t.model, 1, name, sizeof name);
        EXPECT_STREQ(name, "MIX");
        std::remove(file.c_str());
    }
}

TEST(SolverFiles, QuadraticObjectiveSurvivesTheFile) {
    // min x^2 + x y + 2 y^2 - x, x + y >= 1.
    Session s;
    ModelText m(2, -10.0, 10.0);
    m.objective(m.list()
                    .var(0)
                    .op(ZS_OP_SQR)
                    .var(0)
                    .var(1)
                    .op(ZS_OP_MULTIPLY)
                    .op(ZS_OP_PLUS)
                    .num(2.0)
                    .var(1)
                    .op(ZS_OP_SQR)
                    .op(ZS_OP_MULTIPLY)
                    .op(ZS_OP_PLUS)
                    .var(0)
                    .op(ZS_OP_MINUS));
    m.row(m.list().var(0).var(1).op(ZS_OP_PLUS).num(1.0).op(ZS_OP_MINUS), 'G');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    const std::string file = temp("zumra_quad.mps");
    ASSERT_EQ(ZSwriteMPSFile(s.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    Session t;
    ASSERT_EQ(ZSreadMPSFile(t.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    auto quad = [](ZSmodel model) {
        std::int32_t n = 0;
        ZSgetDimensions(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &n,
                        nullptr, nullptr, nullptr);
        std::vector<std::int32_t> r(static_cast<std::size_t>(n)), a(r.size()), b(r.size());
        std::vector<double> c(r.size());
        ZSgetQCData(model, r.data(), a.data(), b.data(), c.data());
        std::ostringstream out;
        for (std::size_t k = 0; k < r.size(); ++k)
            out << r[k] << ':' << a[k] << ',' << b[k] << '=' << c[k] << ' ';
        return out.str();
    };
    EXPECT_EQ(quad(t.model), "-1:0,0=2 -1:0,1=1 -1:1,1=4 ");
    EXPECT_EQ(quad(s.model), quad(t.model));
    std::remove(file.c_str());
}

TEST(SolverFiles, LpFileHoldsTheSameProblemAsItsMpsTwin) {
    // The LP twin states the ranges with columns of their own: the optimum is what agrees.
    const std::string mps = kSamples + "exmip1.mps", lp = kSamples + "exmip1.lp";
    if (!exists(mps) || !exists(lp)) GTEST_SKIP() << "sample data not installed";
    Session a, b;
    ASSERT_EQ(ZSreadMPSFile(a.model, mps.c_str(), ZS_MPS_FIXED), ZS_OK);
    ASSERT_EQ(ZSreadLPFile(b.model, lp.c_str()), ZS_OK);
    const Linear lb = linear(b.model);
    EXPECT_EQ(lb.nvars, 10);
    EXPECT_EQ(lb.ncons, 5);
    EXPECT_NEAR(solvedObjective(a.model, true), solvedObjective(b.model, true), 1e-9);
}

TEST(SolverFiles, LpFileWrittenAndReadBack) {
    Session s;
    ModelText m(3, 0.0, 8.0);
    m.vartype[2] = 'B';
    m.upper[2] = 1.0;
    m.objective(m.list().term(1.5, 0, true).term(-2.0, 1).term(4.0, 2).num(2.0).op(ZS_OP_PLUS));
    m.row(m.list().term(1.0, 0, true).term(1.0, 1).num(5.0).op(ZS_OP_MINUS), 'L');
    m.row(m.list().term(2.0, 1, true).term(-1.0, 2).num(1.0).op(ZS_OP_MINUS), 'G');
    m.row(m.list().term(1.0, 0, true).term(1.0, 2).num(3.0).op(ZS_OP_MINUS), 'E');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    const std::string file = temp("zumra_written.lp");
    ASSERT_EQ(ZSwriteLPFile(s.model, file.c_str()), ZS_OK);
    Session t;
    ASSERT_EQ(ZSreadLPFile(t.model, file.c_str()), ZS_OK);
    expectSame(linear(s.model), linear(t.model));
    std::remove(file.c_str());

    // Ranged rows become two rows in this format; the problem stays the same.
    const std::string mps = kSamples + "exmip1.mps";
    if (!exists(mps)) return;
    Session a, b;
    ASSERT_EQ(ZSreadMPSFile(a.model, mps.c_str(), ZS_MPS_FIXED), ZS_OK);
    ASSERT_EQ(ZSwriteLPFile(a.model, file.c_str()), ZS_OK);
    ASSERT_EQ(ZSreadLPFile(b.model, file.c_str()), ZS_OK);
    EXPECT_EQ(linear(b.model).ncons, 7);
    EXPECT_NEAR(solvedObjective(a.model, true), solvedObjective(b.model, true), 1e-9);
    std::remove(file.c_str());
}

TEST(SolverFiles, FailuresTellWhatWentWrong) {
    Session s;
    EXPECT_EQ(ZSreadMPSFile(s.model, "/no/such/file.mps", ZS_MPS_FIXED), ZS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(ZSreadLPFile(s.model, "/no/such/file.lp"), ZS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(ZSreadMPSFile(s.model, "/no/such/file.mps", 7), ZS_ERR_INVALID_FILE_FORMAT_OPTION);

    const std::string bad = temp("zumra_syntax.mps");
    {
        std::ofstream out(bad);
        out << "NAME          BAD\nROWS\n N  OBJ\n L  R1\nCOLUMNS\n    X         R1"
               "        1.0\n    X         NOROW     1.0\nRHS\n    RHS       R1        1.0\n"
               "ENDATA\n";
    }
    EXPECT_EQ(ZSreadMPSFile(s.model, bad.c_str(), ZS_MPS_FIXED), ZS_ERR_FILE_SYNTAX);
    std::int32_t line = 0;
    char text[200];
    ASSERT_EQ(ZSgetFileError(s.model, &line, text, sizeof text), ZS_OK);
    EXPECT_GT(line, 0);
    std::remove(bad.c_str());

    EXPECT_EQ(ZSreadMPIFile(s.model, "/no/such/file.mpi"), ZS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(ZSwriteMPIFile(s.model, "x.mpi"), ZS_ERR_FORMAT_NOT_AVAILABLE);

    // A nonlinear model has no MPS form.
    ModelText m(1, 1.0, 2.0);
    m.objective(m.list().var(0).op(ZS_OP_EXP));
    ASSERT_EQ(m.load(s.model), ZS_OK);
    EXPECT_EQ(ZSwriteMPSFile(s.model, temp("zumra_nl.mps").c_str(), ZS_MPS_FIXED),
              ZS_ERR_FORMAT_NOT_AVAILABLE);
    EXPECT_EQ(ZSwriteMPSFile(s.model, "/no/such/dir/x.mps", 5), ZS_ERR_INVALID_FILE_FORMAT_OPTION);
}

TEST(SolverFiles, TextDumpListsEveryRow) {
    Session s;
    ModelText m(1, 1.0, 2.0);
    m.objective(m.list().var(0).op(ZS_OP_EXP));
    m.row(m.list().var(0).num(1.5).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    const std::string file = temp("zumra_dump.ztx");
    ASSERT_EQ(ZSwriteZUMRAFile(s.model, file.c_str()), ZS_OK);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("EXP"), std::string::npos);
    EXPECT_NE(text.str().find("PUSHNUM 0 (1.5)"), std::string::npos);
    EXPECT_NE(text.str().find("END"), std::string::npos);
    std::remove(file.c_str());
}

}  // namespace
