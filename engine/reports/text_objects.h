// Text objects and the unparse stack: growable character arrays on the heap (not in the
// pool), each an 8-byte handle (0 = no storage yet) and a length, and a stack of them that
// turns postfix code into infix text. Objects are numbered 1..count, count is the top; the
// handle and length arrays are passed at their first element (object 1). Storage comes
// from ALLOCARRAY (type 1) and is freed with FREEALLOC.
//
// Status of every operation: 0 done; 1 no storage could be had (the stack is unchanged);
// 2 the stack is full (PUSHSTRING only).
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

inline constexpr std::int32_t UNPARSEMAX = 2048;

extern "C" {
void PUSHSTRING(KSMTYPE* state, const char* text, const std::int32_t* n,
                std::int64_t* handles, std::int32_t* lengths, std::int32_t* count,
                std::int32_t* status);
// Appending a text that begins with ")" to a top object that is exactly "( " (two
// characters, the first "(") removes that object instead.
void APPENDSTRINGTOOBJ(KSMTYPE* state, const std::int32_t* k, const char* text,
                       const std::int32_t* n, std::int64_t* handles, std::int32_t* lengths,
                       std::int32_t* count, std::int32_t* status);
void PREPENDSTRINGTOOBJ(KSMTYPE* state, const std::int32_t* k, const char* text,
                        const std::int32_t* n, std::int64_t* handles, std::int32_t* lengths,
                        std::int32_t* count, std::int32_t* status);
// The top object joined onto the one below it; a left object that is exactly " 0 +" or
// " 1 *" is dropped instead, leaving the top object's text as it was.
void APPENDTOPTWOOBJS(KSMTYPE* state, std::int32_t* count, std::int64_t* handles,
                      std::int32_t* lengths, std::int32_t* status);
// Object k becomes " (" + its text + ")".
void WRAPTOPWITHPARENS(KSMTYPE* state, std::int64_t* handles, std::int32_t* lengths,
                       const std::int32_t* k, std::int32_t* status);
// Trace dump of the stack on the current output.
void SHOWSTACK(KSMTYPE* state, const std::int64_t* handles, const std::int32_t* lengths,
               const std::int32_t* count);
// Prints one object word-wrapped to LINLEN on the current output: a first line with one
// blank and, for labelLength > 0, "[" label "]", continuation lines indented by two blanks.
void PRINTTEXTOBJ(KSMTYPE* state, const char* label, const std::int32_t* labelLength,
                  const std::int64_t* handle, const std::int32_t* length);
}
