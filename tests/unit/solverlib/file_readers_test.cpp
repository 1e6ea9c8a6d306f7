// The MPS and LP readers: broken and hostile files end in a syntax error that names the
// line; the dialects and sections the readers take come in whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::Session;

std::string fixture(const char* name) {
    // KESMO_UNIT_TEST_DIR comes from the build, so fixtures are found whatever directory the tests
    // run in.
    return std::string(KESMO_UNIT_TEST_DIR) + "/solverlib/fixtures/" + name;
}

std::string temp(const char* name) { return ::testing::TempDir() + name; }

// Result of one read. The line and text are filled for a syntax error and otherwise stay 0 and
// empty, so a test must look at rc first.
struct Outcome {
    std::int32_t rc = 0, line = 0;
    std::string text;
};

Outcome readFile(const std::string& file, bool lp) {
    Session s;
    Outcome o;
    // MPS files are read in the free dialect here; tests of the fixed dialect call the reader
    // themselves.
    o.rc = lp ? ZSreadLPFile(s.model, file.c_str()) : ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FREE);
    if (o.rc == ZS_ERR_FILE_SYNTAX) {
        char text[400] = {};
        // The error is kept with the model, so it has to be fetched before the session ends with
        // this function.
        ZSgetFileError(s.model, &o.line, text, sizeof text);
        o.text = text;
    }
    return o;
}

// Solves the model and returns its objective. Only the call's return code is checked, not the
// solution status, so callers rely on comparing the value with a known optimum.
double objective(ZSmodel m) {
    std::int32_t status = 0;
    double value = 0;
    EXPECT_EQ(ZSoptimize(m, ZS_METHOD_FREE, &status), ZS_OK);
    ZSgetInfo(m, ZS_DINFO_POBJ, &value);
    return value;
}

TEST(FileReaders, BrokenFilesNameTheirFirstBadLine) {
    struct Case {
        const char* file;
        bool lp;
        std::int32_t line;
        const char* reason;  // the end of the error text
    } cases[] = {
        {"name256.mps", false, 4, "a name longer than 255 characters"},
        {"endata.mps", false, 1, "the file has no ROWS section"},
        {"norow.mps", false, 7, "row NOROW is not in the ROWS section"},
        {"noend.mps", false, 6, "the file ends before its ENDATA line"},
        {"nan.mps", false, 6, "\"NaN\" is not a number"},
        {"eq0.lp", true, 1, "the file does not begin with Minimize or Maximize"},
        {"longrow.lp", true, 4, "a name longer than 255 characters"},
        {"random.lp", true, 1, "a character that is not text"},
    };
    for (const Case& c : cases) {
        const Outcome o = readFile(fixture(c.file), c.lp);
        EXPECT_EQ(o.rc, ZS_ERR_FILE_SYNTAX) << c.file;
        EXPECT_EQ(o.line, c.line) << c.file;
        const std::string reason = c.reason;
        // Without this guard a text shorter than the reason would make the subtraction below wrap
        // around, and substr would throw.
        ASSERT_GE(o.text.size(), reason.size()) << c.file;
        // The end of the message is compared, which leaves its beginning free to change.
        EXPECT_EQ(o.text.substr(o.text.size() - reason.size()), reason) << c.file << ": " << o.text;
    }
}

TEST(FileReaders, AHugeNameCardIsALineTooLong) {
    const std::string file = temp("zumra_bigname.mps");
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before it is read. The same holds wherever a test writes a file this way.
    std::ofstream(file) << "NAME          " << std::string(1000000, 'N')
                        << "\nROWS\n N  OBJ\nCOLUMNS\nENDATA\n";
    const Outcome o = readFile(file, false);
    EXPECT_EQ(o.rc, ZS_ERR_FILE_SYNTAX);
    // The million-character name stands on the first line, and the lines after it must not shift
    // the number.
    EXPECT_EQ(o.line, 1);
    std::remove(file.c_str());
}

