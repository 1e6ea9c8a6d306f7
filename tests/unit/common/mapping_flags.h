// What the kernel says of the mapping that holds an address, from the process's own map.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

// The mapping's "VmFlags:" line, or empty when no mapping holds the address.
inline std::string mappingFlags(const void* address) {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= a && a < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return {};
}

// Whether that mapping is advised for huge pages.
inline bool hugePagesAdvised(const void* address) {
    return mappingFlags(address).find(" hg") != std::string::npos;
}
