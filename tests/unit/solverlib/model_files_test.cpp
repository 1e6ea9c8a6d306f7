// Model files: MPS and LP reading and writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

// Ends in a slash because file names are appended directly. Tests that need these samples skip
// themselves, or leave out that part, when a file is absent.
const std::string kSamples = "/usr/share/coin/Data/Sample/";

bool exists(const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0;
}

// The name is used as given, so tests that may run at the same time need different names.
std::string temp(const char* name) { return ::testing::TempDir() + name; }

// Everything the linear read-back gives, for comparing two models.
struct Linear {
    // The matrix is held by columns: the entries of column j are start[j] up to start[j + 1] in
    // `rows` and `values`, which is why `start` has one element more than there are columns.
    std::int32_t nvars = 0, ncons = 0, nz = 0, sense = 0;
    double constant = 0;
    std::vector<double> cost, rhs, values, lower, upper;
    std::vector<std::int32_t> start, rows;
    std::vector<char> types, vartypes;
};

// The same structure, and numbers equal up to the last digit a file keeps.
void expectSame(const Linear& a, const Linear& b) {
    // Structure is compared exactly, including the order of rows, columns and entries. Names are
    // not part of the comparison, so tests check them separately.
    EXPECT_EQ(a.nvars, b.nvars);
    EXPECT_EQ(a.ncons, b.ncons);
    EXPECT_EQ(a.nz, b.nz);
    EXPECT_EQ(a.sense, b.sense);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.types, b.types);
    EXPECT_EQ(a.vartypes, b.vartypes);
    // The tolerance is relative for large numbers and absolute below 1: for 6.1 it is 6.1e-15, for
    // 0.25 it is 1e-15. A size mismatch ends this lambda alone, so the other vectors are still
    // compared.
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

// `integer` selects both the solver and the matching objective query, as the two solves keep their
// results under different information codes. Models with integer or semicontinuous columns are
// solved with true.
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

// Two steps: the dimensions are read first, then the vectors are sized from them, because
// ZSgetLPData writes into buffers the caller provides.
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
    // One element more than the columns, for the end of the last column.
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
    // Column types come from a call of their own, since ZSgetLPData does not return them.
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
        {"exmip1.mps", 7, 8, 2},  // two ranged rows, each read as its two sides
    };
    for (const auto& c : cases) {
        const std::string file = kSamples + c.file;
        // GTEST_SKIP returns from the test, so one absent sample also ends the loop for the files
        // after it.
        if (!exists(file)) GTEST_SKIP() << "sample data not installed";
        Session s;
        ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK) << c.file;
        const Linear l = linear(s.model);
        EXPECT_EQ(l.ncons, c.rows) << c.file;
        EXPECT_EQ(l.nvars, c.cols) << c.file;
        std::int32_t ints = 0;
        // Counts each column not marked 'C', so binary columns are counted together with general
        // integers.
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
    // ROW01 >= 2.5, ROW02 <= 2.1, ROW03 = 4, ROW04 in [1.8, 5], ROW05 in [3, 15]: a
    // ranged row comes in as a >= row and a <= row.
    EXPECT_EQ(std::string(l.types.begin(), l.types.end()), "GLEGLGL");
    // Indices refer to the rows after splitting: ROW04 takes 3 and 4 and ROW05 takes 5 and 6, so a
    // file row's number no longer gives its index.
    EXPECT_EQ(l.rhs[0], 2.5);
    EXPECT_EQ(l.rhs[3], 1.8);
    EXPECT_EQ(l.rhs[4], 5.0);
    EXPECT_EQ(l.rhs[5], 3.0);
    EXPECT_EQ(l.rhs[6], 15.0);
    EXPECT_EQ(l.lower[0], 2.5);
    EXPECT_EQ(l.upper[1], 4.1);
    // An absent upper bound is stored as a very large number, so the test is for a threshold and
    // not for an exact value.
    EXPECT_GE(l.upper[5], 1e30);  // no upper bound
    EXPECT_EQ(l.vartypes[2], 'B');
    char name[16];
    // Row indices count from zero. The two sides of a ranged row need distinct names, made by
    // adding _LO and _UP to the name in the file.
    const std::pair<std::int32_t, const char*> rows[] = {
        {2, "ROW03"}, {3, "ROW04_LO"}, {4, "ROW04_UP"}, {5, "ROW05_LO"}, {6, "ROW05_UP"}};
    for (const auto& [i, expected] : rows) {
        ZSgetConstraintNameI(s.model, i, name, sizeof name);
        EXPECT_STREQ(name, expected);
    }
    // Index 7 is the last of the eight columns.
    ZSgetVariableNameJ(s.model, 7, name, sizeof name);
    EXPECT_STREQ(name, "COL08");
}