TEST(FileReaders, LinesAcrossReadBlocksKeepTheirNumbers) {
    // Enough comment lines to span several of the reader's blocks, with either line end;
    // min x, x >= 2 reads as 2, and a bad row far in names its own line.
    struct Case {
        const char* end;
        // Without the final newline the file ends directly after ENDATA, and that last line must
        // still count.
        bool finalNewline, bad;
    } cases[] = {{"\n", true, false}, {"\r\n", false, false}, {"\n", true, true}, {"\r\n", true, true}};
    // The comment lines take about 400 kB in all: 15 characters of text, one to five digits and a
    // line end, 20000 times.
    const std::int32_t pad = 20000;
    for (const Case& c : cases) {
        const std::string file = temp("zumra_blocks.mps");
        {
            // Binary mode keeps the line ends as the case gives them; text mode may translate them
            // on some platforms. The enclosing block closes the file before the reads below.
            std::ofstream out(file, std::ios::binary);
            for (std::int32_t k = 0; k < pad; ++k) out << "* comment line " << k << c.end;
            out << "ROWS" << c.end << " N  OBJ" << c.end << " G  R1" << c.end << "COLUMNS" << c.end
                << "    X  OBJ  1  " << (c.bad ? "R9" : "R1") << "  1" << c.end << "RHS" << c.end
                << "    RHS  R1  2" << c.end << "ENDATA" << (c.finalNewline ? c.end : "");
        }
        if (c.bad) {
            const Outcome o = readFile(file, false);
            EXPECT_EQ(o.rc, ZS_ERR_FILE_SYNTAX);
            // After the padding come ROWS, N OBJ, G R1 and COLUMNS, so the line naming the
            // undeclared R9 is the fifth: 20005.
            EXPECT_EQ(o.line, pad + 5);
        } else {
            Session s;
            ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FREE), ZS_OK) << c.end;
            EXPECT_NEAR(objective(s.model), 2.0, 1e-9);
        }
        std::remove(file.c_str());
    }
}

TEST(FileReaders, NamesUpToTheLimitReadAsWritten) {
    // min x + 2 y, x + y >= 3, x <= 2: 4 at x = 2, y = 1, whatever the row is called.
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, fixture("name160.mps").c_str(), ZS_MPS_FIXED), ZS_OK);
    EXPECT_NEAR(objective(s.model), 4.0, 1e-9);
    // Room for the 160 characters and the terminating zero; a smaller buffer could not show that
    // the name came through whole.
    char name[200] = {};
    ZSgetConstraintNameI(s.model, 0, name, sizeof name);
    EXPECT_EQ(std::string(name), std::string(160, 'R'));
    std::int32_t cols = 0;
    ZSgetDimensions(s.model, &cols, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(cols, 2);
}

TEST(FileReaders, DollarCommentsAndBlankSetNamesAreRead) {
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, fixture("glpk.mps").c_str(), ZS_MPS_FIXED), ZS_OK);
    EXPECT_NEAR(objective(s.model), 4.0, 1e-9);
}

TEST(FileReaders, GlpkExampleFilesSolveAsGlpsolSolvesThem) {
    // Fixed-format files with $ comments, blank names on continuation lines and blank
    // set names; the optima are glpsol's.
    const std::string dir = "/usr/share/doc/glpk-utils/examples/";
    struct Case {
        const char* file;
        double optimum;
    } cases[] = {{"plan.mps", 296.2166065}, {"alloy.mps", 2149.247891}};
    for (const Case& c : cases) {
        const std::string file = dir + c.file;
        // The skip also ends the test, so the files after a missing one are not tried.
        if (!std::ifstream(file)) GTEST_SKIP() << "glpk-utils not installed";
        Session s;
        ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FIXED), ZS_OK) << c.file;
        EXPECT_NEAR(objective(s.model), c.optimum, 1e-6) << c.file;
    }
}

TEST(FileReaders, SetWeightsOfTheFileAreKept) {
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, fixture("sos.mps").c_str(), ZS_MPS_FREE), ZS_OK);
    std::int32_t nsets = 0, nmembers = 0;
    // Called once without arrays to learn the counts, then again with arrays sized to match.
    ASSERT_EQ(ZSgetSETSData(s.model, &nsets, &nmembers, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
              ZS_OK);
    ASSERT_EQ(nsets, 2);
    ASSERT_EQ(nmembers, 4);
    std::vector<char> types(2);
    // The begins array has one more element than there are sets.
    std::vector<std::int32_t> cards(2), counts(2), begins(3), indexes(4);
    std::vector<double> weights(4);
    ASSERT_EQ(ZSgetSETSData(s.model, &nsets, &nmembers, types.data(), cards.data(),
                            counts.data(), begins.data(), indexes.data(), weights.data()),
              ZS_OK);
    EXPECT_EQ(std::string(types.begin(), types.end()), "12");
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{2, 3, 4, 5}));
    // Weights run parallel to the column indexes, so column 4 carries 20 and column 5 carries 40;
    // renumbering them by position would lose the file's values.
    EXPECT_EQ(weights, (std::vector<double>{1.0, 2.0, 20.0, 40.0}));
}

