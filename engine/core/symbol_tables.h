// Name tables (64-character blank-padded slots in blocks of 8-byte elements), the open
// hash tables over them, and lookup of a name through the 13 symbol tables.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/ksmtype.h"

inline constexpr std::int32_t NAMEWIDTH = 64;
inline constexpr std::int32_t NAMESLOTWORDS = 8;  // 8-byte elements per name slot

// Symbol kinds, numbered as the tables of SYMTABS.
inline constexpr std::int32_t SYMKIND_SET = 1;
inline constexpr std::int32_t SYMKIND_ROW = 2;
inline constexpr std::int32_t SYMKIND_LOOPVAR = 3;
inline constexpr std::int32_t SYMKIND_ATTR = 4;
inline constexpr std::int32_t SYMKIND_SCALAR = 5;
inline constexpr std::int32_t SYMKIND_SUBMODEL = 6;
inline constexpr std::int32_t SYMKIND_PROC = 11;
inline constexpr std::int32_t SYMKIND_PROCARG = 12;
inline constexpr std::int32_t SYMKIND_ALLDIFF = 13;

// The count of names of a symbol kind. Sets and scalar names keep theirs in NUMSETS and
// NUMSCALARS, which every reader of those tables uses; kind 3 in NUMLOOPVARS (its entry j
// is LOOPVARNAMES[j - 1], searched latest first); the others in their SYMTAB entry.
inline std::int32_t& symbolCount(KSMTYPE& state, std::int32_t kind) {
    switch (kind) {
    case SYMKIND_SET: return state.NUMSETS;
    case SYMKIND_LOOPVAR: return state.NUMLOOPVARS;
    case SYMKIND_SCALAR: return state.NUMSCALARS;
    default: return state.SYMTABS[kind].COUNT;
    }
}

// FINDNAME of a name whose length is known: `name` holds no blank or NUL and is at most
// 64 characters.
void findSymbol(std::int32_t* pool, KSMTYPE* state, std::string_view name, std::int32_t* kind,
                std::int32_t* index);

extern "C" {
void HASHSTR(const char* text, std::int32_t* hsize, std::int32_t* slot);
void HASHILIST(const std::int32_t* list, std::int32_t* count, std::int32_t* hsize,
               std::int32_t* slot);
void HASHILIST7(const std::int32_t* list, std::int32_t* count, std::int32_t* hsize,
                std::int32_t* slot);
void HASHSTR7(const char* text, std::int32_t* size, std::int32_t* slot);
void HASHSTR7U(const char* text, std::int32_t* size, std::int32_t* slot);
void NEXTPRIME(std::int32_t* n, std::int32_t* p);

// Appends a name as entry count+1 and enters it in the hash; status 0, or 1 when memory
// ran out (nothing inserted). Does not look for an existing entry of the same name.
void HASHINSERT(std::int32_t* pool, KSMTYPE* state, std::int32_t* nameBlk, std::int32_t* count,
                std::int32_t* capacity, const char* name, std::int32_t* length,
                std::int32_t* hashBlk, std::int32_t* hsize, std::int32_t* status);
void HASHINSERTD(std::int32_t* pool, KSMTYPE* state, std::int32_t* nameBlk,
                 std::int32_t* count, std::int32_t* capacity, const char* name,
                 std::int32_t* length, std::int32_t* hashBlk, std::int32_t* hsize,
                 std::int32_t* duplicate, std::int32_t* status);
void HASHGROW(std::int32_t* pool, KSMTYPE* state, std::int32_t* hashBlk, std::int32_t* hsize,
              std::int32_t* minSize, std::int32_t* nameBlk, std::int32_t* count,
              std::int32_t* status);
// result: the name's index; or minus the empty slot where it would go; or 0 when there
// is no table or no empty slot was met.
void HASHFIND(std::int32_t* pool, KSMTYPE* state, std::int32_t* nameBlk, const char* name,
              std::int32_t* length, std::int32_t* hashBlk, std::int32_t* hsize,
              std::int32_t* result);
// As HASHFIND, matching only entries low..high.
void HASHFINDR(std::int32_t* pool, KSMTYPE* state, std::int32_t* nameBlk, const char* name,
               std::int32_t* length, std::int32_t* hashBlk, std::int32_t* hsize,
               std::int32_t* low, std::int32_t* high, std::int32_t* result);
// The name ends at its first blank or NUL (at most 64 characters); kind and index 0 when
// no table holds it.
void FINDNAME(std::int32_t* pool, KSMTYPE* state, const char* name, std::int32_t* kind,
              std::int32_t* index);
void PARSESCALAR(std::int32_t* pool, KSMTYPE* state, const char* text, std::int32_t* length,
                 std::int32_t* index);

// Slot accessors of name arrays given by the address of their first character.
void GETNAME(const char* array, std::int32_t* n, char* buffer, std::int32_t* length);
void GETTBLNAME(const char* array, std::int32_t* n, std::int32_t* width, char* buffer,
                std::int32_t* length);
void PUTTBLNAME(std::int32_t* pool, char* array, std::int32_t* n, const char* name,
                std::int32_t* length);
void PUTBUFNAME(char* buffer, std::int32_t* n, const char* name, std::int32_t* length,
                std::int32_t* width);

// Exports for the front end.
void GETSETNAME(std::int32_t* pool, KSMTYPE* state, std::int32_t* n, char* buffer,
                std::int32_t* length);
void GTATTR(std::int32_t* pool, KSMTYPE* state, std::int32_t* n, char* buffer,
            std::int32_t* length);
std::int32_t GETSCALARCLASS(std::int32_t* pool, KSMTYPE* state, const char* name);
// Error 146 for up to three set members named like a model object (the CHKDUP check).
void CHKMEMBERNAMES(std::int32_t* pool, KSMTYPE* state);
}