TEST(SolverFiles, MpsWrittenAndReadBackIsTheSameModel) {
    const std::string sample = kSamples + "exmip1.mps";
    if (!exists(sample)) GTEST_SKIP() << "sample data not installed";
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, sample.c_str(), ZS_MPS_FIXED), ZS_OK);
    const std::string file = temp("zumra_roundtrip.mps");
    // The format used for writing must be given again for reading, because the reader is told the
    // layout by its argument.
    ASSERT_EQ(ZSwriteMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
    Session t;
    ASSERT_EQ(ZSreadMPSFile(t.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
    // A range is written as its width, so the far side may move in the last digit.
    expectSame(linear(s.model), linear(t.model));
    // Solving both models checks that the data read back also means the same to the solver.
    EXPECT_NEAR(solvedObjective(s.model, true), solvedObjective(t.model, true), 1e-9);
    std::remove(file.c_str());
}

TEST(SolverFiles, LoadedModelWrittenAsMpsAndReadBack) {
    // max 3 x + 2 y + 1, x + y <= 4, x + 3 y <= 6, integer y, with names, constants with
    // digits that need the writer's full precision.
    Session s;
    ModelText m(2, 0.0, 10.0);
    m.vartype[1] = 'I';
    // The trailing constant 1 is a term of the objective and has to survive the file as the
    // objective's constant.
    m.objective(m.list().term(3.0, 0, true).term(2.0, 1).num(1.0).op(ZS_OP_PLUS), ZS_MAX);
    m.row(m.list().term(1.0, 0, true).term(1.0, 1).num(4.0).op(ZS_OP_MINUS), 'L');
    // As loaded, this row is x / 3 + 3 y <= 6.1. One third has no finite decimal form, so writing
    // it with too few digits would exceed the 1e-15 tolerance of expectSame.
    m.row(m.list().term(1.0 / 3.0, 0, true).term(3.0, 1).num(6.1).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    const char* rows[2] = {"CAP", "MIX"};
    const char* cols[2] = {"X", "Y"};
    // The title is T and the objective is named PROFIT. Row and column names are given in index
    // order, so MIX names row 1, which is looked up after reading back.
    ZSloadNameData(s.model, "T", "PROFIT", nullptr, nullptr, nullptr, rows, cols, nullptr);

    // Both formats go through the same file name, and the file is removed at the end of each pass
    // so that the second does not read the first one's output.
    for (std::int32_t format : {ZS_MPS_FIXED, ZS_MPS_FREE}) {
        const std::string file = temp("zumra_loaded.mps");
        ASSERT_EQ(ZSwriteMPSFile(s.model, file.c_str(), format), ZS_OK);
        Session t;
        // A fresh session makes sure that what is compared comes from the file and not from the
        // model that wrote it.
        ASSERT_EQ(ZSreadMPSFile(t.model, file.c_str(), format), ZS_OK);
        // The file states the sense: the objective comes back as it was.
        expectSame(linear(s.model), linear(t.model));
        EXPECT_EQ(linear(t.model).sense, ZS_MAX);
        // The optimum is 13, at x = 4 and y = 0: 3 * 4 + 2 * 0 + 1.
        EXPECT_NEAR(solvedObjective(s.model, true), solvedObjective(t.model, true), 1e-9);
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
    // Read as postfix: x squared, then x times y added, then 2 times y squared added, then x
    // subtracted. The linear term stays outside the quadratic data checked below.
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
    // Prints each quadratic entry as row:column,column=value, so that a whole set compares as one
    // string. The entry count is asked for first to size the four arrays.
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
    // Row -1 stands for the objective. The values are second derivatives, not the written
    // coefficients: x^2 gives 2, x y gives 1 and 2 y^2 gives 4.
    EXPECT_EQ(quad(t.model), "-1:0,0=2 -1:0,1=1 -1:1,1=4 ");
    // The first check fixes the expected values for the model that was read, and this one shows
    // that the loaded model reports the same.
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
    // The eight columns of the MPS model plus one for each of its two ranged rows make 10, while
    // the rows stay at 5 because none is split.
    EXPECT_EQ(lb.nvars, 10);
    EXPECT_EQ(lb.ncons, 5);
    EXPECT_NEAR(solvedObjective(a.model, true), solvedObjective(b.model, true), 1e-9);
}

TEST(SolverFiles, LpFileWrittenAndReadBack) {
    Session s;
    ModelText m(3, 0.0, 8.0);
    m.vartype[2] = 'B';
    m.upper[2] = 1.0;
    // The model has a constant in the objective, a negative cost, a binary column and one row of
    // each type, so a single comparison covers them all.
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
    // A plain return and not a skip, because the first half of the test has already run and its
    // result should count.
    if (!exists(mps)) return;
    Session a, b;
    ASSERT_EQ(ZSreadMPSFile(a.model, mps.c_str(), ZS_MPS_FIXED), ZS_OK);
    ASSERT_EQ(ZSwriteLPFile(a.model, file.c_str()), ZS_OK);
    ASSERT_EQ(ZSreadLPFile(b.model, file.c_str()), ZS_OK);
    // Five rows in the sample, two of them ranged and written as two rows each.
    EXPECT_EQ(linear(b.model).ncons, 7);
    EXPECT_NEAR(solvedObjective(a.model, true), solvedObjective(b.model, true), 1e-9);
    std::remove(file.c_str());
}

TEST(SolverFiles, FailuresTellWhatWentWrong) {
    Session s;
    EXPECT_EQ(ZSreadMPSFile(s.model, "/no/such/file.mps", ZS_MPS_FIXED), ZS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(ZSreadLPFile(s.model, "/no/such/file.lp"), ZS_ERR_FILE_NOT_FOUND);
    // The file does not exist either, so getting this code shows that the format option is checked
    // before the file is opened.
    EXPECT_EQ(ZSreadMPSFile(s.model, "/no/such/file.mps", 7), ZS_ERR_INVALID_FILE_FORMAT_OPTION);

    const std::string bad = temp("zumra_syntax.mps");
    {
        // The inner block closes the stream, which puts the whole text on disk before the reader
        // opens the file.
        std::ofstream out(bad);
        // Column X has an entry in NOROW, a row that the ROWS section does not declare.
        out << "NAME          BAD\nROWS\n N  OBJ\n L  R1\nCOLUMNS\n    X         R1"
               "        1.0\n    X         NOROW     1.0\nRHS\n    RHS       R1        1.0\n"
               "ENDATA\n";
    }
    EXPECT_EQ(ZSreadMPSFile(s.model, bad.c_str(), ZS_MPS_FIXED), ZS_ERR_FILE_SYNTAX);
    std::int32_t line = 0;
    char text[200];
    // The position and text of the failure are kept with the model, so they are asked for through
    // the same handle that failed to read.
    ASSERT_EQ(ZSgetFileError(s.model, &line, text, sizeof text), ZS_OK);
    EXPECT_GT(line, 0);
    std::remove(bad.c_str());

    EXPECT_EQ(ZSreadMPIFile(s.model, "/no/such/file.mpi"), ZS_ERR_FILE_NOT_FOUND);
    // None of the failed reads above left a model behind, so there is still nothing to write.
    EXPECT_EQ(ZSwriteMPIFile(s.model, "x.mpi"), ZS_ERR_NOT_LOADED);

    // A nonlinear model has no MPS form.
    ModelText m(1, 1.0, 2.0);
    // exp(x) is neither linear nor quadratic.
    m.objective(m.list().var(0).op(ZS_OP_EXP));
    ASSERT_EQ(m.load(s.model), ZS_OK);
    EXPECT_EQ(ZSwriteMPSFile(s.model, temp("zumra_nl.mps").c_str(), ZS_MPS_FIXED),
              ZS_ERR_FORMAT_NOT_AVAILABLE);
    // The model is nonlinear and the directory does not exist, yet the option is what gets
    // reported: it is checked first.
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
    // The dump shows a constant's index together with its value. The objective uses no constant,
    // so 1.5 is the first in the pool and has index 0.
    EXPECT_NE(text.str().find("PUSHNUM 0 (1.5)"), std::string::npos);
    EXPECT_NE(text.str().find("END"), std::string::npos);
    std::remove(file.c_str());
}

}  // namespace

namespace {

std::string writeText(const char* name, const std::string& text) {
    const std::string file = temp(name);
    // The stream is a temporary destroyed at the end of this statement, so the file is complete
    // and closed before its name is returned. An earlier file of that name is replaced.
    std::ofstream(file) << text;
    return file;
}

std::string fileText(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string title(ZSmodel m) {
    // The buffers start out zeroed, and the title is copied into the returned string before they
    // go out of scope.
    char t[64] = {}, o[64] = {};
    EXPECT_EQ(ZSgetNameData(m, t, sizeof t, o, sizeof o, nullptr, nullptr), ZS_OK);
    return t;
}

// max x + y + z with x + y in [1, 4] (a >= row), y in [3, 5] (a <= row), z in [2, 3.5]
// (an equality row with a positive range); every optimum sits on a far side.
const char* const kRanged =
    "NAME          RANGED\n"
    "ROWS\n"
    " N  OBJ\n"
    " G  R1\n"
    " L  R2\n"
    " E  R3\n"
    "COLUMNS\n"
    "    X         OBJ            1.0   R1             1.0\n"
    "    Y         OBJ            1.0   R1             1.0\n"
    "    Y         R2             1.0\n"
    "    Z         OBJ            1.0   R3             1.0\n"
    "RHS\n"
    "    RHS       R1             1.0   R2             5.0\n"
    "    RHS       R3             2.0\n"
    "RANGES\n"
    "    RNG       R1             3.0   R2             2.0\n"
    "    RNG       R3             1.5\n"
    "ENDATA\n";

TEST(SolverFiles, ObjectiveSenseIsReadAndWritten) {
    // max x with x <= 4, the sense as a section of its own line or on the section line.
    for (const char* sense : {"OBJSENSE\n    MAX\n", "OBJSENSE    MAXIMIZE\n"}) {
        const std::string file = writeText(
            "zumra_sense.mps", std::string("NAME          SENSE\n") + sense +
                                   "ROWS\n N  GAIN\n L  CAP\nCOLUMNS\n"
                                   "    X         GAIN           1.0   CAP            1.0\n"
                                   "RHS\n    RHS       CAP            4.0\nENDATA\n");
        // A new session for each spelling, so that a sense left from the first pass cannot make
        // the second succeed.
        Session s;
        ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK) << sense;
        EXPECT_EQ(linear(s.model).sense, ZS_MAX) << sense;
        // A reader that missed the sense would minimise and find 0 at x = 0, not 4.
        EXPECT_NEAR(solvedObjective(s.model, false), 4.0, 1e-9) << sense;
        std::remove(file.c_str());
    }
    // Lines after the section keep their numbers in the reader's messages: the first bad
    // line is line 9, the entry in a row that does not exist.
    const std::string bad = writeText(
        "zumra_sense_bad.mps",
        "NAME          BAD\nOBJSENSE\n    MAX\nROWS\n N  OBJ\n L  R1\nCOLUMNS\n"
        "    X         R1        1.0\n    X         NOROW     1.0\nRHS\n"
        "    RHS       R1        1.0\nENDATA\n");
    Session s;
    EXPECT_EQ(ZSreadMPSFile(s.model, bad.c_str(), ZS_MPS_FIXED), ZS_ERR_FILE_SYNTAX);
    std::int32_t line = 0;
    char text[200];
    // The line counts from 1 in the file as written, with the two lines of the OBJSENSE section
    // included.
    ASSERT_EQ(ZSgetFileError(s.model, &line, text, sizeof text), ZS_OK);
    EXPECT_EQ(line, 9);
    // The message is the offending line unchanged, a line break, and then the reason.
    EXPECT_EQ(std::string(text), "    X         NOROW     1.0\nrow NOROW is not in the ROWS section");
    std::remove(bad.c_str());
}

TEST(SolverFiles, RangedRowsKeepBothSidesThroughTheFile) {
    const std::string file = writeText("zumra_ranged.mps", kRanged);
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    EXPECT_EQ(linear(s.model).sense, ZS_MIN);
    // min x + y + z: the near sides, x + y >= 1 with y >= 3, z >= 2.
    EXPECT_NEAR(solvedObjective(s.model, false), 5.0, 1e-9);
    const Linear l = linear(s.model);
    EXPECT_EQ(std::string(l.types.begin(), l.types.end()), "GLGLGL");
    // The far side depends on the row type. R1 is >= 1 with range 3, so it reaches up to 4; R2 is
    // <= 5 with range 2, so down to 3; R3 equals 2 with range +1.5, so up to 3.5.
    EXPECT_EQ(l.rhs, (std::vector<double>{1.0, 4.0, 3.0, 5.0, 2.0, 3.5}));

    // Maximised, the far sides: x + y <= 4 and z <= 3.5.
    const std::string maxFile =
        writeText("zumra_ranged_max.mps", std::string(kRanged).insert(21, "OBJSENSE\n    MAX\n"));
    // The text was inserted at position 21, just past the NAME line and its line break, so
    // OBJSENSE stands as a section before ROWS. Changing the length of the NAME line means
    // changing that number.
    Session m;
    ASSERT_EQ(ZSreadMPSFile(m.model, maxFile.c_str(), ZS_MPS_FREE), ZS_OK);
    // x + y at 4 and z at 3.5. Losing a far side would leave the maximum unbounded or different.
    EXPECT_NEAR(solvedObjective(m.model, false), 7.5, 1e-9);
    // This replaces the minimising file, which is no longer needed once its model has been
    // checked.
    ASSERT_EQ(ZSwriteMPSFile(m.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    Session t;
    ASSERT_EQ(ZSreadMPSFile(t.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    expectSame(linear(m.model), linear(t.model));
    EXPECT_NEAR(solvedObjective(t.model, false), 7.5, 1e-9);
    char name[16];
    ZSgetConstraintNameI(t.model, 1, name, sizeof name);
    // Row 1 is the second half of R1, the one holding x + y <= 4.
    EXPECT_STREQ(name, "R1_UP");
    std::remove(file.c_str());
    std::remove(maxFile.c_str());
}

TEST(SolverFiles, SemicontinuousBoundsAreReadAndWritten) {
    // min x + 3 y, x + y >= 1: x is 0 or in [4, 10], so y = 1 is cheaper than x = 4.
    const std::string file = writeText(
        "zumra_semic.mps",
        "NAME          SEMIC\nROWS\n N  COST\n G  NEED\nCOLUMNS\n"
        "    X         COST           1.0   NEED           1.0\n"
        "    Y         COST           3.0   NEED           1.0\n"
        "RHS\n    RHS       NEED           1.0\n"
        "BOUNDS\n SC BND       X             10.0\n LO BND       X              4.0\n"
        " UP BND       Y             10.0\nENDATA\n");
    auto semicontinuous = [](ZSmodel m) {
        // The arrays have room for four semicontinuous columns, and this model has one. A test
        // with more of them would have to enlarge them first.
        std::int32_t count = 0, index[4] = {};
        double lower[4] = {}, upper[4] = {};
        EXPECT_EQ(ZSgetSemiContData(m, &count, index, lower, upper), ZS_OK);
        std::ostringstream out;
        for (std::int32_t k = 0; k < count; ++k)
            out << index[k] << ':' << lower[k] << ',' << upper[k] << ' ';
        return out.str();
    };
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK);
    // Column 0 with range 4 to 10. The LO line after the SC line sets the lower end of the range
    // and leaves the column semicontinuous.
    EXPECT_EQ(semicontinuous(s.model), "0:4,10 ");
    // The value tells the possible misreadings apart: a plain lower bound of 4 would force x = 4
    // and cost at least 4, and dropping that bound would allow x = 1 at cost 1.
    EXPECT_NEAR(solvedObjective(s.model, true), 3.0, 1e-9);
    // The model is written over its own source file, and in free format although it was read as
    // fixed.
    ASSERT_EQ(ZSwriteMPSFile(s.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    Session t;
    ASSERT_EQ(ZSreadMPSFile(t.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    EXPECT_EQ(semicontinuous(t.model), "0:4,10 ");
    EXPECT_NEAR(solvedObjective(t.model, true), 3.0, 1e-9);
    std::remove(file.c_str());
}

// Columns whose names are longer than fixed fields hold: the file is written in free format.
const char* const kLongNames =
    "NAME          LONGNAMES  FREE\n"
    "ROWS\n N COST\n G NEED\n L ROOM_IN_THE_HALL\n"
    "COLUMNS\n"
    "    SHIPMENT_FROM_A COST 2 NEED 1\n"
    "    SHIPMENT_FROM_A ROOM_IN_THE_HALL 1\n"
    "    SHIPMENT_FROM_B COST 3 NEED 1\n"
    "RHS\n    RHS NEED 5 ROOM_IN_THE_HALL 4\n"
    "ENDATA\n";

// The objective the clp program finds for a file it reads as it is; NaN when the program
// is not installed or fails to read the file.
double clpObjective(const std::string& file) {
    // The quotes keep a path with spaces in one piece, and error output is merged in so that the
    // loop below sees messages from both streams.
    const std::string command = "clp '" + file + "' -solve -quit 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return std::nan("");
    double value = std::nan("");
    char line[512];
    while (std::fgets(line, sizeof line, out) != nullptr) {
        const std::string text = line;
        // A report of errors discards a value found so far, and an objective line after it sets
        // the value again.
        if (text.find("errors") != std::string::npos) value = std::nan("");
        const auto at = text.find("Optimal - objective value ");
        // 26 is the length of the phrase searched for, so the conversion starts at the number that
        // follows it.
        if (at != std::string::npos) value = std::strtod(text.c_str() + at + 26, nullptr);
    }
    // pclose waits for the program and returns its exit status; anything other than zero counts as
    // no result. NaN compares false with every tolerance, so EXPECT_NEAR fails on it.
    return pclose(out) == 0 ? value : std::nan("");
}

// Starts the program with nothing to do but quit; a nonzero status from the shell means it cannot
// be used.
bool haveClp() { return std::system("clp -quit >/dev/null 2>&1") == 0; }

// A title and the NAME card the writer gives it, and the title a reader takes back.
struct NameCase {
    // `title` and `back` differ when the title has a space, which the writer turns into an
    // underscore to keep the name one word.
    const char* title;
    const char* card;  // the file's first line
    const char* back;
};

// Writes `model` under each title and reads it back; `check` sees each file read back.
template <class Check>
void writeUnderTitles(const char* model, const char* stem, std::initializer_list<NameCase> cases,
                      Check check) {
    // The source is written once and read anew for each title, so no case inherits the title of
    // the one before.
    const std::string source = writeText((std::string(stem) + ".mps").c_str(), model);
    const std::string file = temp((std::string(stem) + "_out.mps").c_str());
    for (const NameCase& c : cases) {
        Session s;
        ASSERT_EQ(ZSreadMPSFile(s.model, source.c_str(), ZS_MPS_FREE), ZS_OK);
        // Replaces the title that came from the source file; the remaining names are passed as
        // null.
        ZSloadNameData(s.model, c.title, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr);
        ASSERT_EQ(ZSwriteMPSFile(s.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
        const std::string text = fileText(file);
        // Just the first line is compared, up to its line break, as that is where the title and
        // the word FREE stand.
        EXPECT_EQ(text.substr(0, text.find('\n')), c.card);
        Session t;
        ASSERT_EQ(ZSreadMPSFile(t.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
        EXPECT_EQ(title(t.model), c.back);
        // Called inside the loop because the next case writes over the same file.
        check(c, t.model, file);
    }
    std::remove(source.c_str());
    std::remove(file.c_str());
}

TEST(SolverFiles, AFileInFreeFormatSaysSoAndTheClpProgramReadsItAsItIs) {
    // An empty title is written as BLANK, which reads back as empty, so the placeholder does not
    // become the model's name.
    writeUnderTitles(kLongNames, "zumra_long",
                     {{"", "NAME          BLANK  FREE", ""},
                      {"Long names", "NAME          Long_names  FREE", "Long_names"}},
                     [](const NameCase& c, ZSmodel back, const std::string& file) {
                         // 4 from A at 2 and 1 from B at 3.
                         EXPECT_NEAR(solvedObjective(back, false), 11.0, 1e-9);
                         // The outside program is optional: without it, the library's own reading
                         // above is still checked.
                         if (haveClp()) {
                             EXPECT_NEAR(clpObjective(file), 11.0, 1e-9) << c.title;
                         }
                     });
}

TEST(SolverFiles, TheModelsNameReadsBackAsWritten) {
    // The point here is the NAME card and the title, which writeUnderTitles compares itself, so
    // the callback has nothing to add.
    writeUnderTitles(
        kRanged, "zumra_named",
        {{"", "NAME          BLANK  FREE", ""},
         {"Shipping plan", "NAME          Shipping_plan  FREE", "Shipping_plan"},
         {"A_rather_long_title", "NAME          A_rather_long_title  FREE", "A_rather_long_title"}},
        [](const NameCase&, ZSmodel, const std::string&) {});
}

}  // namespace

namespace {

// A file's rows as instruction lists: the terms in column order (a column given apart
// leaves R2's out of order in the file), coefficients of 1 without a number, the
// right-hand side subtracted, an empty row its negated right-hand side; the objective's
// constants come after the rows'.
TEST(SolverFiles, ARowOfAFileIsItsLinearFormInColumnOrder) {
    const std::string file = writeText(
        "zumra_lists.mps",
        "NAME          LISTS\nROWS\n N  OBJ\n L  R1\n G  R2\n E  R3\nCOLUMNS\n"
        "    X         OBJ       1.0       R1        2.0\n"
        "    Y         OBJ       -1.5      R1        1.0\n"
        "    Y         R2        1.0\n"
        "    X         R2        3.0\n"
        "RHS\n    RHS       R2        4.0       R3        5.0\nENDATA\n");
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    std::int32_t nvars = 0, ncons = 0, words = 0, constants = 0;
    ASSERT_EQ(ZSgetDimensions(s.model, &nvars, &ncons, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, &words, &constants, nullptr),
              ZS_OK);
    // The instruction and constant counts just obtained size these buffers, which ZSgetInstruct
    // then fills.
    std::vector<std::int32_t> code(static_cast<std::size_t>(words));
    std::vector<double> numbers(static_cast<std::size_t>(constants));
    std::vector<std::int32_t> begin(static_cast<std::size_t>(ncons)), length(begin.size());
    std::int32_t size = 0, objBegin = 0, objLength = 0;
    ASSERT_EQ(ZSgetInstruct(s.model, nullptr, nullptr, nullptr, code.data(), &size,
                            numbers.data(), nullptr, &objBegin, &objLength, begin.data(),
                            length.data(), nullptr, nullptr),
              ZS_OK);
    // Cuts out one list by its offset and length, as all lists lie in one shared array.
    auto list = [&](std::int32_t from, std::int32_t n) {
        return std::vector<std::int32_t>(code.begin() + from, code.begin() + from + n);
    };
    constexpr std::int32_t N = ZS_OP_PUSHNUM, V = ZS_OP_PUSHVAR, M = ZS_OP_MULTIPLY, P = ZS_OP_PLUS;
    // Unlike lists built with the test helper's marker, these start directly with an instruction.
    // Constants are numbered in order of use across the rows: 2 and 3 are coefficients, then -4
    // and -5 are the negated right-hand sides, which are added.
    const std::vector<std::vector<std::int32_t>> rows = {
        {N, 0, V, 0, M, V, 1, P},               // 2 x + y <= 0
        {N, 1, V, 0, M, V, 1, P, N, 2, P},      // 3 x + y - 4 >= 0
        {N, 3},                                 // -5 = 0
    };
    // Checked with ASSERT because the loop indexes `begin` and `length` by the expected rows.
    ASSERT_EQ(ncons, 3);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(list(begin[i], length[i]), rows[i]) << "row " << i + 1;
    // This is x + (-1.5 * y): x has coefficient 1 and is pushed alone, and -1.5 has index 4, after
    // the four constants of the rows.
    EXPECT_EQ(list(objBegin, objLength), (std::vector<std::int32_t>{V, 0, N, 4, V, 1, M, P}));
    // No 1.0 appears, since unit coefficients are left out, and the stored order matches the
    // indices used in the lists above.
    EXPECT_EQ(numbers, (std::vector<double>{2.0, 3.0, -4.0, -5.0, -1.5}));
    std::remove(file.c_str());
}

}  // namespace
