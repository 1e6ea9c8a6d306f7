// Names a model gains when the library makes rows or columns of its own.
#pragma once

#include <set>
#include <string>

namespace zumra {

// Names compared as the modelling language compares them: without regard to case.
std::string folded(const std::string& name);

// `base`, or base_2, base_3, ... when that is taken already (taken holds folded names).
std::string uniqueName(std::set<std::string>& taken, const std::string& base);

}  // namespace zumra