TEST(FileReaders, LpFileSectionsReadAsGlpkReadsThem) {
    // max 3x + 2y + z - 1; x + y <= 4; x + 3y <= 6; -2 <= z <= 1.5; y integer.
    const std::string file = temp("zumra_sections.lp");
    // A backslash starts a comment in this format. The objective runs over two lines and ends in a
    // constant, and both must survive.
    std::ofstream(file) << "\\ every section\nMaximize\n profit: 3 x + 2 y\n + z - 1\n"
                        << "Subject To\n cap: x + y <= 4\n mix: x + 3 y <= 6\n"
                        << "Bounds\n -2 <= z <= 1.5\nGenerals\n y\nEnd\n";
    Session s;
    ASSERT_EQ(ZSreadLPFile(s.model, file.c_str()), ZS_OK);
    std::int32_t status = 0;
    double value = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    ZSgetInfo(s.model, ZS_DINFO_MIP_OBJ, &value);
    // The constant counts: 12 + 0 + 1.5 - 1 = 12.5. The next integer choice, x = 3 and y = 1,
    // gives 11.5.
    EXPECT_NEAR(value, 12.5, 1e-9);  // x = 4, y = 0, z = 1.5
    std::remove(file.c_str());
}

TEST(FileReaders, RandomBytesNeverGetPastTheReaders) {
    // A fixed seed makes the same 200 inputs on each run, so a failure can be repeated.
    std::mt19937 random(19);
    const std::string file = temp("zumra_noise");
    for (int k = 0; k < 200; ++k) {
        // Lengths run from 0 to 399, so an empty file may occur too; the bytes stay in 0 to 127,
        // zero bytes and control characters included.
        std::string bytes(static_cast<std::size_t>(random() % 400), '\0');
        for (char& c : bytes) c = static_cast<char>(random() % 128);
        std::ofstream(file, std::ios::binary) << bytes;
        for (bool lp : {false, true}) {
            const Outcome o = readFile(file, lp);
            // Noise may happen to be readable, so success is allowed; what fails the test is some
            // other error code, or a crash.
            EXPECT_TRUE(o.rc == ZS_OK || o.rc == ZS_ERR_FILE_SYNTAX) << o.rc;
        }
    }
    std::remove(file.c_str());
}

}  // namespace

// The structure a round trip through a file must keep.
struct Structure {
    std::int32_t cols = 0, rows = 0, cones = 0, sets = 0;
    std::string types;
    std::vector<std::string> coneText;  // "Q x8 x9 x10" by column names
    double lower8 = 0;
};

