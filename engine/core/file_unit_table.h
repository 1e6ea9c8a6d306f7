// The file units through which include files and text data files are read: units
// 1..UNITCOUNT, each either on the open list (newest first, from UNITRECENT) or on the
// free list (from UNITFREE); both lists are linked through UNITNEXT and UNITPREV.
#pragma once

#include <cstdint>

inline constexpr int KSM_NUMUNITS = 256;
inline constexpr int KSM_UNITNAMELEN = 512;   // blank-padded name field
inline constexpr int KSM_UNITNAMEKEPT = 256;  // characters of a name that are kept

struct FileUnitTable {
    std::int32_t UNITFIRST;   // lowest unit number, 1
    std::int32_t UNITCOUNT;   // number of units, 256
    std::int32_t UNITRECENT;  // newest open unit, 0 when none is open
    std::int32_t UNITFREE;    // first free unit, 0 when all are in use
    std::int32_t UNITCUR;     // unit the include reader reads, 0 = the model text
    std::int32_t UNITDATA;    // unit of the text data file being read, 0 = none
    std::int32_t UNITNEXT[KSM_NUMUNITS + 1];
    std::int32_t UNITPREV[KSM_NUMUNITS + 1];
    char UNITNAME[KSM_NUMUNITS + 1][KSM_UNITNAMELEN];
    std::int64_t UNITFILE[KSM_NUMUNITS + 1];       // the open stream, 0 when closed
    std::int32_t UNITLINELEN[KSM_NUMUNITS + 1];    // characters of the line held
    std::int32_t UNITLINEPOS[KSM_NUMUNITS + 1];    // read position in that line
    std::int32_t UNITSAVEDLINE[KSM_NUMUNITS + 1];  // block of a suspended line, 0 = none
};
