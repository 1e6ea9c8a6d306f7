// The message arguments of a failed executor run, and the deferred errors a run keeps:
// an arithmetic or look-up error noted on the value it produced and raised only where
// that value is used.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ksmtype.h"

// ERRSTATERECORD: the state's message-argument fields, in their order.
struct ERRSTATERECORD {
    std::int32_t INTS[4];   // ERRINT1..ERRINT4
    double REALS[5];        // ERRREAL1..ERRREAL5
    char TEXT[KSM_TEXTLEN]; // ERRTEXT, blank-padded
    char FILE[KSM_TEXTLEN]; // ERRFILE, blank-padded
};

// The deferred errors of one run: 6 int32 words per record (source line, error number,
// record integers 1..4) and 6 doubles (record reals 1..5, and 1 when the failing operand
// was a plain number). Capacity counts words of either array.
struct DEFERREDSTORE {
    std::vector<std::int32_t> ints;
    std::vector<double> reals;
    std::int32_t count = 0;
    std::int32_t capacity = 0;
};

extern "C" {
void CLEARERRSTATE(ERRSTATERECORD* record);
void SAVEERRSTATE(std::int32_t* pool, KSMTYPE* state, ERRSTATERECORD* record);
void RESTOREERRSTATE(KSMTYPE* state, const ERRSTATERECORD* record);
// Copies into the state only the non-zero numbers and the non-blank texts of the record.
void MERGEERRSTATE(std::int32_t* pool, KSMTYPE* state, const ERRSTATERECORD* record);
// Appends the record as a deferred error and sets tags[*sp - 1] to its number; 1, or 0
// when the store cannot grow.
std::int32_t DEFERERROR(std::int32_t* pool, KSMTYPE* state, const ERRSTATERECORD* record,
                        const std::int32_t* sourceLine, const std::int32_t* errnum,
                        DEFERREDSTORE* store, std::int32_t* tags, const std::int32_t* sp,
                        const std::int32_t* constFlag);
// Reads back the deferred error that tags[*sp - 1] names.
void RAISEDEFERRED(std::int32_t* pool, KSMTYPE* state, ERRSTATERECORD* record,
                   std::int32_t* sourceLine, std::int32_t* errnum, const DEFERREDSTORE* store,
                   const std::int32_t* tags, const std::int32_t* sp, std::int32_t* constFlag);
// "NAME(v1,v2,...)" for an element of attribute *attr over set *set; blank and length 0
// for an attribute or set outside the tables. values[0..dimension-1] are the indexes.
void FMTERRREF(std::int32_t* pool, KSMTYPE* state, const std::int32_t* attr,
               const std::int32_t* set, const double* values, char* text,
               std::int32_t* length);
}
