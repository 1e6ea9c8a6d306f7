// The scalar-model store (the SC... and CONPROP... fields of the state block): the scalar
// model between scalarisation and loading, and the solver model it is loaded into.
//
// Layout after a whole-model scalarisation: SCINSTR holds the dummy objective (PUSHNUM 0,
// constant 0.0) when the model has no objective row, then the dummy constraint (PUSHVAR
// COLCOUNT) when SCDUMMYROW is 1, then every generated row in row-position order, the
// objective first. The dummy constraint is always constraint 1 (type 'E'): every loader
// sends it before the real constraints and the names give it the first row name, so real
// constraint k of the store is solver row k - 1 (0-based) + SCDUMMYROW.
// PUSHNUM operands address SCNUMBERS from 0 + SCNUMBASE. The dummy variable is column
// COLCOUNT + 1 (0-based COLCOUNT), present for the library only when SCDUMMYROW is 1.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Empties the store: counts and SCNUMBASE to 0, the nine arrays freed. The objective
// record, SCDUMMYROW and the row-property list are kept.
void RLSSCALARINS(std::int32_t* pool, KSMTYPE* state);
// Appends constant x and the operand word addressing it (the caller has written PUSHNUM
// and reserved both words). Status 0, 2 when the constants cannot grow.
void APPENDSCALARNUM(std::int32_t* pool, KSMTYPE* state, const double* x, std::int32_t* status);
// Makes room for n more words in SCINSTR. Status 0, 2 when it cannot grow.
void RESERVESCALARINS(std::int32_t* pool, KSMTYPE* state, const std::int32_t* n,
                      std::int32_t* status);
// Row-property pairs (engine row, code 1 or 2). ADDCONPROP: status 0, 1 out of memory.
void ADDCONPROP(std::int32_t* pool, KSMTYPE* state, const std::int32_t* row,
                const std::int32_t* code, std::int32_t* status);
void TRIMCONPROP(KSMTYPE* state);
void FREECONPROP(KSMTYPE* state);
// Passes the pairs to the solver model; status: the first library code above 0, else 0.
void SETCONPROPS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
// Replaces ZSMODELHANDLE by a fresh model: 0 done, 1 not created, 2 no solver log, 3 the
// old model could not be deleted (the handle is kept).
std::int32_t NEWSOLVERMODEL(KSMTYPE* state);
}

// One word appended without a capacity test: reserve first.
void appendScalarWord(KSMTYPE* state, std::int32_t word);
// PUSHNUM x with its constant, room included: every pushed value, infinity too (pass
// BOUNDLIMIT), gets its words, so the postfix list never runs short. Status as
// APPENDSCALARNUM.
std::int32_t appendScalarConstant(std::int32_t* pool, KSMTYPE* state, double x);

// Element 1 of a heap work array held in an 8-byte address field (null when none).
template <class T>
inline T* heapElems(std::int64_t address) {
    return reinterpret_cast<T*>(static_cast<std::intptr_t>(address));
}
