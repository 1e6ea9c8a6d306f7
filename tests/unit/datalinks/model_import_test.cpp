// Model files read into the model text, and what a failed read leaves.
#include "engine/datalinks/model_import.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "common/engine_session.h"
#include "common/test_host.h"
#include "engine/core/model_text.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/solver_environment.h"

namespace {

using testsupport::EngineSession;

// The directory name ends in the process id, so two runs of the test program at the same time do
// not write over one another's files.
class ModelImport : public ::testing::Test {
protected:
    EngineSession session{std::int64_t{8} << 20};
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("kesmo_import_" + std::to_string(::getpid()));
    KSMTYPE* s() { return session.state(); }

    void SetUp() override {
        std::filesystem::create_directories(dir);
        s()->OPTIONCOPIES.LINLEN = 85;
    }
    void TearDown() override {
        // A handle of 0 means there is no model to delete. The model goes first, while the solver
        // environment is still there, and DELETEZUMRA follows.
        if (s()->ZSMODELHANDLE != 0) ZSDELETEMODEL(&s()->ZSMODELHANDLE);
        DELETEZUMRA(s());
        std::filesystem::remove_all(dir);
    }
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before the path is handed to the loader.
        std::ofstream(path) << text;
        return path;
    }
    std::int32_t load(const std::string& path, std::int32_t kind) {
        const auto n = static_cast<std::int32_t>(path.size());
        const std::int32_t format = 1;
        // Starting at -1 keeps a call that sets no status from passing as success, which is 0.
        std::int32_t status = -1;
        LOADMPFILE(session.pool(), s(), path.c_str(), &n, &kind, &format, &status);
        return status;
    }
    std::string modelText() {
        // The size is asked for first so that the buffer can be made to fit. Building the result
        // from c_str() cuts it at the first NUL, so the terminator counted in the size does not
        // reach the comparisons.
        std::int32_t size = 0;
        GETMODELSIZE(session.pool(), s(), &size);
        std::string buffer(static_cast<std::size_t>(size), '\0');
        GETMODEL(session.pool(), s(), buffer.data(), &size);
        return std::string(buffer.c_str());
    }
};

constexpr const char* kModel =
    "NAME          TWO\n"
    "ROWS\n"
    " N  COST\n"
    " G  NEED\n"
    "COLUMNS\n"
    "    X         COST           1.0   NEED           1.0\n"
    "    Y         COST           2.0   NEED           1.0\n"
    "RHS\n"
    "    RHS       NEED           3.0\n"
    "ENDATA\n";

TEST_F(ModelImport, AnMpsFileBecomesTheModelText) {
    // Set before the load so that the check at the end can see whether the import leaves a changed
    // value behind.
    s()->OPTIONCOPIES.LNRISE = 3;
    ASSERT_EQ(load(file("two.mps", kModel), MPFILE_MPS), 0) << testhost::output();
    EXPECT_EQ(modelText(),
              " MODEL:\r\n TITLE TWO;\r\n [COST] MIN= X + 2 * Y;\r\n [NEED] X + Y >= 3;\r\n"
              " END\r\n");
    EXPECT_EQ(s()->SOLSTATUS, 12);
    EXPECT_EQ(s()->OPTIONCOPIES.LNRISE, 3) << "the linearization option is put back";
}

TEST_F(ModelImport, FailuresKeepTheOldTextAndSayWhy) {
    ASSERT_EQ(load(file("two.mps", kModel), MPFILE_MPS), 0);
    // A good load comes first, so each failing case has an earlier text that it could damage.
    const std::string before = modelText();
    struct Case {
        std::string path;
        std::int32_t kind, status, line;
        std::string errtext;
    };
    // No file of this name is created, so the open itself fails and gives status 4 instead of the
    // 3 for bad content.
    const std::string longName = (dir / std::string(230, 'n')).string();
    const Case cases[] = {
        {file("bad.mps", "NAME X\nROWS\n N  COST\nCOLUMS\nENDATA\n"), MPFILE_MPS, 3, 4,
         "    COLUMS\n     (unknown section COLUMS)"},
        {file("bad.lp", "Minimize\n c: x +\nSubject To\n r: x >= >= 1\nEnd\n"), MPFILE_LP, 3, 2,
         "     c: x +\n     (a term is missing after the sign)"},
        {longName, MPFILE_MPS, 4, 0, ""},
        {file("two.mpi", "anything\n"), MPFILE_MPI, 3, 1, "    anything"},
    };
    for (const Case& c : cases) {
        testhost::clear();
        // The error fields are cleared for each case, or the line and text of the case before
        // could satisfy the checks.
        std::memset(s()->ERRTEXT, 0, sizeof s()->ERRTEXT);
        s()->ERRINT1 = 0;
        EXPECT_EQ(load(c.path, c.kind), c.status) << c.path;
        EXPECT_EQ(modelText(), before) << c.path;
        // Line and text are compared for status 3 alone; the 0 and empty string of the unopened
        // file are placeholders.
        if (c.status == 3) {
            EXPECT_EQ(s()->ERRINT1, c.line) << c.path;
            EXPECT_EQ(std::string(s()->ERRTEXT), c.errtext) << c.path;
        }
    }
    EXPECT_EQ(s()->ERRINT2, 2012) << "the library's code for a fault in the file";
}

TEST_F(ModelImport, AFileNameThatCannotBeOpenedIsShownCutTo200Characters) {
    const std::string name = (dir / std::string(230, 'n')).string();
    EXPECT_EQ(load(name, MPFILE_MPS), 4);
    // The full path is longer than 200 characters because its last part alone has 230, so the
    // stored name must be a cut one.
    EXPECT_EQ(std::string(s()->ERRFILE), name.substr(0, 200));
    EXPECT_NE(testhost::output().find("Unable to open file:"), std::string::npos);
}

}  // namespace
