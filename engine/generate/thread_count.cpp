/*
 * Turns the session's thread option into a count that parallel regions can use. limitThreadOption
 * cuts an explicit option of 2 or more to what can run and writes it to both the option copy and
 * the parameter table. GETNUMTHREADS reads the option and clamps the result to the core count, and
 * SessionTeam applies that to OpenMP for its own lifetime.
 */
#include "engine/generate/thread_count.h"

#include <omp.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/config.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"

namespace {

// OMP_NUM_THREADS as an unsigned integer after leading blanks, clamped to 1..32.
std::int32_t threadsFromEnvironment() {
    const char* text = std::getenv("OMP_NUM_THREADS");
    if (text == nullptr || std::strlen(text) > 15) return 1;
    while (*text == ' ') ++text;
    if (!std::isdigit(static_cast<unsigned char>(*text))) return 1;
    long long value = 0;
    // Stopping once value reaches 32 keeps long digit strings from overflowing: "100" goes 1, 10,
    // 100 and returns 32. Text after the digits is ignored, so "4,2" gives 4.
    while (std::isdigit(static_cast<unsigned char>(*text)) && value < 32) {
        value = value * 10 + (*text - '0');
        ++text;
    }
    if (value >= 32) return 32;
    if (value <= 1) return 1;
    return static_cast<std::int32_t>(value);
}

std::int32_t machineCores() { return std::max(1, omp_get_num_procs()); }

// How many of n threads (the caller's own among them) the system lets start now.
std::int32_t startableThreads(std::int32_t n) {
    std::vector<std::thread> started;
    try {
        started.reserve(static_cast<std::size_t>(n - 1));
        while (static_cast<std::int32_t>(started.size()) + 1 < n) started.emplace_back([] {});
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    const auto count = static_cast<std::int32_t>(started.size()) + 1;
    // Started threads must be joined even when a later start failed, because destroying a joinable
    // std::thread ends the program.
    for (std::thread& t : started) t.join();
    return count;
}

void putNote(KSMTYPE* state, const std::string& text) {
    PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
}

}  // namespace

void limitThreadOption(KSMTYPE* state) {
    std::int32_t& option = state->OPTIONCOPIES.NTHRDS;
    if (option < 2) return;
    const std::int32_t cores = machineCores();
    std::int32_t n = std::min(option, cores);
    const std::int32_t startable = startableThreads(n);
    if (n == option && startable == n) return;
    n = startable;
    putNote(state, "");
    // option must still hold the old value here: with option 16 and 8 cores, 5 startable threads
    // give the "Only 5" text, while 8 give the cores text.
    putNote(state, n < std::min(option, cores)
                       ? " Only " + std::to_string(n) + " threads could be started: the thread count is set to that."
                       : std::string(" The thread count is set to the number of this machine's cores."));
    option = n;
    state->PARAMIVAL[param::NTHRDS] = n;
}

extern "C" std::int32_t GETNUMTHREADS(KSMTYPE* state) {
    const std::int32_t option = state->OPTIONCOPIES.NTHRDS;
    std::int32_t n = 1;
    if (option == 0) n = omp_get_max_threads();
    else if (option == -1) n = threadsFromEnvironment();
    else n = option >= 2 ? option : 1;
    return std::clamp(n, 1, machineCores());
}

// saved_ is taken before the new count is set, so the destructor can restore it.
SessionTeam::SessionTeam(KSMTYPE* state) : saved_(omp_get_max_threads()) {
    omp_set_num_threads(GETNUMTHREADS(state));
}

SessionTeam::~SessionTeam() { omp_set_num_threads(saved_); }
