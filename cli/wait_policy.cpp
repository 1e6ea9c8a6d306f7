// Idle OpenMP workers sleep instead of spinning: between its parallel loops the engine runs
// long stretches on one thread, and workers spinning meanwhile slow it down (on a small
// model all threads then take twice the time of one). The runtime reads its wait policy
// once, as it starts, from the environment the program was started with, before any code
// of the program can change it. So, when the environment gives no policy, the program's
// pre-initialisation (which runs before any library's start-up code) lends the passive one
// the slot of the shell's "_" variable, which the libraries' start-up code does not read,
// and the program's own start-up code gives the slot back. Started without that variable,
// the program starts itself again with the policy added. A policy given is kept.
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

char kPassive[] = "OMP_WAIT_POLICY=PASSIVE";

struct Lent {
    char** slot = nullptr;
    char* owner = nullptr;
};
Lent lent;

void passiveWorkers(int, char** argv, char** envp) {
    // The C library has not set up its environment yet: read the program's own.
    if (envp == nullptr) return;
    char** underscore = nullptr;
    std::size_t count = 0;
    for (char** e = envp; *e != nullptr; ++e, ++count) {
        if (std::strncmp(*e, "OMP_WAIT_POLICY=", 16) == 0) return;
        if (std::strncmp(*e, "_=", 2) == 0) underscore = e;
    }
    if (underscore != nullptr) {
        lent = {underscore, *underscore};
        *underscore = kPassive;
        return;
    }
    std::vector<char*> env(envp, envp + count);
    env.push_back(kPassive);
    env.push_back(nullptr);
    execve("/proc/self/exe", argv, env.data());
    // On failure the run goes on with the runtime's own policy.
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const kPassiveWorkers)(int, char**,
                                                                             char**) =
    passiveWorkers;

// The program's start-up code runs after every library's.
[[gnu::constructor]] void giveBack() {
    if (lent.slot != nullptr && *lent.slot == kPassive) *lent.slot = lent.owner;
}

}  // namespace
