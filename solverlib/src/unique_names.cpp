/*
 * Reserves a name's upper-case form in taken while testing it, counting suffixes up from _2 until
 * an insertion succeeds; the name returned keeps base's own case.
 */
#include "unique_names.h"

#include <cctype>

namespace zumra {

std::string folded(const std::string& name) {
    std::string s = name;
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string uniqueName(std::set<std::string>& taken, const std::string& base) {
    std::string name = base;
    for (int k = 2; !taken.insert(folded(name)).second; ++k) name = base + "_" + std::to_string(k);
    return name;
}

}  // namespace zumra
