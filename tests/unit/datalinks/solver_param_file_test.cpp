/*
 * Checks SETPARFILE against real files in a temporary folder. A usable name is created if absent,
 * keeps any content it has, and is recorded with SOLVERPARSET at -1; a blank name clears the
 * setting, and a name that cannot be created leaves the earlier one in force. The set helper
 * passes the length apart from the text, so a test decides exactly how many characters count.
 */
#include "engine/datalinks/solver_param_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string trimmed(const char* field) {
    std::string s(field);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

class SolverParamFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = fs::temp_directory_path() / ("kesmo_parfile_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        state_ = std::make_unique<KSMTYPE>();
        // A zero-length name puts the setting into its cleared, blank-filled form before the test
        // begins.
        std::int32_t none = 0;
        SETPARFILE(state_.get(), "", &none);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::int32_t set(const std::string& name) {
        std::int32_t length = static_cast<std::int32_t>(name.size());
        return SETPARFILE(state_.get(), name.c_str(), &length);
    }
    fs::path folder_;
    std::unique_ptr<KSMTYPE> state_;
};

TEST_F(SolverParamFile, NewFileIsCreatedAndNamed) {
    const std::string name = (folder_ / "solver.par").string();
    EXPECT_EQ(set(name), -1);
    EXPECT_EQ(state_->SOLVERPARSET, -1);
    EXPECT_EQ(trimmed(state_->SOLVERPARFILE), name);
    EXPECT_TRUE(fs::exists(name));
}

TEST_F(SolverParamFile, ExistingContentSurvivesTheCheck) {
    const std::string name = (folder_ / "kept.par").string();
    std::ofstream(name) << "earlier parameters\n";
    // The check that the file can be used must not truncate it.
    EXPECT_EQ(set(name), -1);
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "earlier parameters\n");
}

TEST_F(SolverParamFile, UncreatableFileLeavesTheSettingAlone) {
    const std::string good = (folder_ / "first.par").string();
    ASSERT_EQ(set(good), -1);
    EXPECT_EQ(set((folder_ / "missing_folder" / "x.par").string()), 0);
    EXPECT_EQ(state_->SOLVERPARSET, -1);
    EXPECT_EQ(trimmed(state_->SOLVERPARFILE), good);
}

TEST_F(SolverParamFile, EmptyOrBlankNameClears) {
    // The third value is two characters long, a NUL and then x. Its length reaches past the NUL,
    // so the name has to end there and count as blank.
    for (const std::string& empty : {std::string(), std::string("   "), std::string("\0x", 2)}) {
        // Each round sets a name first, so that the clearing has something to remove.
        ASSERT_EQ(set((folder_ / "p.par").string()), -1);
        EXPECT_EQ(set(empty), -1);
        EXPECT_EQ(state_->SOLVERPARSET, 0);
        EXPECT_EQ(std::string(state_->SOLVERPARFILE), std::string(KSM_TEXTLEN, ' '));
    }
}

TEST_F(SolverParamFile, BlanksInsideTheNameAreKept) {
    const std::string name = (folder_ / "my params.par").string();
    // Only the trailing blanks are dropped; the one inside the name stays, in the setting and on
    // disk.
    EXPECT_EQ(set(name + "   "), -1);
    EXPECT_EQ(trimmed(state_->SOLVERPARFILE), name);
    EXPECT_TRUE(fs::exists(name));
}

}  // namespace
