// @POINTER: set members and values exchanged with memory that the calling program
// registered under pointer numbers 1, 2, ... The engine reaches that memory only through
// the host's four callbacks.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Members of the set that is object 1 of the int32 block *objBlk, read from the pointer
// named by the first literal of *litEnds/*litChars (DATAARGS literal blocks). *nameBlk
// receives a new 64-character name block of *nNames names. Returns the number of members.
// Status 0, 1 bad arguments or a failing callback, 2 no memory, 3 the set is already
// computed, 4 the names do not fill whole members.
std::int32_t READPTRSET(std::int32_t* pool, KSMTYPE* state, std::int32_t* items,
                        std::int32_t* litEnds, std::int32_t* litChars, std::int32_t* nPtr,
                        std::int32_t* objBlk, std::int32_t* nameBlk, std::int32_t* nNames,
                        std::int32_t* status);
// Values of *nObj objects (kinds 0-3 a scalar slot, 4 an attribute) into a new double
// block *valueBlk of *nValues values, object after object. Status 0, 1 bad arguments or a
// failing callback, 2 no memory, 3 objects of one pointer on different sets.
void READPTRDATA(std::int32_t* pool, KSMTYPE* state, std::int32_t* nObj, std::int32_t* litEnds,
                 std::int32_t* litChars, std::int32_t* nPtr, std::int32_t* objBlk,
                 std::int32_t* kindBlk, std::int32_t* valueBlk, std::int32_t* nValues,
                 std::int32_t* status);
// The calc-time form: entries 1..*nObj of the three stack arrays are the objects, the next
// *nPtr the pointer numbers. The values are stored set and fixed. Status 0, 1, 2, 3 as
// READPTRDATA, 4 a pointer that is not whole (ERRINT1).
void READPTRVALS(std::int32_t* pool, KSMTYPE* state, const double* values,
                 const std::int32_t* indexes, const std::int32_t* kinds, std::int32_t* nObj,
                 std::int32_t* nPtr, std::int32_t* status);
// Writes a set's members as text, or the primal values of scalars and attributes, to the
// pointers. Status 0, 1 bad counts or objects, 2 a set after the first object, 3 no
// memory, 4 a bad pointer or a failing callback (ERRINT1 the pointer).
void WRITEPTRDATA(std::int32_t* pool, KSMTYPE* state, const double* pointers,
                  const std::int32_t* objects, const std::int32_t* kinds, std::int32_t* nPtr,
                  std::int32_t* nObj, std::int32_t* option, std::int32_t* status);
// Appends the values of the object named by the first *len characters of `name`, chosen
// by its type code *type, to double block *block at entries *i+1.. (grown as needed; *n
// its capacity, *i the entries in use); *count = values appended. Status 0, or a positive
// status after the failure's own message.
void GETOBJVALUES(std::int32_t* pool, KSMTYPE* state, std::int32_t* block, std::int32_t* type,
                  const char* name, std::int32_t* len, std::int32_t* i, std::int32_t* n,
                  std::int32_t* count, std::int32_t* status);
// Sends one value to pointer *pointer: *code -1 the solution status, -2 the iterations,
// -3 the run time, -4 the objective, -5 the engine's version. Status 0, 1 the pointer
// callback refused it, 2 an unknown code.
void PUTPTROUT(std::int32_t* pool, KSMTYPE* state, std::int32_t* pointer, const char* name,
               std::int32_t* len, std::int32_t* code, std::int32_t* status);
}

// The host side of pointer memory. The exported routines use the host's callbacks; the
// forms below take them as an argument, for another host or a test to stand in.
struct PointerHost {
    std::int32_t (*getValues)(std::int64_t*, std::int32_t*, std::int32_t*, double*);
    std::int32_t (*putValues)(std::int64_t*, std::int32_t*, std::int32_t*, const double*);
    std::int32_t (*getNames)(std::int64_t*, std::int32_t*, std::int32_t*, std::int32_t*, char*,
                             std::int32_t*, std::int32_t*);
    std::int32_t (*putSet)(std::int64_t*, std::int32_t*, std::int32_t*, const char*);
};

namespace ptrmem {
std::int32_t readSet(const PointerHost& host, std::int32_t* pool, KSMTYPE* state,
                     std::int32_t* items, std::int32_t* litEnds, std::int32_t* litChars,
                     std::int32_t* nPtr, std::int32_t* objBlk, std::int32_t* nameBlk,
                     std::int32_t* nNames, std::int32_t* status);
void readData(const PointerHost& host, std::int32_t* pool, KSMTYPE* state, std::int32_t* nObj,
              std::int32_t* litEnds, std::int32_t* litChars, std::int32_t* nPtr,
              std::int32_t* objBlk, std::int32_t* kindBlk, std::int32_t* valueBlk,
              std::int32_t* nValues, std::int32_t* status);
void readValues(const PointerHost& host, std::int32_t* pool, KSMTYPE* state, const double* values,
                const std::int32_t* indexes, const std::int32_t* kinds, std::int32_t* nObj,
                std::int32_t* nPtr, std::int32_t* status);
void writeData(const PointerHost& host, std::int32_t* pool, KSMTYPE* state, const double* pointers,
               const std::int32_t* objects, const std::int32_t* kinds, std::int32_t* nPtr,
               std::int32_t* nObj, std::int32_t* option, std::int32_t* status);
}  // namespace ptrmem
