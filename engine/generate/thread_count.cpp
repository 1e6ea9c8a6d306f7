#include "engine/generate/thread_count.h"

#include <omp.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// OMP_NUM_THREADS as an unsigned integer after leading blanks, clamped to 1..32.
std::int32_t threadsFromEnvironment() {
    const char* text = std::getenv("OMP_NUM_THREADS");
    if (text == nullptr || std::strlen(text) > 15) return 1;
    while (*text == ' ') ++text;
    if (!std::isdigit(static_cast<unsigned char>(*text))) return 1;
    long long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text)) && value < 32) {
        value = value * 10 + (*text - '0');
        ++text;
    }
    if (value >= 32) return 32;
    if (value <= 1) return 1;
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" std::int32_t GETNUMTHREADS(KSMTYPE* state) {
    const std::int32_t option = state->OPTIONCOPIES.NTHRDS;
    if (option == 0) return omp_get_max_threads();
    if (option == -1) return threadsFromEnvironment();
    return option >= 2 ? option : 1;
}
