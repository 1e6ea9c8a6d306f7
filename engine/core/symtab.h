// One symbol table: a name table and an open hash table over it.
#pragma once

#include <cstdint>

struct SYMTAB {
    std::int32_t COUNT;     // names in use
    std::int32_t NAMEBLK;   // name-table block (64-character slots)
    std::int32_t NAMECAP;   // name-table capacity in slots
    std::int32_t HASHBLK;   // hash-table block
    std::int32_t HSIZE;     // hash-table slots: 0, or a prime of at least 67
};
