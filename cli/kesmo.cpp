// kesmo: runs a KESMO command script through the callable interface and prints what the
// engine prints.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "callable/kesmo_callable.h"
#include "engine/reports/banner.h"

namespace {

constexpr const char* kUsage =
    "Usage: kesmo [OPTION]... [FILE]\n"
    "Run the KESMO command script FILE (standard input when FILE is - or absent).\n"
    "\n"
    "  -l LOG          write all engine output to LOG instead of standard output\n"
    "  --no-autotake   do not take the start-up command file AUTOKM.DAT\n"
    "  --help          show this help and exit\n"
    "  --version       show the version banner and exit\n"
    "\n"
    "Exit status: 0 when the run printed no numbered error message, 1 when it printed\n"
    "at least one, 2 when it could not start (bad option, unreadable script or log\n"
    "file, no memory for the session).\n";

std::atomic<bool> interruptRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onInterrupt(int) { interruptRequested.store(true); }

void installInterruptHandler();

// The engine polls this while it works; a non-zero answer asks it to stop. A request is
// answered once: it stops the action under way, and Ctrl-C is armed again for later ones.
int progress(pZSenvKsm, int, void*) {
    if (!interruptRequested.exchange(false)) return 0;
    installInterruptHandler();
    return 1;
}

// Every numbered message the engine prints passes here; the count decides the exit status.
void countError(pZSenvKsm, void* userData, int, const char*) {
    ++*static_cast<long*>(userData);
}

struct Options {
    std::string script = "-";
    std::optional<std::string> log;
    bool autoTake = true;
};

struct EnvironmentDeleter {
    void operator()(ZSenvKsm* env) const { ZSdeleteEnvKsm(env); }
};

int badUsage(const std::string& message) {
    std::cerr << "kesmo: " << message << " (try 'kesmo --help')\n";
    return 2;
}

std::optional<std::string> readScript(const std::string& name) {
    if (name == "-") {
        std::ostringstream text;
        text << std::cin.rdbuf();
        return text.str();
    }
    std::ifstream file(name, std::ios::binary);
    if (!file) return std::nullopt;
    // In blocks: a script with a large DATA section runs to megabytes.
    std::string text;
    char block[1 << 16];
    while (file.read(block, sizeof block) || file.gcount() > 0)
        text.append(block, static_cast<std::size_t>(file.gcount()));
    if (file.bad()) return std::nullopt;
    return text;
}

// The end of a run: what the session still holds (the solver library's copy of the model,
// the runtime's threads) is left to the system, which takes a large model back at once
// where its owners would free it element by element. A sanitizer build frees all of it,
// for the leak check.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreeAtExit = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFreeAtExit = true;
#else
constexpr bool kFreeAtExit = false;
#endif
#else
constexpr bool kFreeAtExit = false;
#endif

[[noreturn]] void endRun(int status) {
    std::cout.flush();
    std::fflush(nullptr);
    if (kFreeAtExit) std::exit(status);
    std::_Exit(status);
}

void installInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // A second Ctrl-C ends the program the usual way.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << versionBannerLine() << '\n';
            return 0;
        }
        if (arg == "--no-autotake") {
            options.autoTake = false;
        } else if (arg == "-l") {
            if (i + 1 >= argc) return badUsage("option -l needs a file name");
            options.log = argv[++i];
        } else if (arg.size() > 2 && arg.substr(0, 2) == "-l") {
            options.log = std::string(arg.substr(2));
        } else if (arg != "-" && arg.size() > 1 && arg[0] == '-') {
            return badUsage("unknown option '" + std::string(arg) + "'");
        } else if (haveScript) {
            return badUsage("more than one script given");
        } else {
            options.script = arg;
            haveScript = true;
        }
    }

    const std::optional<std::string> script = readScript(options.script);
    if (!script) {
        std::cerr << "kesmo: cannot read " << options.script << ": " << std::strerror(errno) << '\n';
        return 2;
    }

    std::unique_ptr<ZSenvKsm, EnvironmentDeleter> env(ZScreateEnvKsm());
    if (!env) {
        std::cerr << "kesmo: not enough memory for an engine environment\n";
        return 2;
    }
    ZSsetAutoTakeKsm(env.get(), options.autoTake ? 1 : 0);
    if (options.log && ZSopenLogFileKsm(env.get(), options.log->c_str()) != 0) {
        std::cerr << "kesmo: cannot open log file " << *options.log << '\n';
        return 2;
    }
    ZSsetCallbackSolverKsm(env.get(), progress, nullptr);
    long errorsPrinted = 0;
    ZSsetCallbackErrorKsm(env.get(), countError, &errorsPrinted);
    installInterruptHandler();

    std::cout.flush();
    const int status = ZSexecuteScriptKsm(env.get(), script->c_str());
    std::fflush(stdout);
    if (status != 0) {
        std::cerr << "kesmo: the session could not run (no memory for the model pool)\n";
        return 2;
    }
    // The environment closes its log file and what else it opened.
    env.reset();
    endRun(errorsPrinted > 0 ? 1 : 0);
}
