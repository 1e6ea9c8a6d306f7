// The file units through which include files and text data files are read.
#pragma once

#include <cstdint>

inline constexpr int KSM_NUMUNITS = 256;

struct FileUnitTable {
    std::int32_t RECENT;                       // most recently used unit
    std::int32_t FREE;                         // first free unit
    std::int32_t CURRENT;                      // current unit
    std::int32_t NEXT[KSM_NUMUNITS + 1];
    std::int32_t PREV[KSM_NUMUNITS + 1];
    char NAME[KSM_NUMUNITS + 1][800];
    std::int64_t HANDLE[KSM_NUMUNITS + 1];
};
