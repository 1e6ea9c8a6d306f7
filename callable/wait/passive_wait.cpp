// Idle OpenMP workers of a program that calls the engine sleep instead of spinning, also
// when the program set no wait policy of its own. The runtime reads its policy once, from
// the environment, when its own start-up code runs; this library is linked after the
// runtime by the libraries that use it, so the loader starts it first (the later of two
// independent libraries starts first) and it can lend the runtime the passive policy. The
// libraries' own start-up code, which runs after the runtime's, takes the loan back with
// kesmoEndWaitPolicyLoan, so that the program and what it starts see their environment as
// it was. A policy the program set (or a runtime already running when these libraries are
// loaded) is kept.
#include <cstdlib>

namespace {

bool& lent() {
    static bool value = false;
    return value;
}

[[gnu::constructor]] void lendPassivePolicy() {
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr)
        return;
    lent() = setenv("OMP_WAIT_POLICY", "PASSIVE", 0) == 0;
}

}  // namespace

extern "C" [[gnu::visibility("default")]] void kesmoEndWaitPolicyLoan() {
    if (!lent()) return;
    lent() = false;
    unsetenv("OMP_WAIT_POLICY");
}
