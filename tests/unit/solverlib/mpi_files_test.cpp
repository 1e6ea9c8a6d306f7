// MPI files: models with instruction lists written as text and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

// Builds small models in memory, has the library write them as text, reads the text into a second
// session and checks that writing it again gives the same bytes and that solving both gives the
// same objective. A last test goes the other way: it puts together faulty texts from shared pieces
// and checks the return code, the line number and the line text the library reports. The helpers
// at the top carry text to and from files in the test's temporary directory, and each test removes
// its files at its end.
std::string temp(const std::string& name) { return ::testing::TempDir() + name; }

// Binary mode keeps line ends as they were written, so two files compare byte for byte. A file
// that does not open gives an empty string, which the text checks then report.
std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The stream is a temporary, destroyed at the end of the statement, so the text is flushed and the
// file closed before the caller reads it. Truncation clears what an earlier case left.
void spit(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Uses EXPECT because ASSERT needs a function returning void; after a failed call the test goes on
// with the returned number.
double info(ZSmodel model, std::int32_t item) {
    double v = 0.0;
    EXPECT_EQ(ZSgetInfo(model, item, &v), ZS_OK) << item;
    return v;
}

// min exp(x) + (y - 2)^2 + 0.1 * sin(z)  s.t.  x + y >= 2,  x * z <= 3 (with a start).
ModelText curved() {
    ModelText m(3, -1.0, 4.0);
    // Y alone leaves the common bounds -1 and 4, so the file must also show an infinite bound,
    // written as INF.
    m.upper[1] = ZS_INFINITE_VALUE;
    m.lower[1] = 0.0;
    // 1/3 has no finite decimal form, so this start shows whether numbers are written with enough
    // digits.
    m.start = {0.5, 1.0 / 3.0, 1.25};
    auto obj = m.list();
    // Lists are postfix: operands come before their operator. After this line two values wait,
    // exp(x) and (y - 2)^2; the next line adds them, then adds 0.1 * sin(z), leaving one.
    obj.var(0).op(ZS_OP_EXP).var(1).num(2).op(ZS_OP_MINUS).num(2).op(ZS_OP_POWER);
    obj.op(ZS_OP_PLUS).num(0.1).var(2).op(ZS_OP_SIN).op(ZS_OP_MULTIPLY).op(ZS_OP_PLUS);
    m.objective(obj);
    auto r1 = m.list();
    // The right-hand side is part of the list: x + y - 2 is compared with zero, so 'G' means x + y
    // >= 2.
    r1.var(0).var(1).op(ZS_OP_PLUS).num(2).op(ZS_OP_MINUS);
    m.row(r1, 'G');
    auto r2 = m.list();
    r2.var(0).var(2).op(ZS_OP_MULTIPLY).num(3).op(ZS_OP_MINUS);
    m.row(r2, 'L');
    return m;
}

TEST(MpiFiles, ANonlinearModelReadsBackExactlyAndSolvesToTheSameOptimum) {
    Session a;
    ASSERT_EQ(curved().load(a.model), ZS_OK);
    const char* rows[] = {"LINK", "CAP"};
    const char* cols[] = {"X", "Y", "SPEED UP"};  // a name with a blank is quoted
    ASSERT_EQ(ZSloadNameData(a.model, "CURVE TEST", "COST", nullptr, nullptr, nullptr, rows,
                             cols, nullptr),
              ZS_OK);
    const std::string first = temp("zumra_curve.mpi");
    ASSERT_EQ(ZSwriteMPIFile(a.model, first.c_str()), ZS_OK);
    const std::string text = slurp(first);
    // rfind with start position 0 can match only at the beginning, so this tests a prefix. The
    // title stands unquoted in spite of its blank, unlike a column name.
    EXPECT_EQ(text.rfind("ZUMRA-MPI 1\nBEGINMODEL CURVE TEST\nVARIABLES 3\n", 0), 0u) << text;
    // After the name come type, lower bound, upper bound and start.
    EXPECT_NE(text.find("  \"SPEED UP\" C -1 4 1.25\n"), std::string::npos) << text;
    // Seventeen significant digits are enough to get the identical double back.
    EXPECT_NE(text.find("  Y C 0 INF 0.33333333333333331\n"), std::string::npos) << text;
    EXPECT_NE(text.find("OBJECTIVE MIN COST\nCONSTRAINTS 2\n  LINK G\n  CAP L\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  PUSHVAR \"SPEED UP\"\n  SIN\n"), std::string::npos) << text;

    Session b;
    ASSERT_EQ(ZSreadMPIFile(b.model, first.c_str()), ZS_OK);
    // Written again, the model gives the same file: names, bounds, starts and lists kept.
    const std::string second = temp("zumra_curve2.mpi");
    ASSERT_EQ(ZSwriteMPIFile(b.model, second.c_str()), ZS_OK);
    EXPECT_EQ(slurp(second), text);

    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimize(a.model, ZS_METHOD_FREE, &status), ZS_OK);
    ASSERT_EQ(ZSoptimize(b.model, ZS_METHOD_FREE, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_LOCAL_OPTIMAL);
    // Allows a few units in the last place, not a solver tolerance: both sessions must in effect
    // reach the same local optimum, though a nonconvex model may have several.
    EXPECT_DOUBLE_EQ(info(a.model, ZS_DINFO_POBJ), info(b.model, ZS_DINFO_POBJ));
    std::remove(first.c_str());
    std::remove(second.c_str());
}

TEST(MpiFiles, IntegerColumnsSetsSemicontinuousColumnsPrioritiesAndStartsAreKept) {
    // max 3a + 2b + c + 4d, a + b + c + d <= 2.5, SOS1 {a, b, c}, d semicontinuous in [1, 1.5].
    ModelText m(4, 0.0, 1.0);
    m.vartype = {'C', 'C', 'I', 'C'};
    m.upper[2] = 5.0;
    m.upper[3] = 1.5;
    auto obj = m.list();
    // Just the first term of a list passes true; it has no earlier value to be added to.
    obj.term(3, 0, true).term(2, 1).term(1, 2).term(4, 3);
    m.objective(obj, ZS_MAX);
    auto r = m.list();
    r.term(1, 0, true).term(1, 1).term(1, 2).term(1, 3).num(2.5).op(ZS_OP_MINUS);
    m.row(r, 'L');
    Session a;
    ASSERT_EQ(m.load(a.model), ZS_OK);
    // One set, starting at position 0 of the member array and taking 3 entries; the weights 1, 2,
    // 3 give the order of a, b, c.
    const std::int32_t begins[] = {0}, counts[] = {3}, members[] = {0, 1, 2};
    const double weights[] = {1, 2, 3};
    ASSERT_EQ(ZSloadSETSData(a.model, 1, "1", nullptr, begins, counts, members, weights), ZS_OK);
    const std::int32_t sc[] = {3};
    const double lo[] = {1.0}, hi[] = {1.5};
    ASSERT_EQ(ZSloadSemiContData(a.model, 1, sc, lo, hi), ZS_OK);
    const std::int32_t priorities[] = {0, 0, 5, 0};
    ASSERT_EQ(ZSloadVarPriorities(a.model, priorities), ZS_OK);
    // A feasible start: a + d = 2 is within 2.5, one set member is nonzero and d lies in [1, 1.5].
    // Its objective is 3 + 4 = 7, below the optimum of 9.
    const double start[] = {1, 0, 0, 1};
    ASSERT_EQ(ZSloadMIPVarStartPoint(a.model, start), ZS_OK);

    const std::string file = temp("zumra_mixed.mpi");
    ASSERT_EQ(ZSwriteMPIFile(a.model, file.c_str()), ZS_OK);
    const std::string text = slurp(file);
    // No names were loaded, so the columns appear as C1 to C4. Only the nonzero priority is
    // listed, while the start lists its zeros too. The match runs through ENDMODEL, so nothing
    // else may stand between these sections.
    EXPECT_NE(text.find("SETS 1\n  SOS1 0 3\n    C1 1\n    C2 2\n    C3 3\n"
                        "SEMICONTINUOUS 1\n  C4 1 1.5\nPRIORITIES 1\n  C3 5\n"
                        "MIPSTART 4\n  C1 1\n  C2 0\n  C3 0\n  C4 1\nENDMODEL\n"),
              std::string::npos)
        << text;
    Session b;
    ASSERT_EQ(ZSreadMPIFile(b.model, file.c_str()), ZS_OK);
    const std::string again = temp("zumra_mixed2.mpi");
    ASSERT_EQ(ZSwriteMPIFile(b.model, again.c_str()), ZS_OK);
    EXPECT_EQ(slurp(again), text);
    // Filled with -1 so that an entry the call leaves alone cannot pass for a priority of 0.
    std::int32_t read[4] = {-1, -1, -1, -1};
    ASSERT_EQ(ZSgetVarPriorities(b.model, read), ZS_OK);
    EXPECT_EQ(std::vector<std::int32_t>(read, read + 4), std::vector<std::int32_t>({0, 0, 5, 0}));

    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(a.model, &status), ZS_OK);
    ASSERT_EQ(ZSsolveMIP(b.model, &status), ZS_OK);
    // The set lets one of a, b, c be nonzero. a = 1 earns 3 and leaves 1.5 of the row for d, which
    // earns 6; b or c in its place would give 8 or 7.
    EXPECT_NEAR(info(b.model, ZS_DINFO_MIP_OBJ), 9.0, 1e-6);  // a = 1, d = 1.5
    EXPECT_DOUBLE_EQ(info(a.model, ZS_DINFO_MIP_OBJ), info(b.model, ZS_DINFO_MIP_OBJ));
    std::remove(file.c_str());
    std::remove(again.c_str());
}

