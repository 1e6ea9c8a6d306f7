// The R link library, an outside library loaded beside the running program when a model
// first uses R; each of its functions is looked up by name at every call. The wrappers
// take the module and session handles by address and return the library's result code, or
// their own when the library or the function is missing.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/ksmtype.h"

inline constexpr std::string_view RLINKLIBNAME = "libkesmr64.so";

// Result codes of the link (the library's own, and those of a missing function).
inline constexpr std::int32_t RLINK_OK = 0;
inline constexpr std::int32_t RLINK_NOLINK = 1;
inline constexpr std::int32_t RLINK_NORHOME = 2;
inline constexpr std::int32_t RLINK_NOLIBRARY = 3;
inline constexpr std::int32_t RLINK_NOQUERY = 4;
inline constexpr std::int32_t RLINK_NOTNUMERIC = 5;

extern "C" {
// The library loaded from the program's folder; 0 when it is not there or does not load.
std::int64_t RLINKLOAD();
std::int32_t RLINKINIT(std::int64_t* module, std::int64_t* session);
// Opens the session of the state block when none is open; a failure clears both handles.
std::int32_t RLINKSTART(KSMTYPE* state);
std::int32_t RLINKQUERY(std::int64_t* module, std::int64_t* session, const char* command);
std::int32_t RLINKDELETE(std::int64_t* module, std::int64_t* session);
// *len in: the room of buffer; out: the text's length (0 on any failure).
std::int32_t RLINKLASTERR(std::int64_t* module, std::int64_t* session, std::int32_t* len,
                          char* buffer);
// *nDims negative asks for the counts only.
std::int32_t RLINKGETDIMS(std::int64_t* module, std::int64_t* session, const char* name,
                          std::int32_t* nDims, std::int32_t* dims, std::int32_t* count);
// *count negative asks for the count only.
std::int32_t RLINKGETNUMERIC(std::int64_t* module, std::int64_t* session, const char* name,
                             std::int32_t* count, double* values);
std::int32_t RLINKGETTEXTSIZE(std::int64_t* module, std::int64_t* session, const char* name,
                              std::int32_t* count, std::int32_t* total);
// ints: 2 * *count entries, the start and length of each string in chars.
std::int32_t RLINKGETTEXT(std::int64_t* module, std::int64_t* session, const char* name,
                          std::int32_t* count, std::int32_t* ints, std::int32_t* total,
                          char* chars);
std::int32_t RLINKPUTNUMERIC(std::int64_t* module, std::int64_t* session, const char* name,
                             std::int32_t* nDims, const std::int32_t* dims, std::int32_t* n,
                             const double* values);
// *count records of max(*nDims, 1) NUL-separated strings.
std::int32_t RLINKPUTSTRINGS(std::int64_t* module, std::int64_t* session, const char* name,
                             std::int32_t* nDims, std::int32_t* count, const char* strings);
}

// RLINKLOAD from a given folder (with or without its trailing '/').
std::int64_t rLinkLoadFrom(std::string_view folder);
