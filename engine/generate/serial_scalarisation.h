// Row-by-row scalarisation into the store, and the one-thread whole-model driver.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// SCINSCOUNT + 1, then word is stored there; the caller has reserved room.
void APPENDSCALARINS(std::int32_t* pool, KSMTYPE* state, const std::int32_t* word);
// Generated row `row` at its frame, appended to the store.
void SCALARIZEONEROW(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, std::int32_t* stage,
                     std::int32_t* property, std::int32_t* rndflag, std::int32_t* status);
// Every generated row into the store, on the calling thread; the same store as
// SCALARIZEMODEL_P. Status 0; 1, 4, 6, 9, 10, 11 or a row's status.
void SCALARIZEMODEL(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
}

// Steps both whole-model drivers share, so that they leave the same store.
namespace scalarise {
// The objective row to position GENBASE + 1 (its former occupant takes its place).
void moveObjectiveFirst(std::int32_t* pool, KSMTYPE* state);
// SCROWBEG, SCROWLEN and SCROWTYPE for n + 1 constraints; 0 or 6.
std::int32_t allocRowTables(KSMTYPE* state, std::int32_t n);
// With no objective row: the objective is the constant 0 (PUSHNUM 0, sense 1); 0, 1 or 6.
std::int32_t writeDummyObjective(std::int32_t* pool, KSMTYPE* state);
// Constraint 1 := PUSHVAR COLCOUNT when the model has no columns or no constraints
// (m of them); sets SCDUMMYROW. 0, 1 or 6.
std::int32_t writeDummyConstraint(std::int32_t* pool, KSMTYPE* state, std::int32_t m);
// SCINSTR and SCNUMBERS cut to their counts; 0 or 6.
std::int32_t trimStore(KSMTYPE* state);
// 'G', 'L' or 'E' for a row type code.
char rowTypeChar(std::int32_t type);
// Status 9, 10 or 11 for a positive interrupt state.
std::int32_t interruptStatus(std::int32_t interrupt);
}  // namespace scalarise
