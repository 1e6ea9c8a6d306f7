// The STATS report of the generated model, and small helpers that live beside it.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Computes the statistics of a matrix in column form (1-based arrays; negative entry row:
// nonlinear entry) and writes the report when *print > 0. rowList and rowWeight are work
// arrays of at least the row count.
void PRINTSTATS(std::int32_t* pool, KSMTYPE* state, std::int32_t* print, const double* coef,
                const std::int32_t* entryRow, const std::int32_t* colStart,
                const std::int32_t* nonlinear, const double* rhs, const std::int32_t* sense,
                std::int32_t* rowList, std::int32_t* rowWeight);
// Largest and smallest nonzero absolute coefficient of the objective (variables 2 on) and
// of the constraint entries (rows 2 on), with their engine row and variable numbers (-1 when
// none). With bit 0 of *warn and SCALEW > 0, a badly scaled matrix gives error 205.
void COEFRANGE(std::int32_t* pool, KSMTYPE* state, const double* coef, const std::int32_t* colStart,
               const std::int32_t* entryRow, const double* objective, std::int32_t* warn,
               double* largest, std::int32_t* largestRow, std::int32_t* largestCol,
               double* smallest, std::int32_t* smallestRow, std::int32_t* smallestCol);
// Writes the statistics of the generated model; status 1 none generated, 2 no memory.
void RUNSTATS(std::int32_t* pool, KSMTYPE* state, std::int32_t* channel, std::int32_t* status);
// True when a time limit (TIMLIM >= 1) has been reached by the run time.
bool CHKTIMELIMIT(KSMTYPE* state);
// Characters before the first NUL.
std::int32_t LENTONUL(const char* text);
}