// Reads back the parts that a write and a second read should preserve. Cones are described by
// names instead of indexes, so a mismatch is readable in the test output.
Structure structureOf(ZSmodel m) {
    Structure s;
    ZSgetDimensions(m, &s.cols, &s.rows, &s.cones, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr);
    // One character per column is written straight into the string, so it must have its full
    // length before the call.
    s.types.resize(static_cast<std::size_t>(s.cols));
    ZSgetVarType(m, s.types.data());
    std::int32_t members = 0;
    ZSgetSETSData(m, &s.sets, &members, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (std::int32_t k = 0; k < s.cones; ++k) {
        std::int32_t row = -1, n = 0;
        char type = 0;
        // Sized for the whole model, as the member count is known only after the call.
        std::vector<std::int32_t> cols(static_cast<std::size_t>(s.cols));
        EXPECT_EQ(ZSgetConeDatai(m, k, &row, &type, &n, cols.data()), ZS_OK);
        char name[64] = {};
        ZSgetConstraintNameI(m, row, name, sizeof name);
        // The name of the cone's row comes first, then the type and the members, as in "cone1 Q x8
        // x9 x10". It is copied into the text here because the loop below reuses the buffer.
        std::string text = std::string(name) + " " + type;
        for (std::int32_t i = 0; i < n; ++i) {
            ZSgetVariableNameJ(m, cols[static_cast<std::size_t>(i)], name, sizeof name);
            text += std::string(" ") + name;
        }
        s.coneText.push_back(text);
    }
    return s;
}

TEST(FileReaders, ConesOfAFileAreKeptAndWrittenBack) {
    Session a;
    ASSERT_EQ(ZSreadMPSFile(a.model, fixture("conic.mps").c_str(), ZS_MPS_FREE), ZS_OK);
    const Structure read = structureOf(a.model);
    // The ranged row is its two sides; the cones follow the rows.
    EXPECT_EQ(read.cols, 15);
    // Two sides of the ranged row and two cone rows; cone rows have row numbers of their own,
    // through which structureOf finds their names.
    EXPECT_EQ(read.rows, 4);
    EXPECT_EQ(read.sets, 2);
    // One letter per column: the second, x1, is integer and the rest are continuous.
    EXPECT_EQ(read.types, "CICCCCCCCCCCCCC");
    EXPECT_EQ(read.coneText,
              (std::vector<std::string>{"cone1 Q x8 x9 x10", "cone2 R x11 x12 x13 x14"}));
    // Cones are numbered 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(ZSgetConeDatai(a.model, 2, nullptr, nullptr, nullptr, nullptr), ZS_ERR_INVALID_INDEX);

    const std::string file = temp("zumra_conic.mps");
    ASSERT_EQ(ZSwriteMPSFile(a.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    Session b;
    // Read once through the helper, so that a bad written file is reported with its line and text,
    // then again into a session whose model can be inspected.
    const Outcome o = readFile(file, false);
    ASSERT_EQ(o.rc, ZS_OK) << o.line << ": " << o.text;
    ASSERT_EQ(ZSreadMPSFile(b.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    const Structure again = structureOf(b.model);
    EXPECT_EQ(again.cols, read.cols);
    EXPECT_EQ(again.rows, read.rows);
    EXPECT_EQ(again.sets, read.sets);
    EXPECT_EQ(again.types, read.types);
    // Equal text means that names, types and member order all survived, not just the number of
    // cones.
    EXPECT_EQ(again.coneText, read.coneText);
    std::remove(file.c_str());
}

TEST(FileReaders, AConeHeadWithANegativeBoundIsMadeNonnegative) {
    const std::string file = temp("zumra_freehead.mps");
    // Both columns are first made free, and the later FX line then fixes x at 3. The first member
    // listed under a QUAD cone, here t, is its head.
    std::ofstream(file) << "NAME\nROWS\n N  obj\nCOLUMNS\n    t  obj  1\n    x  obj  0\n"
                           "BOUNDS\n FR BND  t\n FR BND  x\n FX BND  x  3\n"
                           "CSECTION  k  0.0  QUAD\n    t\n    x\nENDATA\n";
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    // min t, |x| <= t, x = 3: 3, where the row alone (x^2 <= t^2) would let t be -3.
    EXPECT_NEAR(objective(s.model), 3.0, 1e-6);
    std::remove(file.c_str());
}

TEST(FileReaders, TheCbcProgramReadsTheWrittenConeSample) {
    // Sets, a quadratic objective and cones together: every section where cbc looks.
    if (!std::ifstream("/usr/bin/cbc")) GTEST_SKIP() << "cbc not installed";
    const std::string out = temp("zumra_conic_cbc.mps");
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, fixture("conic.mps").c_str(), ZS_MPS_FREE), ZS_OK);
    ASSERT_EQ(ZSwriteMPSFile(s.model, out.c_str(), ZS_MPS_FREE), ZS_OK);
    std::string text;
    // Error output is joined to the normal output so that both can be searched. If the program
    // cannot be started, the text stays empty and the first search fails the test.
    if (FILE* p = popen(("/usr/bin/cbc " + out + " -quit 2>&1").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) text += buf;
        pclose(p);
    }
    // The cone rows are not among the two counted here, although the library counts them in its
    // four.
    EXPECT_NE(text.find("2 rows, 15 columns and 30 elements"), std::string::npos) << text;
    EXPECT_NE(text.find("read with 0 errors"), std::string::npos) << text;
    EXPECT_NE(text.find("CSECTION      cone1"), std::string::npos) << text;
    EXPECT_EQ(text.find("Bad image"), std::string::npos) << text;
    std::remove(out.c_str());
}

TEST(FileReaders, TheConeSampleIsUnbounded) {
    // x11 = x12 = s keeps row c1 (-x11 + x12) and both cones (x8 .. x10 at 0 is the apex,
    // 2 x11 x12 >= 0) and lowers the objective by 3 s; x0 = 7980, x1 = 2 is a point.
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, fixture("conic.mps").c_str(), ZS_MPS_FREE), ZS_OK);
    std::int32_t status = 0;
    // Column x1 is integer, so the model goes to the integer solver.
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_UNBOUNDED);
}

