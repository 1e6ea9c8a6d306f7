// Small routines beside the structural analyser: the exclusion marks built before the
// transversal, two text helpers, the format check of output operations and the kind rule
// of an operation's result.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// One byte per variable in POSDMARK (ALLDIFFMARK), set for the elements of each positive
// semi-definite matrix (each member of an ALLDIFF group); status 0, 1 without memory.
void MARKPOSD(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
void MARKALLDIFF(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
// Position of the last blank of character block h within lo..hi, else hi + 1.
std::int32_t LASTBLANK(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* lo,
                       std::int32_t* hi);
void COPYNCHARS(const char* src, std::int32_t* n, char* dst);
// True (-1) when text is one "%[flag][width][.prec]conv" format: conv e, E, f, g or G for a
// number (numeric true), s for a text; F and S are lowered in place. Else 0.
std::int32_t CHKFMTSPEC(char* text, std::int32_t* numeric);
// The kind of an operation's result over n operands: VK_UNKNOWN when one is unknown or a
// variable reference whose value is not known, else VK_NUMBER; into kinds[0], idx[0] = -1.
void COMBINEKINDS(std::int32_t* pool, KSMTYPE* state, std::int32_t* kinds, std::int32_t* idx,
                  std::int32_t* n);
}

// COMBINEKINDS's rule over `status`, the variable status words (count of them), with the
// kind constants it uses: inline for the executor's inner loops.
inline void combineKindsOver(std::int32_t* kinds, std::int32_t* idx, std::int32_t n,
                             const std::int32_t* status, std::int64_t count,
                             std::int32_t number, std::int32_t varref, std::int32_t unknown) {
    std::int32_t kind = number;
    for (std::int32_t i = 0; i < n && kind == number; ++i) {
        if (kinds[i] == unknown) kind = unknown;
        if (kinds[i] == varref && idx[i] >= 1 && (idx[i] > count || status[idx[i] - 1] < 4))
            kind = unknown;
    }
    kinds[0] = kind;
    idx[0] = -1;
}
