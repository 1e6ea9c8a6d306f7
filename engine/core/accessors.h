// Element accessors and the run-time services the engine reaches through them: work
// arrays on the heap, buffered streams, paths, environment variables and number formats.
// All arguments by address. An array is the address of its first element; element
// indexes are 1-based and never checked. A heap array or an open stream is kept as its
// address in an 8-byte handle variable (0 = none); the ...P accessors take that variable.
#pragma once

#include <cstdint>
#include <cstring>

namespace accessors_detail {
inline void* heldArray(const std::int64_t* handleVar) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(*handleVar));
}
}  // namespace accessors_detail

extern "C" {

// The innermost operations of the engine: one load or store each, nothing checked.
inline void PEEKI4(const void* array, const std::int32_t* i, std::int32_t* value) {
    std::memcpy(value, static_cast<const char*>(array) + 4 * (std::int64_t{*i} - 1), 4);
}
inline void POKEI4(void* array, const std::int32_t* i, const std::int32_t* value) {
    std::memcpy(static_cast<char*>(array) + 4 * (std::int64_t{*i} - 1), value, 4);
}
inline void PEEKI8(const void* array, const std::int32_t* i, std::int64_t* value) {
    std::memcpy(value, static_cast<const char*>(array) + 8 * (std::int64_t{*i} - 1), 8);
}
inline void POKEI8(void* array, const std::int32_t* i, const std::int64_t* value) {
    std::memcpy(static_cast<char*>(array) + 8 * (std::int64_t{*i} - 1), value, 8);
}
inline void PEEKR8(const void* array, const std::int32_t* i, double* value) {
    std::memcpy(value, static_cast<const char*>(array) + 8 * (std::int64_t{*i} - 1), 8);
}
inline void POKER8(void* array, const std::int32_t* i, const double* value) {
    std::memcpy(static_cast<char*>(array) + 8 * (std::int64_t{*i} - 1), value, 8);
}
inline void PEEKCH(const void* array, const std::int32_t* i, char* c) {
    *c = static_cast<const char*>(array)[*i - 1];
}
inline void POKECH(void* array, const std::int32_t* i, const char* c) {
    static_cast<char*>(array)[*i - 1] = *c;
}
// Slot i of 8 characters: bytes 8i-7 .. 8i.
inline void PEEKCH8(const void* array, const std::int32_t* i, char* text) {
    std::memcpy(text, static_cast<const char*>(array) + 8 * (std::int64_t{*i} - 1), 8);
}
inline void POKECH8(void* array, const std::int32_t* i, const char* text) {
    std::memcpy(static_cast<char*>(array) + 8 * (std::int64_t{*i} - 1), text, 8);
}
// An 8-byte value out of (or into) two 4-byte code words.
inline void COPY8B(void* target, const void* source) { std::memcpy(target, source, 8); }

inline void PEEKI4P(const std::int64_t* hv, const std::int32_t* i, std::int32_t* value) {
    PEEKI4(accessors_detail::heldArray(hv), i, value);
}
inline void POKEI4P(const std::int64_t* hv, const std::int32_t* i, const std::int32_t* value) {
    POKEI4(accessors_detail::heldArray(hv), i, value);
}
inline void PEEKI8P(const std::int64_t* hv, const std::int32_t* i, std::int64_t* value) {
    PEEKI8(accessors_detail::heldArray(hv), i, value);
}
inline void POKEI8P(const std::int64_t* hv, const std::int32_t* i, const std::int64_t* value) {
    POKEI8(accessors_detail::heldArray(hv), i, value);
}
inline void PEEKR8P(const std::int64_t* hv, const std::int32_t* i, double* value) {
    PEEKR8(accessors_detail::heldArray(hv), i, value);
}
inline void POKER8P(const std::int64_t* hv, const std::int32_t* i, const double* value) {
    POKER8(accessors_detail::heldArray(hv), i, value);
}
inline void PEEKCHP(const std::int64_t* hv, const std::int32_t* i, char* c) {
    PEEKCH(accessors_detail::heldArray(hv), i, c);
}
inline void POKECHP(const std::int64_t* hv, const std::int32_t* i, const char* c) {
    POKECH(accessors_detail::heldArray(hv), i, c);
}

// Work arrays on the heap. ALLOCARRAY rounds n up to a multiple of 32 elements of the
// block type (1..8) and allocates, or reallocates keeping the contents; status 0 and the
// rounded n, or status 1 and n = 0 (an existing array then stays as it was).
void ALLOCARRAY(const std::int32_t* type, std::int32_t* n, std::int64_t* handleVar,
                std::int32_t* status);
void FREEALLOC(std::int64_t* handleVar);
// A new work array of n elements (rounded as ALLOCARRAY rounds) that reads as zero, for
// FREEALLOC to free; the system's zero pages are used where it can, so that a large array
// of which little is touched costs little. False when it cannot be had.
bool allocateZeroedArray(std::int32_t type, std::int32_t n, std::int64_t* handleVar);
// malloc when the variable is 0, else realloc; 0 done, 1 failed (variable unchanged,
// or 0 when nothing was held).
std::int32_t CREALLOC(std::int64_t* handleVar, const std::int64_t* bytes);
void CFREE(const std::int64_t* handleVar);
void CFREEPTR(void* address);
void CLOC(const void* variable, std::int64_t* handleVar);
// The largest block up to `request` bytes that can be had, less a reserve; got = its size
// (0 and a zero variable when nothing could be had).
void MEMPROBE(std::int32_t request, std::int32_t* got, std::int64_t* handleVar);

// Streams: the handle variable holds the stream. Texts are NUL-terminated.
std::int64_t CFOPEN(const char* name, const char* mode);
std::int32_t CFCLOSE(std::int64_t* handleVar);
char* CFGETS(char* buffer, const std::int32_t* size, const std::int64_t* handleVar);
std::int32_t CFEOF(const std::int64_t* handleVar);
std::int32_t CFPUTLN(const char* text, const std::int64_t* handleVar);
std::int32_t CFPUTS(const char* text, const std::int64_t* handleVar);
std::int32_t CFPUTSIF(const std::int64_t* handleVar, const char* text);
std::int32_t CPUTS(const char* text);
std::int32_t CPUTSNONL(const char* text);
std::int32_t CPUTCHAR2(const char* c1, const char* c2);
std::int32_t CFLUSHALL();
// Reads up to n characters of one line from standard input; buffer holds n + 1 bytes.
char* CGETS(char* buffer, const std::int32_t* n);
// First line of a file without its line end; buffer holds CFIRSTLINE_BUFLEN bytes.
inline constexpr std::int32_t CFIRSTLINE_BUFLEN = 1024;
std::int32_t CFIRSTLINE(const char* name, char* buffer);

// Files, paths and the environment.
std::int32_t CFEXIST(const char* name);
char* CFULLPATH(char* buffer, const char* name, const std::int32_t* size);
// Each part is cut to its buffer: drive CSPLIT_DRIVELEN bytes, the others CSPLIT_PARTLEN
// bytes, NUL included. A null buffer skips its part.
inline constexpr std::int32_t CSPLIT_DRIVELEN = 3;
inline constexpr std::int32_t CSPLIT_PARTLEN = 256;
void CSPLITPATH(const char* path, char* drive, char* directory, char* name, char* extension);
std::int32_t CSAMEFILE(const char* name1, const char* name2, std::int32_t* error);
// The folder of the running program with its trailing '/'; buffer holds GETPROGDIR_BUFLEN
// bytes.
inline constexpr std::int32_t GETPROGDIR_BUFLEN = 4096;
std::int32_t GETPROGDIR(char* buffer, std::int32_t* length);
std::int32_t GETENVBUF(const char* variable, char* buffer, const std::int32_t* size);
std::int32_t CSTRICMP(const char* text1, const char* text2);
std::int32_t CSTRCMP(const char* text1, const char* text2);

// Number formats; the result is the number of characters written. A caller's format must
// hold exactly one conversion of the kind the routine formats (else nothing is written
// and the result is 0); output is cut to FMT_BUFLEN characters, and the buffer holds
// FMT_BUFLEN + 1 bytes.
inline constexpr std::int32_t FMT_BUFLEN = 800;
std::int32_t FMTG16(const double* value, char* buffer);
std::int32_t FMTG8(const double* value, char* buffer);
std::int32_t FMTDBL(char* buffer, const char* format, const double* value);
// A %s format applied to a counted text (its first `length` characters).
std::int32_t FMTSPRINTF2(char* buffer, const char* format, const char* text,
                         const std::int32_t* length);
// "%-10d"; digits = characters of the number. Buffer holds 12 bytes.
std::int32_t FMTI10(const std::int32_t* value, char* buffer, std::int32_t* digits);
std::int32_t FMTTRUNC(const std::int32_t* count, const double* value, char* buffer);
// Append to text in place: " %d", " %d.%d.%d (%s)", " %d.%d.%d.%d (%s)".
std::int32_t FMTVER(char* text, const std::int32_t* number);
std::int32_t FMTVER3(char* text, const std::int32_t* n1, const std::int32_t* n2,
                     const std::int32_t* n3, const char* text2);
std::int32_t FMTVER4(char* text, const std::int32_t* n1, const std::int32_t* n2,
                     const std::int32_t* n3, const std::int32_t* n4, const char* text2);
std::int32_t CZERO();
}
