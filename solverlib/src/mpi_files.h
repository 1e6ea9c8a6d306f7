// The MPI writer's pieces that the stochastic writer shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model_store.h"

namespace zumra {

// Writes the store as an MPI file.
std::int32_t writeMpiStore(const ModelStore& s, const char* file);
// The column names the MPI file uses: made distinct, since the file refers to columns by name.
std::vector<std::string> mpiColumnNames(const ModelStore& s);
// A name as the MPI file writes it: in double quotes when it has blanks or quotes.
std::string mpiQuoted(const std::string& name);

}  // namespace zumra
