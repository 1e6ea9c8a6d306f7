/*
 * Gives the engine its heap, stream, path and text-formatting services, largely as thin layers
 * over the C library. A block or stream travels between calls as a plain integer holding its
 * address, so CREALLOC, FREEALLOC, CFOPEN and CFCLOSE must keep that integer in step with what is
 * really held, with 0 for nothing. ALLOCARRAY sizes through CREALLOC, CSAMEFILE compares through
 * CFULLPATH, and the caller-supplied formats pass singleConversion before reaching snprintf. The
 * one piece of shared state is the count of open streams. Failures come back as status values,
 * null or empty text.
 */
#include "engine/core/accessors.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/pool.h"

namespace {

// MEMPROBE gives up at once if a block of this size cannot be had. It is also the lower end of its
// search and the smallest size that search may deliver.
constexpr std::int64_t kProbeFloor = 64000;
// The search stops once its bounds are this close, so its answer is approximate by up to this many
// bytes.
constexpr std::int64_t kProbeStep = 10000;
// Subtracted from the size the search ends on, which leaves that much heap for other allocations.
constexpr std::int64_t kProbeReserve = 512000;
constexpr std::int32_t kSameFileLen = 260;

// Streams opened by CFOPEN and not yet closed, for CFLUSHALL's count.
std::atomic<std::int32_t>& openStreams() {
    // A function-local static is initialised on first use, and the atomic keeps the count right
    // when streams are opened and closed on several threads.
    static std::atomic<std::int32_t> count{0};
    return count;
}

std::FILE* streamOf(const std::int64_t* handleVar) {
    return reinterpret_cast<std::FILE*>(static_cast<std::intptr_t>(*handleVar));
}
void* memoryOf(const std::int64_t* handleVar) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(*handleVar));
}
// Inverse of streamOf and memoryOf. A null pointer becomes 0, which is why a failed malloc or
// fopen reads as "nothing held" without a separate test.
std::int64_t handleOf(const void* p) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(p));
}

