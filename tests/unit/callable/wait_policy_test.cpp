// A program that calls the engine leaves its idle OpenMP workers asleep, whatever wait
// policy it was started with or without; its environment stays as it was given.
#include <gtest/gtest.h>

#ifdef KESMO_WAIT_PROBE

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ProbeRun {
    std::string out;
    std::string err;  // the runtime's own account of its settings
};

ProbeRun runProbe(const std::string& environment) {
    const fs::path dir = fs::temp_directory_path();
    // Named by process: ctest runs the tests of this file side by side.
    const std::string stem = "kesmo_wait_probe_" + std::to_string(::getpid());
    const fs::path out = dir / (stem + ".out"), err = dir / (stem + ".err");
    // env -u: the test's own environment may carry a policy.
    const std::string command = "env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT OMP_DISPLAY_ENV=verbose " +
                                environment + " '" KESMO_WAIT_PROBE "' > '" + out.string() +
                                "' 2> '" + err.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const auto read = [](const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    ProbeRun r{read(out), read(err)};
    fs::remove(out);
    fs::remove(err);
    return r;
}

TEST(WaitPolicy, WorkersOfACallerWithoutAPolicySleepAndItsEnvironmentIsGivenBack) {
    const ProbeRun r = runProbe("");
    EXPECT_NE(r.err.find("OMP_WAIT_POLICY = 'PASSIVE'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("GOMP_SPINCOUNT = '0'"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "policy: unset\n");
}

TEST(WaitPolicy, ThePolicyACallerGivesIsKept) {
    const struct {
        const char* setting;
        const char* shown;
    } cases[] = {{"OMP_WAIT_POLICY=ACTIVE", "OMP_WAIT_POLICY = 'ACTIVE'"},
                 {"GOMP_SPINCOUNT=1000", "GOMP_SPINCOUNT = '1000'"}};
    for (const auto& c : cases) {
        const ProbeRun r = runProbe(c.setting);
        EXPECT_NE(r.err.find(c.shown), std::string::npos) << c.setting << "\n" << r.err;
    }
    EXPECT_EQ(runProbe("OMP_WAIT_POLICY=ACTIVE").out, "policy: ACTIVE\n");
}

}  // namespace

#endif