TEST(MpiFiles, EachFaultIsReportedWithItsCodeAndLine) {
    const std::string head = "ZUMRA-MPI 1\nBEGINMODEL T\nVARIABLES 1\n  X C 0 10\n";
    const std::string rows = "CONSTRAINTS 1\n  R1 L\n";
    const std::string obj = "OBJECTIVE MIN OBJ\n";
    const std::string objList = "INSTRUCT OBJECTIVE 1\n  PUSHVAR X\n";
    const std::string rowList = "INSTRUCT 1 3\n  PUSHVAR X\n  PUSHNUM 4\n  MINUS\n";
    // Lines count from 1, blank and comment lines included; shown is the whole faulty line with
    // its leading blanks.
    struct Case {
        std::string text;
        std::int32_t code, line;
        std::string shown;
    };
    const Case cases[] = {
        {"NAME X\n", ZS_ERR_FILE_SYNTAX, 1, "NAME X"},
        {"ZUMRA-MPI 2\n", ZS_ERR_FILE_SYNTAX, 1, "ZUMRA-MPI 2"},
        {"ZUMRA-MPI 1\nBEGINMODEL\nVARIABLES 2\n  X C 0 1\n  X C 0 1\n", ZS_ERR_FILE_SYNTAX, 5,
         "  X C 0 1"},
        {"ZUMRA-MPI 1\nBEGINMODEL\nVARIABLES 1\n  X Q 0 1\n", ZS_ERR_INVALID_VARIABLE_TYPE, 4,
         "  X Q 0 1"},
        {"ZUMRA-MPI 1\nBEGINMODEL\n\n# bounds\nVARIABLES 1\n  X C 0 1e3x\n", ZS_ERR_FILE_SYNTAX,
         6, "  X C 0 1e3x"},
        {"ZUMRA-MPI 1\nBEGINMODEL\nVARIABLES 1\n  X C 2 1\n", ZS_ERR_FILE_SYNTAX, 4, "  X C 2 1"},
        {"ZUMRA-MPI 1\nBEGINMODEL\nVARIABLES 1\n  \"X C 0 1\n", ZS_ERR_FILE_SYNTAX, 4,
         "  \"X C 0 1"},
        {head + "CONSTRAINTS 1\n  R1 N\n", ZS_ERR_INVALID_CONSTRAINT_TYPE, 6, "  R1 N"},
        {head + "OBJECTIVE BEST OBJ\n", ZS_ERR_FILE_SYNTAX, 5, "OBJECTIVE BEST OBJ"},
        {head + obj + rows + "INSTRUCT OBJECTIVE 1\n  PUSHVAR Z\n", ZS_ERR_FILE_SYNTAX, 9,
         "  PUSHVAR Z"},
        {head + obj + rows + "INSTRUCT OBJECTIVE 1\n  FROBNICATE\n", ZS_ERR_UNKNOWN_INSTRUCTION,
         9, "  FROBNICATE"},
        {head + obj + rows + "INSTRUCT OBJECTIVE 1\n  PUSHNUM\n", ZS_ERR_FILE_SYNTAX, 9,
         "  PUSHNUM"},
        // The list's fault is shown at the instruction that has too few values.
        {head + obj + rows + "INSTRUCT OBJECTIVE 3\n  PUSHVAR X\n  SIN\n  PLUS\n",
         ZS_ERR_MALFORMED_INSTRUCTIONS, 11, "  PLUS"},
        {head + obj + rows + objList + "INSTRUCT 2 1\n  PUSHVAR X\n", ZS_ERR_FILE_SYNTAX, 10,
         "INSTRUCT 2 1"},
        {head + obj + rows + objList + objList, ZS_ERR_FILE_SYNTAX, 10, "INSTRUCT OBJECTIVE 1"},
        // Too few instruction lines: the next keyword stands where one was due.
        {head + obj + rows + "INSTRUCT OBJECTIVE 2\n  PUSHVAR X\n" + rowList + "ENDMODEL\n",
         ZS_ERR_FILE_SYNTAX, 10, "INSTRUCT 1 3"},
        {head + obj + rows + objList + "ENDMODEL\n", ZS_ERR_FILE_SYNTAX, 10, "ENDMODEL"},
        {head + obj + rows + objList + rowList, ZS_ERR_FILE_SYNTAX, 14, ""},
        {head + obj + rows + objList + rowList + "ENDMODEL\nMORE\n", ZS_ERR_FILE_SYNTAX, 15,
         "MORE"},
        {head + obj + rows + objList + rowList + "SETS 1\n  SOS1 0 1\n    Y 1\nENDMODEL\n",
         ZS_ERR_FILE_SYNTAX, 16, "    Y 1"},
    };
    const std::string file = temp("zumra_bad.mpi");
    for (const Case& c : cases) {
        // A new session for each case keeps an earlier case's error from being taken for this
        // one's.
        Session s;
        spit(file, c.text);
        EXPECT_EQ(ZSreadMPIFile(s.model, file.c_str()), c.code) << c.text;
        std::int32_t line = 0;
        char text[200] = {};
        ASSERT_EQ(ZSgetFileError(s.model, &line, text, sizeof text), ZS_OK);
        EXPECT_EQ(line, c.line) << c.text;
        EXPECT_EQ(std::string(text), c.shown) << c.text;
    }
    // The same model without its faults reads.
    Session s;
    // Shows that the shared pieces are valid, so each refusal above comes from what its case
    // changed or left out.
    spit(file, head + obj + rows + objList + rowList + "ENDMODEL\n");
    EXPECT_EQ(ZSreadMPIFile(s.model, file.c_str()), ZS_OK);
    std::remove(file.c_str());

    EXPECT_EQ(ZSreadMPIFile(s.model, "/no/such/file.mpi"), ZS_ERR_FILE_NOT_FOUND);
    // The directory exists but is no readable file, hence a different code from the missing path
    // above. Writing below a missing directory gives this code too.
    EXPECT_EQ(ZSreadMPIFile(s.model, ::testing::TempDir().c_str()), ZS_ERR_CANNOT_OPEN_FILE);
    EXPECT_EQ(ZSwriteMPIFile(s.model, "/no/such/dir/x.mpi"), ZS_ERR_CANNOT_OPEN_FILE);
}

}  // namespace