TEST(FileReaders, AFileConeSolvesToItsOptimum) {
    // min -6 t - 2 x - 3 y, 8 t + x + y <= 10, |(x, y)| <= t: the row binds, and with
    // (x, y) = t u, |u| = 1, the best ratio L of (6 + (2, 3).u) / (8 + (1, 1).u) solves
    // 6 + |(2 - L, 3 - L)| = 8 L: L = 1.0252736097, the optimum -10 L.
    const std::string file = temp("zumra_cone_solve.mps");
    // With L as above, (x, y) points along (0.975, 1.975), so both are positive and the default
    // lower bounds of 0 do not cut off the optimum, near t = 1.071, x = 0.474, y = 0.960.
    std::ofstream(file) << "NAME\nROWS\n N  obj\n L  c1\nCOLUMNS\n    t  obj  -6  c1  8\n"
                           "    x  obj  -2  c1  1\n    y  obj  -3  c1  1\nRHS\n    rhs  c1  10\n"
                           "CSECTION  k  0.0  QUAD\n    t\n    x\n    y\nENDATA\n";
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
    double value = 0;
    ZSgetInfo(s.model, ZS_DINFO_POBJ, &value);
    // The objective weighs all three columns, so a cone that was ignored would let x and y grow
    // past t and change the value.
    EXPECT_NEAR(value, -10.252736097, 1e-6);
    std::remove(file.c_str());
}

TEST(FileReaders, AFileConeWithIntegersIsSolvedToItsOptimum) {
    // min -x - 1.01 y - 0.1 t, |(x, y)| <= t <= 2.5, x and y integer: of the integer points
    // in the disc, (1, 2) is best, -(1 + 2.02 + 0.25) = -3.27; the model is convex, so the
    // branch and bound's optimum is the optimum.
    const std::string file = temp("zumra_cone_int.mps");
    // The markers make x and y integer and leave t continuous. The bounds of 9 are looser than the
    // disc of radius 2.5 and do not decide the result.
    std::ofstream(file) << "NAME\nROWS\n N  obj\nCOLUMNS\n    t  obj  -0.1\n"
                           "    M  'MARKER'  'INTORG'\n    x  obj  -1\n    y  obj  -1.01\n"
                           "    M  'MARKER'  'INTEND'\nBOUNDS\n UP BND  t  2.5\n UP BND  x  9\n"
                           " UP BND  y  9\nCSECTION  k  0.0  QUAD\n    t\n    x\n    y\nENDATA\n";
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
    double value = 0;
    ZSgetInfo(s.model, ZS_DINFO_MIP_OBJ, &value);
    // The weight 1.01 makes the best point unique: (2, 1) reaches only -3.26, and (2, 2) lies
    // outside the disc at distance 2.83.
    EXPECT_NEAR(value, -3.27, 1e-6);
    std::remove(file.c_str());
}

namespace {

// An MPS file of rows COST (objective), R1 and R2 whose COLUMNS section holds `columns`.
std::string mpsWithColumns(const char* name, const std::string& columns) {
    const std::string file = temp(name);
    std::ofstream(file) << "NAME T\nROWS\n N  COST\n L  R1\n L  R2\nCOLUMNS\n" << columns
                        << "RHS\n    RHS  R1  4  R2  5\nENDATA\n";
    return file;
}

TEST(FileReaders, ARowTwiceInAColumnIsFoundAlsoWhenTheColumnIsTakenUpAgain) {
    const struct {
        const char* columns;
        std::int32_t line;  // 0: the file reads
        const char* reason;
    } cases[] = {
        {"    X  R1  1\n    X  R1  2\n", 8, "row R1 is given twice in column X"},
        {"    X  R1  1  R1  2\n", 7, "row R1 is given twice in column X"},
        {"    X  R1  1\n    Y  R1  1\n    X  R1  3\n", 9, "row R1 is given twice in column X"},
        {"    X  COST  1\n    Y  R1  1\n    X  COST  2\n", 9, "row COST is given twice in column X"},
        {"    X  R1  1\n    Y  R1  1\n    X  R2  1\n    Y  R2  1\n    Y  R1  2\n", 11,
         "row R1 is given twice in column Y"},
        {"    X  R1  1\n    Y  R1  1\n    X  R2  1\n    X  COST  -1\n", 0, ""},
    };
    for (const auto& c : cases) {
        // The cases share one file name; opening it for output empties it first.
        const Outcome o = readFile(mpsWithColumns("zumra_twice.mps", c.columns), false);
        if (c.line == 0) {
            EXPECT_EQ(o.rc, ZS_OK) << c.columns << o.text;
            continue;
        }
        EXPECT_EQ(o.rc, ZS_ERR_FILE_SYNTAX) << c.columns;
        EXPECT_EQ(o.line, c.line) << c.columns;
        EXPECT_NE(o.text.find(c.reason), std::string::npos) << c.columns << o.text;
    }
    std::remove(temp("zumra_twice.mps").c_str());
}

}  // namespace

