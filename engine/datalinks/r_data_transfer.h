// Model data to and from named objects of the R session: attributes, sets and single
// values out, sets, attributes and variables in. Both routines only report a status; the
// executor turns it into its error.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Sends model object (object[0] the index, object[1] the kind code: 0 a single value, 4 an
// attribute, 12 a set) to the R object named by character block *nameBlock. Both counts
// must be 1. Status 0; 1 no memory or a set that cannot be computed; 2 no link to R;
// 3 no R installation; 4 no R system library; 5 a failed R call; 6 not numeric; 7 a
// statement R cannot take.
void PUTRDATA(std::int32_t* pool, KSMTYPE* state, std::int32_t* nameBlock,
              const std::int32_t* object, std::int32_t* nNames, std::int32_t* nObjects,
              std::int32_t* status);
// Reads R object `name` into the target of value kind *targetKind (a set, an attribute or
// a variable, index *target); values are stored with mark *marker. Status as PUTRDATA,
// and from the set's loading: 14 the set has members, 15 names not whole members, 16 a
// member given twice, 22 a dependency failed and 23 a name not in its parent set (both
// with ERRINT2 the set).
void GETRDATA(std::int32_t* pool, KSMTYPE* state, std::int32_t* target, std::int32_t* targetKind,
              std::int32_t* marker, const char* name, std::int32_t* status);
// Element order (last index fastest) to R's order (first index fastest) and back, for d
// sizes in int32 block *sizes and doubles in block *src; *dst gets a new block. 0, or 1
// when it cannot be allocated.
std::int32_t COLMAJORORDER(std::int32_t* pool, KSMTYPE* state, std::int32_t* d, std::int32_t* sizes,
                           std::int32_t* src, std::int32_t* dst);
std::int32_t ROWMAJORORDER(std::int32_t* pool, KSMTYPE* state, std::int32_t* d, std::int32_t* sizes,
                           std::int32_t* src, std::int32_t* dst);
}
