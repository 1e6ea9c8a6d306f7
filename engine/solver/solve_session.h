// The single entry for every action on a generated model: solve, generate, report, export.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Runs action *action (-1..27) on the model; -1 (true) or 0 as the action's generation step
// gave. subs(1..nsub) are submodel numbers; *flags bit 0 starts the run timer.
std::int32_t SOLVER(std::int32_t* pool, KSMTYPE* state, std::int32_t* action, std::int32_t* nsub,
                    std::int32_t* subs, std::int32_t* outline, std::int32_t* option,
                    const char* name, std::int32_t* namelen, std::int32_t* flags);
// Prints the summary and the reports of the current solution (after a K-best pick).
void ENDRUN(std::int32_t* pool, KSMTYPE* state);
// Solves the loaded model; the outcome is SOLSTATUS, the solution vectors and the values
// of the last solve.
void SOLVEIT(std::int32_t* pool, KSMTYPE* state);
// The option snapshot: two blocks of the 139 integer and real parameter values.
void SAVEOPTIONS(std::int32_t* pool, KSMTYPE* state, std::int32_t* hInt, std::int32_t* hReal);
void RESTOREOPTIONS(std::int32_t* pool, KSMTYPE* state, std::int32_t* hInt, std::int32_t* hReal);
// True (-1) while a K-best loop may look for a further solution.
std::int32_t KBESTCONTINUE(KSMTYPE* state);
// True (-1) when every variable's value honours its integrality and bounds.
std::int32_t CHKINTSTART(std::int32_t* pool, KSMTYPE* state);
}
