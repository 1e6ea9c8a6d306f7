// The model browser's object view, rebuilt at the end of a solve as the desktop program's
// Solve runs it (GO).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/compiler/model_outline.h"
#include "engine/core/ksmtype.h"
#include "engine/core/session_entry.h"
#include "engine/core/state_init.h"

namespace {

class BrowserView : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("kesmo_browser_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        state = std::make_unique<KSMTYPE>();
        INIT(state.get());
        state->OPTIONCOPIES.ERRDLG = 0;
        testhost::clear();
        // Each time the front end is told, it reads the object names as its browser does.
        testhost::outlinesReady() = [this] {
            std::vector<std::string> names;
            std::int32_t* pool = state->POOLADDR;
            const std::int32_t n = GETOBJVWCOUNT(pool, state.get());
            for (std::int32_t i = 1; i <= n; ++i) {
                std::int32_t kind = 0, level = 0;
                char name[256];
                GETOBJVWOBJ(pool, state.get(), &i, &kind, &level, name);
                names.emplace_back(name);
            }
            views.push_back(names);
        };
    }
    void TearDown() override {
        testhost::outlinesReady() = nullptr;
        testhost::inputLines().clear();
        std::filesystem::current_path(saved);
        std::filesystem::remove_all(dir);
    }
    void session(const std::vector<std::string>& lines) {
        testhost::inputLines() = lines;
        std::int64_t env = 5;
        ASSERT_EQ(KESMO(state.get(), &env), 1) << testhost::output();
    }
    std::filesystem::path dir, saved;
    std::unique_ptr<KSMTYPE> state;
    std::vector<std::vector<std::string>> views;
};

TEST_F(BrowserView, EachSolveOfTheModelBuildsItsObjectView) {
    // GEN lists the model and leaves the browser alone; each GO rebuilds the view.
    session({"MODEL:", "MIN = X + 2 * Y;", "[C1] X + Y >= 2;", "END", "GEN", "GO", "GO", "QUIT"});
    const std::vector<std::string> expected = {"MODEL:", "ROWS:", "C1", "<UNNAMED ROWS>", "1",
                                               "SCALARS:", "X", "Y"};
    ASSERT_EQ(views.size(), 2u) << testhost::output();
    EXPECT_EQ(views[0], expected);
    EXPECT_EQ(views[1], expected);
}

}  // namespace
