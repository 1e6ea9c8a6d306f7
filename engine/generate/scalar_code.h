// Instruction words of a generated row as the solver library takes them: 1000 plus the
// position of the mnemonic in the library's table, then any operand words.
#pragma once

#include <cstdint>

#include "numerics/scalar_codes.h"

namespace scode {

using namespace scalar_codes;

// Operand words of the marker (MARKER): every row opens with MARKER, ROW_MARK; GROUP_MARK
// closes a parenthesised group; FUNCPOWER_MARK follows a POWER written as a function call.
inline constexpr std::int32_t ROW_MARK = -101;
inline constexpr std::int32_t GROUP_MARK = -200;
inline constexpr std::int32_t FUNCPOWER_MARK = -201;

// Operand words that follow code c: 1 for PUSHNUM, PUSHVAR, PUSHRNDV, MIN, MAX, USER,
// MULTINV and MARKER, else 0 (EP_POSD carries a variable count of its own).
constexpr std::int32_t operandWords(std::int32_t c) {
    switch (c) {
        case PUSHNUM: case PUSHVAR: case PUSHRNDV: case MIN: case MAX: case USER:
        case MULTINV: case MARKER:
            return 1;
        default:
            return 0;
    }
}

// Words in[from..to) into out, each PUSHNUM operand moved by shift: a row's constants
// move so when its words join others. from is an instruction start.
inline void copyShiftingConstants(const std::int32_t* in, std::int32_t from, std::int32_t to,
                                  std::int32_t shift, std::int32_t* out) {
    std::int32_t k = from;
    while (k < to) {
        const std::int32_t w = in[k++];
        *out++ = w;
        const std::int32_t extra = operandWords(w);
        for (std::int32_t j = 0; j < extra && k < to; ++j, ++k) *out++ = w == PUSHNUM ? in[k] + shift : in[k];
    }
}

}  // namespace scode