TEST(FileReaders, WordsAfterTheModelNameAreARemark) {
    const std::string file = temp("zumra_remark.mps");
    std::ofstream(file) << "NAME          FINNIS   (PTABLES3)\nROWS\n N  COST\n L  R1\nCOLUMNS\n"
                           "    X  COST  -1  R1  1\nRHS\n    RHS  R1  4\nENDATA\n";
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FREE), ZS_OK);
    // The bound of 4 on R1 gives -4, so the sections after the remark were read as usual.
    EXPECT_NEAR(objective(s.model), -4.0, 1e-9);
    std::remove(file.c_str());
}

TEST(FileReaders, NumbersReadAsStrtodReadsThemAndNothingElse) {
    const struct {
        const char* text;
        bool reads;
        double value;  // the column's upper bound
    } cases[] = {
        {"4", true, 4.0},           {"+4", true, 4.0},         {"-0.25", true, -0.25},
        {".5", true, 0.5},          {"5.", true, 5.0},         {"1e3", true, 1000.0},
        {"1E+03", true, 1000.0},    {"2.5e-3", true, 0.0025},  {"0.1", true, 0.1},
        {"1e-400", true, 0.0},      {"1e400", true, 1e300},    {"-1e-400", true, 0.0},
        {"INF", true, 1e300},       {"+Infinity", true, 1e300}, {"-4", true, -4.0},
        {"+-4", false, 0},          {"--4", false, 0},         {"4-", false, 0},
        {"1e", false, 0},           {"0x10", false, 0},        {"nan", false, 0},
        {".", false, 0},            {"+", false, 0},           {"1.2.3", false, 0},
        // Up to 15 digits and past them, where the plain reading gives way to the general.
        {"123456789012345", true, 123456789012345.0},    {"1234567890.12345", true, 1234567890.12345},
        {"0.000000000000001", true, 1e-15},              {"98765432109876543", true, 98765432109876543.0},
        {"-3.14159265358979", true, -3.14159265358979},  {"-.", false, 0},
    };
    // Each number is tried as the upper bound of X, with the rest of the file fixed. The model is
    // not solved, so a bound of -4 under a lower bound of 0 does no harm here.
    for (const auto& c : cases) {
        const std::string file = temp("zumra_numbers.mps");
        std::ofstream(file) << "NAME T\nROWS\n N  COST\n L  R1\nCOLUMNS\n    X  COST  -1  R1  1\n"
                               "RHS\n    RHS  R1  4\nBOUNDS\n UP BND  X  " << c.text << "\nENDATA\n";
        Session s;
        const std::int32_t rc = ZSreadMPSFile(s.model, file.c_str(), ZS_MPS_FREE);
        // Removed before the checks, because both the continue and a failed assertion would skip a
        // removal further down.
        std::remove(file.c_str());
        // strtod itself would take 0x10 and nan; the reader refuses them, along with numbers
        // followed by leftover characters such as 4- and 1e.
        if (!c.reads) {
            EXPECT_EQ(rc, ZS_ERR_FILE_SYNTAX) << c.text;
            continue;
        }
        ASSERT_EQ(rc, ZS_OK) << c.text;
        // One column and one row: the arrays have one element each, except start, which needs one
        // more than the columns.
        std::int32_t sense = 0, start[2] = {}, length[1] = {}, index[1] = {};
        double constant = 0, cost[1] = {}, rhs[1] = {}, values[1] = {}, lower[1] = {}, upper[1] = {};
        char type[1] = {};
        ASSERT_EQ(ZSgetLPData(s.model, &sense, &constant, cost, rhs, type, start, length, values,
                              index, lower, upper),
                  ZS_OK);
        // 1e300 in the table stands for an infinite bound. 1e400 overflows and counts as infinite
        // too, while 1e-400 underflows to 0.
        if (c.value >= 1e300) EXPECT_GE(upper[0], ZS_INFINITY) << c.text;
        else EXPECT_EQ(upper[0], c.value) << c.text;  // exactly: as strtod rounds
    }
}

