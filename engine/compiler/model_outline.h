// The model outline and the object view that the front end's model browser reads.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
std::int32_t GETOUTLOBJCOUNT(std::int32_t* pool, KSMTYPE* state);
// name receives at most 255 characters and a NUL; outside 1..count the fields are -1.
void GETOUTLOBJ(std::int32_t* pool, KSMTYPE* state, std::int32_t* i, std::int32_t* kind,
                std::int32_t* level, std::int32_t* line, char* name);
std::int32_t GETOBJVWCOUNT(std::int32_t* pool, KSMTYPE* state);
void GETOBJVWOBJ(std::int32_t* pool, KSMTYPE* state, std::int32_t* i, std::int32_t* kind,
                 std::int32_t* level, char* name);
void DELETEOUTLINE(std::int32_t* pool, KSMTYPE* state);
// Appends *n characters to the name of the outline's last object. Status 0, 1 when the
// block cannot grow, 2 when the outline holds no object.
void ADDOBJTOOUTLINE(std::int32_t* pool, KSMTYPE* state, const char* text, std::int32_t* n,
                     std::int32_t* status);
void TRIMOUTLINE(std::int32_t* pool, KSMTYPE* state);
void ADDOBJVIEWOBJ(std::int32_t* pool, KSMTYPE* state, std::int32_t* kind, std::int32_t* level,
                   const char* text, std::int32_t* n, std::int32_t* status);
void BUILDOBJVIEW(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
void TRIMOBJVIEW(std::int32_t* pool, KSMTYPE* state);
void RLSOBJVIEW(std::int32_t* pool, KSMTYPE* state);
}

// Adds one object to the outline (kind, level, model-text line, name); status as above.
std::int32_t addOutlineObject(std::int32_t* pool, KSMTYPE* state, std::int32_t kind,
                              std::int32_t level, std::int32_t line, const char* text,
                              std::int32_t n);
// Forgets both lists for a new compilation: no objects, no current section.
void resetModelBrowser(KSMTYPE* state);
