// Transversal and row solving for the structural analyser: pairing equality rows with
// variables, and solving one row for its variable.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Statuses of SECSLV.
inline constexpr std::int32_t SECSLV_UNIQUE = 0;
inline constexpr std::int32_t SECSLV_OTHERROOT = -1;
inline constexpr std::int32_t SECSLV_FAILED = 1;

// True when TRNREC evaluates rows to judge a candidate (linear substitution only): the
// evaluation may move pool blocks, so the variable lists must not be read in place.
inline bool transversalEvaluatesRows(const KSMTYPE* state) {
    const auto& o = state->OPTIONCOPIES;
    return o.SUBOUT == 3 || (o.SUBOUT == 2 && (o.GLOBAL > 0 || o.MULTIS > 1));
}

extern "C" {
// Maximum transversal of the m equality row positions over nvar variables: row position p
// has variables icn[ip[p-1]-1 .. ip[p-1]+lenr[p-1]-2]; licn (the length of icn) is not read.
// iperm[v-1] := the row position given variable v (0 none); numnz := pairs made.
// pr, arp (m), cv (nvar) and out (m) are work arrays. linflag := -1 when a linear-only
// candidate failed to evaluate; intr := -1 when an interrupt stopped the search.
void TRNREC(std::int32_t* pool, KSMTYPE* state, std::int32_t* nvar, std::int32_t* m,
            const std::int32_t* icn, std::int32_t* licn, const std::int32_t* ip,
            const std::int32_t* lenr, std::int32_t* iperm, std::int32_t* numnz,
            std::int32_t* pr, std::int32_t* arp, std::int32_t* cv, std::int32_t* out,
            std::int32_t* linflag, std::int32_t* intr);
// Solves generated row *row for variable *var; the root stays in VARVALUES(var).
void SECSLV(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, std::int32_t* var,
            std::int32_t* nundef, std::int32_t* status);
// The residual of *row at the current variable values; rc 0 ok, 5 undefined (value =
// ERRREAL1), 8 frame too long, else the evaluator's status. extra: the evaluator's penalty.
void ROWVALUE(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, double* value,
              std::int32_t* rc, double* extra);
// One step of the root search: x, f, d hold three points ([0] newest, [1] A, [2] B);
// st[0..2] their signs, st[3] the mode (0 on entry: first call; 0 on return: stop). The
// next point is left in x[0].
void SECSTEP(double* x, double* f, double* d, std::int32_t* st);
}
