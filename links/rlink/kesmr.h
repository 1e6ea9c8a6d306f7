// The R link library kesmr64: named objects and commands of an R session run inside the
// calling process. Every function takes the session handle first and returns a result
// code; texts are NUL-terminated. R is started once, by the first session, and stays up
// until the process ends (it cannot be started a second time); ending a session only
// forgets its handle.
#pragma once

#include <cstdint>

#define KESMR_EXPORT __attribute__((visibility("default")))

// Result codes.
inline constexpr std::int32_t KESMR_OK = 0;
inline constexpr std::int32_t KESMR_NOLINK = 1;      // no such session, or R did not start
inline constexpr std::int32_t KESMR_NORHOME = 2;     // no usable R installation at R_HOME
inline constexpr std::int32_t KESMR_NOLIBRARY = 3;   // the R system library is missing
inline constexpr std::int32_t KESMR_NOTNUMERIC = 5;  // the object holds no numbers
inline constexpr std::int32_t KESMR_RERROR = 6;      // R reported an error (its text kept)
inline constexpr std::int32_t KESMR_BADNAME = 7;     // not a syntactic R object name
inline constexpr std::int32_t KESMR_BADSIZE = 8;     // sizes that do not fit together
inline constexpr std::int32_t KESMR_MISSING = 9;     // the object holds missing values

extern "C" {
// A new session in *session (0 when none could be made, with the result code).
KESMR_EXPORT std::int32_t RKesmoInit(std::int64_t* session);
// Parses the command and evaluates its expressions in turn in the global environment.
KESMR_EXPORT std::int32_t RKesmoQuery(std::int64_t session, const char* command);
KESMR_EXPORT std::int32_t RKesmoDelete(std::int64_t session);
// *nDims in: -1 for the counts only, else the room of dims. Out: the number of
// dimensions (a vector has one, its length), their sizes, and the number of elements.
KESMR_EXPORT std::int32_t RKesmoGetObjectDimensions(std::int64_t session, const char* name,
                                                    std::int32_t* nDims, std::int32_t* dims,
                                                    std::int32_t* count);
// *count in: the room of values, or negative for the count only. Out: the number of
// elements; the values in R's order (first index fastest).
KESMR_EXPORT std::int32_t RKesmoGetNumericObject(std::int64_t session, const char* name,
                                                 std::int32_t* count, double* values);
// With null arrays: *count strings of *total characters, NULs included. With arrays
// (room for 2 * *count offsets and *total characters): the strings one after the other,
// each NUL-terminated; offsets[2k] is where string k starts, offsets[2k+1] its length.
// The elements of a matrix or data frame come row by row.
KESMR_EXPORT std::int32_t RKesmoGetTextObject(std::int64_t session, const char* name,
                                              std::int32_t* count, std::int32_t* offsets,
                                              std::int32_t* total, char* chars);
// A numeric vector (nDims below 2) or array of the given sizes, values column-major.
KESMR_EXPORT std::int32_t RKesmoPutNumericObject(std::int64_t session, const char* name,
                                                 std::int32_t nDims, const std::int32_t* dims,
                                                 std::int32_t n, const double* values);
// count records of max(nDims, 1) NUL-separated strings each: a character vector, or a
// character matrix of one row per record.
KESMR_EXPORT std::int32_t RKesmoPutStrings(std::int64_t session, const char* name,
                                           std::int32_t nDims, std::int32_t count,
                                           const char* strings);
// *len in: the room of buffer; out: the length of the text copied (NUL-terminated).
KESMR_EXPORT std::int32_t RKesmoGetLastErrorMessage(std::int64_t session, std::int32_t* len,
                                                    char* buffer);
}

// The forms the engine looks the functions up under.
using RKesmoInitFn = std::int32_t (*)(std::int64_t*);
using RKesmoQueryFn = std::int32_t (*)(std::int64_t, const char*);
using RKesmoDeleteFn = std::int32_t (*)(std::int64_t);
using RKesmoGetObjectDimensionsFn = std::int32_t (*)(std::int64_t, const char*, std::int32_t*,
                                                     std::int32_t*, std::int32_t*);
using RKesmoGetNumericObjectFn = std::int32_t (*)(std::int64_t, const char*, std::int32_t*,
                                                  double*);
using RKesmoGetTextObjectFn = std::int32_t (*)(std::int64_t, const char*, std::int32_t*,
                                               std::int32_t*, std::int32_t*, char*);
using RKesmoPutNumericObjectFn = std::int32_t (*)(std::int64_t, const char*, std::int32_t,
                                                  const std::int32_t*, std::int32_t, const double*);
using RKesmoPutStringsFn = std::int32_t (*)(std::int64_t, const char*, std::int32_t, std::int32_t,
                                            const char*);
using RKesmoGetLastErrorMessageFn = std::int32_t (*)(std::int64_t, std::int32_t*, char*);
