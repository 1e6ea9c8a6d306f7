// Preparing a fresh engine state block, and the engine's small fixed-result routines.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/ksmtype.h"

extern "C" {
// Prepares a fresh state block; touches no pool. Returns 0.
std::int32_t INIT(KSMTYPE* state);
// Marks the session as run by the windowed front end (file-format switch 1).
void WNDPARAM(KSMTYPE* state);
// Size in bytes of KSMTYPE, for the caller's allocation.
std::int32_t SIZEOFKSMTYPE();
// Installed as a solver-library callback where nothing is to be done; returns 0.
std::int32_t NOOPCALLBACK(void* model, std::int32_t location, void* userData);
// Stand-ins for the caller-memory set callbacks where no caller memory exists:
// PUTPTRSETSTUB discards the text and returns 0; GETPTRNAMESSTUB reports no lines and
// returns 1.
std::int32_t PUTPTRSETSTUB(std::int64_t* envSlot, std::int32_t* pointer, std::int32_t* length,
                           const char* text);
std::int32_t GETPTRNAMESSTUB(std::int64_t* envSlot, std::int32_t* pointer,
                             std::int32_t* maxLines, std::int32_t* width, char* buffer,
                             std::int32_t* lines, std::int32_t* totalLines);
}

// Rewrites SOLVERDLLPATH as folder, one '/', and the solver component's file name.
void setSolverComponentPath(std::string_view folder);
