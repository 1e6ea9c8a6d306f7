// Solver modules: the solvers whose outside libraries are heavy to load (COIN-OR's simplex
// and branch and cut with their linear algebra, DSDP, Ipopt and Bonmin) are opened with
// dlopen when a process first needs them, so that a run that solves nothing, or solves
// only with some of them, neither maps nor binds the others.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zumra {

// The folder of the file that holds this library, with its final slash; empty when unknown.
std::string libraryFolder();

// Opens the first file of candidates that the loader takes (a path, or a name for the
// loader's own search), for the life of the process. On failure: null, and failure says
// which files were tried and why each was refused.
void* openModule(std::initializer_list<std::string_view> candidates, std::string& failure);

// A module that could not be opened: remembered for ZSgetErrorMessage's text of
// ZS_ERR_MODULE_MISSING, which every entry needing it then answers.
void noteModuleFailure(std::string_view failure);
std::string lastModuleFailure();

}  // namespace zumra
