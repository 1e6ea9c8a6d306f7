// Small questions the front end asks about the compiled model: set sizes, name lookups,
// member labels, a variable's values, histograms and the run timer.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/ksmtype.h"

extern "C" {
// Members of set *q; 0 for an index outside 1..NUMSETS.
std::int32_t GETSETLENGTH(std::int32_t* pool, KSMTYPE* state, std::int32_t* q);
// The index FINDNAME gives the NUL-ended name, blank-padded to 64 characters; 0 when it
// is not found.
std::int32_t GETSETINDEX(std::int32_t* pool, KSMTYPE* state, const char* name);
// The attribute of that name; 0 when there is none.
std::int32_t GETATTRINDEX(std::int32_t* pool, KSMTYPE* state, const char* name);
// The set the named attribute is defined over; 0 when the name is no attribute.
std::int32_t GETATTRSET(std::int32_t* pool, KSMTYPE* state, const char* name);
// Seconds of the run timer: the elapsed value once stopped, else now minus the start.
double CLOCKGETRUNTIME(KSMTYPE* state);

// Name of member *k of set *q into text[0..*capacity-1], NUL-ended; a member of a derived
// set is "( A, B)" when the capacity is at least 4 (the ")" only when it fits). Returns the
// characters written, 0 for no such member.
std::int32_t GETSETMEMBERNAME(std::int32_t* pool, KSMTYPE* state, std::int32_t* q,
                              std::int32_t* k, std::int32_t* capacity, char* text);
// The two index sets of attribute *a on a two-dimensional set: 0, else 1 (both 0).
std::int32_t GETINDEXSET(std::int32_t* pool, KSMTYPE* state, std::int32_t* a,
                         std::int32_t* first, std::int32_t* second);
// A new character block of the labels of set *q (SETLABELS); 0 when it cannot be built.
// *length: characters used. The caller releases the block.
std::int32_t GETNODELABELS(std::int32_t* pool, KSMTYPE* state, std::int32_t* q,
                           std::int32_t* length);
// Labels of every member of set *q into character block *h (created when 0, doubled when
// full), each NUL-ended and at most 512 characters with its NUL: a primitive member's name,
// a compound member "(A,B)". *length: characters used. Status 0, 1 no memory, 2 not a set.
void SETLABELS(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* h,
               std::int32_t* length, std::int32_t* status);
// In place over the first *length characters of block *h: blanks and parentheses dropped,
// commas made NULs, one name per primitive member; *length and *count (names) updated.
// Status 0, 2 no such block.
void SPLITLABELS(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* length,
                 std::int32_t* count, std::int32_t* status);
// Values of a scalar variable (one) or of an attribute (one per member, in member order)
// named up to its first blank or NUL. 0 done, 1 the name is no variable, 2 no values (no
// session running, no integer incumbent stored by the running or last solve, or the
// attribute layout is being rebuilt).
std::int32_t GETVARPRIMAL(KSMTYPE* state, const char* name, std::int32_t* unused,
                          double* values);
// Histogram of *n values through the solver library; its error code.
std::int32_t GETHISTOGRAM(std::int32_t* pool, KSMTYPE* state, std::int32_t* n,
                          const double* values, double* low, double* high,
                          std::int32_t* capacity, std::int32_t* bins, std::int32_t* counts,
                          double* edges);
// The name of the member of set *q that the top max(1, dimension) entries of a value stack
// address (values and kinds [0..*depth-1]; kinds may be null) into character block *block,
// NUL-ended: a new block unless *reuse is nonzero. *length: characters before the NUL.
// Status 0, 1 no memory, 2 no such member, 3 an index is undefined.
void MEMBERTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, const double* values,
                const std::int32_t* kinds, std::int32_t* depth, std::int32_t* reuse,
                std::int32_t* block, std::int32_t* length, std::int32_t* status);
// d row *r / d variable *v by a forward difference of 2^-12; the variable is restored.
// Status 0, else the row evaluator's status (derivative 0).
void FDGRAD(std::int32_t* pool, KSMTYPE* state, std::int32_t* r, std::int32_t* v,
            double* derivative, std::int32_t* status);
}

// Case-blind match of a name with a pattern holding at most one "*".
bool NAMEMATCH(std::string_view name, std::string_view pattern);
