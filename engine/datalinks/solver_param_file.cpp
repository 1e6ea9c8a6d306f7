#include "engine/datalinks/solver_param_file.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr std::size_t NAMEFIELD = KSM_TEXTLEN;

void blankName(KSMTYPE* state) {
    std::memset(state->SOLVERPARFILE, ' ', NAMEFIELD);
    state->SOLVERPARFILE[NAMEFIELD] = '\0';
}
}  // namespace

extern "C" std::int32_t SETPARFILE(KSMTYPE* state, const char* name, std::int32_t* length) {
    std::size_t n = 0;
    const std::size_t room = *length > 0 ? static_cast<std::size_t>(*length) : 0;
    while (n < room && n < NAMEFIELD && name[n] != '\0') ++n;
    while (n > 0 && name[n - 1] == ' ') --n;  // callers may pass a blank-padded field
    if (n == 0) {
        state->SOLVERPARSET = 0;
        blankName(state);
        return -1;
    }
    char path[NAMEFIELD + 1] = {};
    std::memcpy(path, name, n);
    // Append mode proves the file can be written without destroying what it holds now;
    // the solve path rewrites it when it writes the parameters.
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr) return 0;
    if (std::fclose(file) != 0) return 0;
    blankName(state);
    std::memcpy(state->SOLVERPARFILE, path, n);
    state->SOLVERPARSET = -1;
    return -1;
}