// Copies text into a buffer of `cap` bytes, cut to fit, NUL-terminated.
void copyCut(char* buffer, std::size_t cap, std::string_view text) {
    if (buffer == nullptr || cap == 0) return;
    // One byte is kept for the NUL: with cap 3, "abcd" is stored as "ab".
    const std::size_t n = std::min(text.size(), cap - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Negative zero compares equal to 0.0, so it is replaced by positive zero and never prints as
// "-0". NaN compares unequal and passes through.
double noNegativeZero(double v) { return v == 0.0 ? 0.0 : v; }

// A caller's format passes when it holds exactly one conversion: "%", flags, width and
// precision digits, and one of `kinds` (an "l" before a floating kind is allowed). "%%"
// is a literal percent. Anything else (a "*", a second value, "%n") is refused.
bool singleConversion(const char* format, std::string_view kinds, bool allowLong) {
    // The check matters because snprintf trusts the format: a conversion of another type, or a
    // second one, would read an argument that was not passed. With the floating kinds "x=%8.3f%%"
    // passes, while "%d" and "%f %f" are refused.
    if (format == nullptr) return false;
    int conversions = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        // Here p is on the second percent sign, and the loop's own step moves past it.
        if (*p == '%') continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        if (*p == '.') {
            ++p;
            while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        }
        if (allowLong && *p == 'l') ++p;
        // A format ending in the middle of a conversion, such as "%5", must return here, since the
        // loop's step would otherwise move p beyond the NUL.
        if (*p == '\0' || kinds.find(*p) == std::string_view::npos) return false;
        ++conversions;
    }
    return conversions == 1;
}

std::int32_t finishFormat(char* buffer, int written) {
    if (written < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return std::min<std::int32_t>(written, FMT_BUFLEN);
}

// The full path of name, lexically normalised, without a trailing separator; empty when
// it cannot be had.
std::string fullPath(const char* name) {
    // Building paths can throw, for instance when memory runs out. An exception becomes an empty
    // string here, which CFULLPATH reports as null.
    try {
        // A null or empty name is relative, so it yields the current folder.
        std::filesystem::path p(name != nullptr ? name : "");
        if (p.is_relative()) {
            std::error_code ec;
            const std::filesystem::path cwd = std::filesystem::current_path(ec);
            if (ec) return {};
            p = cwd / p;
        }
        // Normalising works on the text alone: the file need not exist and symbolic links are not
        // followed. With current folder /work, "a/../b/" becomes "/work/b/" and then "/work/b".
        // The root "/" keeps its separator.
        std::string s = p.lexically_normal().string();
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    } catch (...) {
        return {};
    }
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- work arrays

void ALLOCARRAY(const std::int32_t* type, std::int32_t* n, std::int64_t* handleVar,
                std::int32_t* status) {
    // A size of 0 from ELSIZE is treated as an unknown type and refused below.
    const std::int64_t size = ELSIZE(*type);
    // Computed in 64 bits so that adding 31 cannot overflow. 33 gives 64, 32 stays 32, and a
    // negative n counts as 0. An n of 2147483647 rounds to 2147483648, which no longer fits the
    // caller's n and is refused.
    const std::int64_t count = (std::max<std::int64_t>(*n, 0) + 31) / 32 * 32;
    // An empty array still gets 8 bytes, so its handle is nonzero and differs from "none".
    std::int64_t bytes = std::max<std::int64_t>(size * count, 8);
    if (size == 0 || count > INT32_MAX || CREALLOC(handleVar, &bytes) != 0) {
        *status = 1;
        *n = 0;
        return;
    }
    *status = 0;
    *n = static_cast<std::int32_t>(count);
}

// The handle is overwritten without being looked at, so it must not already hold an array. On
// failure it is left alone. The rounded count is not passed back, unlike in ALLOCARRAY.
bool allocateZeroedArray(std::int32_t type, std::int32_t n, std::int64_t* handleVar) {
    const std::int64_t size = ELSIZE(type);
    const std::int64_t count = (std::max<std::int64_t>(n, 0) + 31) / 32 * 32;
    if (size == 0 || count > INT32_MAX) return false;
    // At least one element is requested, because calloc may return null for an empty request and
    // that would look like a failure.
    void* p = std::calloc(static_cast<std::size_t>(std::max<std::int64_t>(count, 1)),
                          static_cast<std::size_t>(size));
    if (p == nullptr) return false;
    *handleVar = handleOf(p);
    return true;
}

// Clearing the variable makes a second call harmless and lets CREALLOC start afresh with malloc.
void FREEALLOC(std::int64_t* handleVar) {
    if (*handleVar == 0) return;
    std::free(memoryOf(handleVar));
    *handleVar = 0;
}

std::int32_t CREALLOC(std::int64_t* handleVar, const std::int64_t* bytes) {
    // Never ask for 0 bytes: realloc would free the old array and report failure.
    const auto want = static_cast<std::size_t>(std::max<std::int64_t>(*bytes, 1));
    if (*handleVar == 0) {
        void* p = std::malloc(want);
        *handleVar = handleOf(p);
        return p == nullptr ? 1 : 0;
    }
    void* p = std::realloc(memoryOf(handleVar), want);
    // A failed realloc leaves the old block valid, so the handle must keep its address.
    if (p == nullptr) return 1;
    *handleVar = handleOf(p);
    return 0;
}

// Unlike FREEALLOC, this leaves the old address in the variable, so the caller must not use it
// again or hand it to CREALLOC.
void CFREE(const std::int64_t* handleVar) { std::free(memoryOf(handleVar)); }

void CFREEPTR(void* address) { std::free(address); }

// Records an address without taking ownership; the variable's storage still belongs to whoever
// declared it.
void CLOC(const void* variable, std::int64_t* handleVar) { *handleVar = handleOf(variable); }

void MEMPROBE(std::int32_t request, std::int32_t* got, std::int64_t* handleVar) {
    *got = 0;
    *handleVar = 0;
    void* p = std::malloc(kProbeFloor);
    if (p == nullptr) return;
    std::free(p);
    if (request <= 0) return;
    // The full request is tried first, and on success it is handed over without deducting the
    // reserve.
    p = std::malloc(static_cast<std::size_t>(request));
    if (p != nullptr) {
        *got = request;
        *handleVar = handleOf(p);
        return;
    }
    // Bisection between lo, a size that could be had, and hi, one that could not. Trial blocks are
    // freed at once. A request of 1000000 that fails is followed by a try at 532000.
    std::int64_t lo = kProbeFloor;
    std::int64_t hi = request;
    std::int64_t tried = 0;
    while (hi - lo > kProbeStep) {
        const std::int64_t mid = lo / 2 + hi / 2;
        tried = mid;
        p = std::malloc(static_cast<std::size_t>(mid));
        if (p != nullptr) {
            std::free(p);
            lo = mid;
        } else {
            hi = mid;
        }
    }
    // No trial ran because the request lay within one step of the floor or below it, so nothing is
    // delivered.
    if (tried == 0) return;
    // The last size tried may have failed, but it is then within one step of a size that
    // succeeded, and the reserve more than covers that gap. The result is rounded down to a
    // multiple of 8: 1000004 gives 488000.
    const std::int64_t size = (tried - kProbeReserve) / 8 * 8;
    if (tried - kProbeReserve < kProbeFloor) return;
    p = std::malloc(static_cast<std::size_t>(size));
    if (p == nullptr) return;
    *got = static_cast<std::int32_t>(size);
    *handleVar = handleOf(p);
}

// ---------------------------------------------------------------- streams

std::int64_t CFOPEN(const char* name, const char* mode) {
    if (name == nullptr || mode == nullptr) return 0;
    std::FILE* f = std::fopen(name, mode);
    // Only successful opens are counted, matching the decrement in CFCLOSE, which is skipped for a
    // zero handle.
    if (f != nullptr) ++openStreams();
    return handleOf(f);
}

std::int32_t CFCLOSE(std::int64_t* handleVar) {
    if (*handleVar == 0) return -1;
    const int r = std::fclose(streamOf(handleVar));
    // The stream is gone even when the close reports an error: never keep its address.
    *handleVar = 0;
    --openStreams();
    return r;
}

char* CFGETS(char* buffer, const std::int32_t* size, const std::int64_t* handleVar) {
    // fgets stores at most size - 1 characters and keeps the line feed if it fits. Null means end
    // of file, an error or no stream.
    if (*handleVar == 0 || *size < 1) return nullptr;
    return std::fgets(buffer, *size, streamOf(handleVar));
}

std::int32_t CFEOF(const std::int64_t* handleVar) {
    // A missing stream counts as ended, so a loop reading until the end stops. For an open stream
    // the answer turns to 1 only after a read has run into the end.
    if (*handleVar == 0) return 1;
    return std::feof(streamOf(handleVar)) != 0 ? 1 : 0;
}

std::int32_t CFPUTS(const char* text, const std::int64_t* handleVar) {
    if (*handleVar == 0) return -1;
    const int r = std::fputs(text, streamOf(handleVar));
    return r < 0 ? r : 0;
}

std::int32_t CFPUTLN(const char* text, const std::int64_t* handleVar) {
    const std::int32_t r = CFPUTS(text, handleVar);
    // This also catches a zero handle, for which CFPUTS returns -1, so fputc is not reached
    // without a stream.
    if (r < 0) return r;
    const int c = std::fputc('\n', streamOf(handleVar));
    return c < 0 ? c : 0;
}

// For optional output: a missing stream is success here, whereas CFPUTS reports -1.
std::int32_t CFPUTSIF(const std::int64_t* handleVar, const char* text) {
    return *handleVar != 0 ? CFPUTS(text, handleVar) : 0;
}

std::int32_t CPUTS(const char* text) {
    const int r = std::puts(text);
    return r < 0 ? r : 0;
}

std::int32_t CPUTSNONL(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) std::putchar(static_cast<unsigned char>(*p));
    return 0;
}

std::int32_t CPUTCHAR2(const char* c1, const char* c2) {
    std::putchar(static_cast<unsigned char>(*c1));
    std::putchar(static_cast<unsigned char>(*c2));
    return 0;
}

std::int32_t CFLUSHALL() {
    std::fflush(nullptr);
    // The engine's own streams, standard output and standard error.
    return openStreams().load() + 2;
}

char* CGETS(char* buffer, const std::int32_t* n) {
    // Pushes out any pending prompt before waiting for input.
    std::fflush(stdout);
    const std::int32_t cap = std::max(*n, 0);
    std::int32_t len = 0;
    // Characters beyond n stay in standard input for the next read. End of input with nothing read
    // gives an empty text, just like a blank line.
    while (len < cap) {
        const int c = std::getchar();
        if (c == EOF || c == '\n') break;
        buffer[len++] = static_cast<char>(c);
    }
    if (len > 0 && buffer[len - 1] == '\r') --len;
    buffer[len] = '\0';
    return buffer;
}

std::int32_t CFIRSTLINE(const char* name, char* buffer) {
    buffer[0] = '\0';
    std::FILE* f = std::fopen(name, "r");
    if (f == nullptr) return 1;
    // A first line longer than 1023 characters is cut. An empty file counts as failure, as does
    // one that cannot be opened.
    const bool got = std::fgets(buffer, CFIRSTLINE_BUFLEN, f) != nullptr;
    std::fclose(f);
    if (!got) {
        buffer[0] = '\0';
        return 1;
    }
    if (char* lf = std::strrchr(buffer, '\n')) *lf = '\0';
    if (char* cr = std::strrchr(buffer, '\r')) *cr = '\0';
    return 0;
}

// ---------------------------------------------------------------- files and environment

std::int32_t CFEXIST(const char* name) {
    struct stat st {};
    // stat succeeds for folders too and follows symbolic links, so a link to a missing target
    // gives 0.
    return (name != nullptr && ::stat(name, &st) == 0) ? 1 : 0;
}

char* CFULLPATH(char* buffer, const char* name, const std::int32_t* size) {
    const std::string full = fullPath(name);
    // A path that does not fit is refused rather than cut; the size includes the NUL, so 10
    // characters need 11.
    if (full.empty() || *size < 1 || full.size() + 1 > static_cast<std::size_t>(*size)) {
        return nullptr;
    }
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    return buffer;
}

void CSPLITPATH(const char* path, char* drive, char* directory, char* name, char* extension) {
    const std::string_view p(path != nullptr ? path : "");
    const std::size_t slash = p.rfind('/');
    // The directory keeps its trailing slash, so directory, name and extension joined give the
    // path again when none was cut. "/a/b/c.tar.gz" splits into "/a/b/", "c.tar" and ".gz".
    const std::string_view dir = slash == std::string_view::npos ? "" : p.substr(0, slash + 1);
    const std::string_view file = p.substr(dir.size());
    std::size_t dot = file.rfind('.');
    // These two are folder names, so their dots do not start an extension.
    if (file == "." || file == "..") dot = std::string_view::npos;
    const std::string_view base = dot == std::string_view::npos ? file : file.substr(0, dot);
    const std::string_view ext = file.substr(base.size());
    copyCut(drive, CSPLIT_DRIVELEN, "");
    copyCut(directory, CSPLIT_PARTLEN, dir);
    copyCut(name, CSPLIT_PARTLEN, base);
    copyCut(extension, CSPLIT_PARTLEN, ext);
}

// Compares normalised path texts, not the files themselves: two links to one file count as
// different. A path over 260 characters sets error to 1, so a result of 0 means "different" only
// when error is 0.
std::int32_t CSAMEFILE(const char* name1, const char* name2, std::int32_t* error) {
    char full1[kSameFileLen + 1];
    char full2[kSameFileLen + 1];
    const std::int32_t cap = kSameFileLen + 1;
    if (CFULLPATH(full1, name1, &cap) == nullptr || CFULLPATH(full2, name2, &cap) == nullptr) {
        *error = 1;
        return 0;
    }
    *error = 0;
    return std::strcmp(full1, full2) == 0 ? 1 : 0;
}

std::int32_t GETPROGDIR(char* buffer, std::int32_t* length) {
    buffer[0] = '\0';
    *length = 0;
    char exe[GETPROGDIR_BUFLEN + 1];
    const ssize_t n = ::readlink("/proc/self/exe", exe, GETPROGDIR_BUFLEN);
    // readlink adds no NUL and cuts silently, so a result that fills the limit may be incomplete
    // and is refused.
    if (n <= 0 || n >= GETPROGDIR_BUFLEN) return 0;
    const std::string_view path(exe, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return 0;
    const std::string_view dir = path.substr(0, slash + 1);
    copyCut(buffer, GETPROGDIR_BUFLEN, dir);
    *length = static_cast<std::int32_t>(dir.size());
    return 1;
}

std::int32_t GETENVBUF(const char* variable, char* buffer, const std::int32_t* size) {
    const char* value = std::getenv(variable);
    if (value == nullptr) return 1;
    const std::size_t n = std::strlen(value);
    // A value that does not fit gives the same result as an unset variable, and the buffer is left
    // untouched.
    if (*size < 1 || n >= static_cast<std::size_t>(*size)) return 1;
    std::memcpy(buffer, value, n + 1);
    return 0;
}

std::int32_t CSTRICMP(const char* text1, const char* text2) {
    // tolower is defined only for unsigned char values and EOF, so bytes above 127 must not arrive
    // as negative numbers.
    const auto* a = reinterpret_cast<const unsigned char*>(text1);
    const auto* b = reinterpret_cast<const unsigned char*>(text2);
    for (;; ++a, ++b) {
        const int ca = std::tolower(*a);
        const int cb = std::tolower(*b);
        // Equal characters that are both NUL end the loop with 0; if one text is shorter, its NUL
        // differs from the other's character and ends it too.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

std::int32_t CSTRCMP(const char* text1, const char* text2) {
    const int r = std::strcmp(text1, text2);
    // strcmp promises only the sign of its result; this reduces it to -1, 0 or 1.
    return (r > 0) - (r < 0);
}

// ---------------------------------------------------------------- number formats

std::int32_t FMTG16(const double* value, char* buffer) {
    const double v = noNegativeZero(*value);
    // Written by the hundred thousand in a model's text: to_chars prints what printf's %.16g
    // prints, several times faster, and a whole number of up to 16 digits needs no exponent.
    if (!std::isfinite(v)) return std::snprintf(buffer, FMT_BUFLEN + 1, "%.16g", v);
    // Whole numbers below this bound have at most 16 digits and fit a 64-bit integer exactly, so
    // the cast loses nothing. 1e16 itself has 17 digits and takes the other branch, printing as
    // "1e+16".
    constexpr double kWhole = 1.0e16;
    std::to_chars_result r{};
    if (std::fabs(v) < kWhole && v == std::trunc(v))
        r = std::to_chars(buffer, buffer + FMT_BUFLEN, static_cast<std::int64_t>(v));
    else
        r = std::to_chars(buffer, buffer + FMT_BUFLEN, v, std::chars_format::general, 16);
    *r.ptr = '\0';
    return static_cast<std::int32_t>(r.ptr - buffer);
}

std::int32_t FMTG8(const double* value, char* buffer) {
    return std::snprintf(buffer, FMT_BUFLEN + 1, "%.8g", noNegativeZero(*value));
}

std::int32_t FMTDBL(char* buffer, const char* format, const double* value) {
    if (!singleConversion(format, "eEfFgGaA", true)) {
        buffer[0] = '\0';
        return 0;
    }
    return finishFormat(buffer,
                        std::snprintf(buffer, FMT_BUFLEN + 1, format, noNegativeZero(*value)));
}

std::int32_t FMTSPRINTF2(char* buffer, const char* format, const char* text,
                         const std::int32_t* length) {
    if (!singleConversion(format, "s", false)) {
        buffer[0] = '\0';
        return 0;
    }
    // The counted text need not end in a NUL, so it is copied into a string that does. A NUL
    // within the count ends it early, and a negative length counts as 0.
    const std::string value(text, strnlen(text, static_cast<std::size_t>(std::max(*length, 0))));
    return finishFormat(buffer, std::snprintf(buffer, FMT_BUFLEN + 1, format, value.c_str()));
}

std::int32_t FMTI10(const std::int32_t* value, char* buffer, std::int32_t* digits) {
    // Left-justified padding puts the first blank right after the number, so its offset is the
    // digit count: 42 gives 2.
    std::snprintf(buffer, 12, "%-10d", *value);
    const void* blank = std::memchr(buffer, ' ', 10);
    *digits = blank != nullptr ? static_cast<std::int32_t>(static_cast<const char*>(blank) - buffer)
                               : 10;
    return *digits;
}

std::int32_t FMTTRUNC(const std::int32_t* count, const double* value, char* buffer) {
    return std::snprintf(buffer, FMT_BUFLEN + 1,
                         "%d large number(s) were truncated to a value of: %.3g", *count,
                         *value);
}

std::int32_t FMTVER(char* text, const std::int32_t* number) {
    // Appending starts at the present end, and the space passed to snprintf shrinks by the same
    // amount. "ABC" with 7 becomes "ABC 7", and the result is the whole length, 5, not just the
    // part added.
    const std::size_t len = strnlen(text, FMT_BUFLEN);
    std::snprintf(text + len, FMT_BUFLEN + 1 - len, " %d", *number);
    return static_cast<std::int32_t>(std::strlen(text));
}

std::int32_t FMTVER3(char* text, const std::int32_t* n1, const std::int32_t* n2,
                     const std::int32_t* n3, const char* text2) {
    const std::size_t len = strnlen(text, FMT_BUFLEN);
    std::snprintf(text + len, FMT_BUFLEN + 1 - len, " %d.%d.%d (%s)", *n1, *n2, *n3, text2);
    return static_cast<std::int32_t>(std::strlen(text));
}

std::int32_t FMTVER4(char* text, const std::int32_t* n1, const std::int32_t* n2,
                     const std::int32_t* n3, const std::int32_t* n4, const char* text2) {
    const std::size_t len = strnlen(text, FMT_BUFLEN);
    std::snprintf(text + len, FMT_BUFLEN + 1 - len, " %d.%d.%d.%d (%s)", *n1, *n2, *n3, *n4,
                  text2);
    return static_cast<std::int32_t>(std::strlen(text));
}

std::int32_t CZERO() { return 0; }

}  // extern "C"