namespace {

// A model's linear data as the library gives it back, rows by column order.
struct LinearData {
    std::vector<double> cost, rhs, values, lower, upper;
    std::vector<std::int32_t> start, length, index;
    std::vector<char> type;
    // Compares the members exactly, doubles included, so two reads are equal only when they agree
    // in order as well as in value.
    bool operator==(const LinearData&) const = default;
};

// The counts must fit the model: the library is given bare pointers without sizes and would write
// past arrays that are too short.
LinearData linearData(ZSmodel m, std::int32_t rows, std::int32_t cols, std::int32_t nonzeros) {
    LinearData d;
    d.cost.resize(static_cast<std::size_t>(cols));
    d.lower.resize(static_cast<std::size_t>(cols));
    d.upper.resize(static_cast<std::size_t>(cols));
    d.start.resize(static_cast<std::size_t>(cols + 1));
    d.length.resize(static_cast<std::size_t>(cols));
    d.rhs.resize(static_cast<std::size_t>(rows));
    d.type.resize(static_cast<std::size_t>(rows));
    d.values.resize(static_cast<std::size_t>(nonzeros));
    d.index.resize(static_cast<std::size_t>(nonzeros));
    // The sense and the constant are fetched but not kept, so the comparison does not cover them.
    std::int32_t sense = 0;
    double constant = 0;
    EXPECT_EQ(ZSgetLPData(m, &sense, &constant, d.cost.data(), d.rhs.data(), d.type.data(),
                          d.start.data(), d.length.data(), d.values.data(), d.index.data(),
                          d.lower.data(), d.upper.data()),
              ZS_OK);
    return d;
}

}  // namespace

TEST(FileReaders, AColumnTakenUpAgainReadsAsTheColumnGivenWhole) {
    const char* together = "    X  COST  1  R1  2\n    X  R2  3\n    Y  R1  4\n    Y  R2  5\n";
    // The same five entries as above with X left and taken up twice, its cost last of all.
    const char* apart = "    X  R1  2\n    Y  R1  4\n    X  R2  3\n    Y  R2  5\n    X  COST  1\n";
    Session a, b;
    ASSERT_EQ(ZSreadMPSFile(a.model, mpsWithColumns("zumra_together.mps", together).c_str(), ZS_MPS_FREE), ZS_OK);
    ASSERT_EQ(ZSreadMPSFile(b.model, mpsWithColumns("zumra_apart.mps", apart).c_str(), ZS_MPS_FREE), ZS_OK);
    std::remove(temp("zumra_together.mps").c_str());
    std::remove(temp("zumra_apart.mps").c_str());
    // Four nonzeros, not five: the COST entry belongs to the objective and is returned in cost.
    const LinearData x = linearData(a.model, 2, 2, 4), y = linearData(b.model, 2, 2, 4);
    EXPECT_TRUE(x == y);
    // Column by column: X has 2 and 3, then Y has 4 and 5, although the second file mixes them.
    EXPECT_EQ(x.values, (std::vector<double>{2, 3, 4, 5}));
    EXPECT_EQ(x.cost, (std::vector<double>{1, 0}));
}

TEST(FileReaders, EntriesBelowOneInTenBillionAreDropped) {
    // The two small entries stand on either side of the limit: the one just below 1e-10 goes, and
    // the one at exactly 1e-10 stays.
    const char* columns = "    X  COST  1  R1  2\n    X  R2  9.999999999999999e-11\n    Y  R1  1e-10\n    Y  R2  5\n";
    Session s;
    ASSERT_EQ(ZSreadMPSFile(s.model, mpsWithColumns("zumra_tiny.mps", columns).c_str(), ZS_MPS_FREE), ZS_OK);
    std::remove(temp("zumra_tiny.mps").c_str());
    const LinearData d = linearData(s.model, 2, 2, 3);
    // X keeps its R1 entry alone and Y keeps both, which makes the three nonzeros asked for above.
    EXPECT_EQ(d.length, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(d.values, (std::vector<double>{2, 1e-10, 5}));
}
