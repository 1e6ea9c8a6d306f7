// The library's exports: sessions, commands and the transfer of objects both ways. Each
// takes the runtime lock, checks what it is given, and does its R work in one protected
// job over plain data, so that an R error unwinds nothing but R.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <Rinternals.h>
#include <R_ext/Parse.h>

#include "links/rlink/kesmr.h"
#include "links/rlink/r_runtime.h"

namespace {

// Per-handle state is just the error text. The R objects live in the one global environment, so
// handles share them and deleting a session removes none of them.
struct Session {
    std::string lastError;
};

// Function-local map shared by the exports. It has no lock of its own, so callers must already
// hold runtimeLock(). A Session pointer into the map stays good while other entries come and go,
// until its own entry is erased.
std::map<std::int64_t, Session>& sessions() {
    static std::map<std::int64_t, Session> all;
    return all;
}

// Leaves the error text alone, which is why RKesmoGetLastErrorMessage uses this and not begin():
// the message can be read more than once.
Session* find(std::int64_t handle) {
    auto it = sessions().find(handle);
    return it == sessions().end() ? nullptr : &it->second;
}

// The session of a call; its last error is that of this call only.
Session* begin(std::int64_t handle) {
    Session* s = find(handle);
    if (s != nullptr) s->lastError.clear();
    return s;
}

// A job's outcome: done, or the code and R's text.
struct Outcome {
    std::int32_t code = KESMR_OK;
    char error[kesmr::kErrorRoom] = {};
};

// Reads R's current error buffer, so call it straight after the evaluation that failed, before
// further R work can replace the text.
void failWithRText(Outcome& out) {
    out.code = KESMR_RERROR;
    kesmr::copyRError(out.error, sizeof out.error);
}

void failWith(Outcome& out, std::int32_t code, const char* text) {
    out.code = code;
    std::snprintf(out.error, sizeof out.error, "%s", text);
}

// The text of a refused object: "R object <name> <why>".
void refuse(Outcome& out, std::int32_t code, const char* object, const char* why) {
    out.code = code;
    // A valid name may run to 10000 characters. The cap of 200 keeps it from crowding out the
    // reason that follows.
    std::snprintf(out.error, sizeof out.error, "R object %.200s %s", object, why);
}

// The value of R object `object` shaped by helper(name): null, with the outcome set, when
// the object is not there or the helper refuses it.
SEXP shaped(const char* helperName, const char* object, Outcome& out) {
    SEXP fn = static_cast<SEXP>(kesmr::helper(helperName));
    if (fn == nullptr) {
        failWith(out, KESMR_NOLINK, "The R link's helpers are missing.");
        return nullptr;
    }
    int failed = 0;
    // Evaluating the symbol follows R's normal lookup from the global environment, so objects of
    // attached packages are found too. An unknown name ends as KESMR_RERROR with R's own text.
    SEXP x = R_tryEvalSilent(Rf_install(object), R_GlobalEnv, &failed);
    if (failed != 0) {
        failWithRText(out);
        return nullptr;
    }
    PROTECT(x);
    // quote() hands a call or a symbol over as it is, unevaluated.
    SEXP call = PROTECT(Rf_lang2(fn, Rf_lang2(Rf_install("quote"), x)));
    SEXP value = R_tryEvalSilent(call, R_BaseEnv, &failed);
    // Releases x and call on both paths before the result is looked at, which keeps the protect
    // stack balanced whichever return is taken.
    UNPROTECT(2);
    if (failed != 0) {
        failWithRText(out);
        return nullptr;
    }
    return value;
}

// ---- commands ----

struct QueryJob {
    const char* command;
    Outcome out;
};

// Parses the whole command before evaluating any of it, so a syntax error near the end means
// nothing has run. After that, expressions run one by one, their values are dropped, and the first
// error stops the loop. With "a <- 1; stop('x'); b <- 2", a is set, b is not, and the code is
// KESMR_RERROR.
void runQuery(void* data) {
    auto* job = static_cast<QueryJob*>(data);
    // parse(text = command) gives R's own text for a syntax error.
    SEXP text = PROTECT(Rf_mkString(job->command));
    SEXP call = PROTECT(Rf_lang2(Rf_install("parse"), R_NilValue));
    SETCADR(call, text);
    // Without the tag the string would be matched to parse's first argument, file, and be taken as
    // a file name.
    SET_TAG(CDR(call), Rf_install("text"));
    int failed = 0;
    SEXP exprs = R_tryEvalSilent(call, R_BaseEnv, &failed);
    if (failed != 0) {
        failWithRText(job->out);
        UNPROTECT(2);
        return;
    }
    // The expression vector has to survive the evaluation of its own elements, which can trigger
    // garbage collection at any time.
    PROTECT(exprs);
    for (R_xlen_t i = 0; i < Rf_xlength(exprs); ++i) {
        R_tryEvalSilent(VECTOR_ELT(exprs, i), R_GlobalEnv, &failed);
        if (failed != 0) {
            failWithRText(job->out);
            break;
        }
    }
    UNPROTECT(3);
}

// ---- shapes and numbers ----

struct ShapeJob {
    const char* name;
    std::int32_t room;  // of dims; -1 for the counts only
    std::int32_t* dims;
    std::int32_t nDims = 0;
    std::int64_t count = 0;
    Outcome out;
};

// The helper gives a plain vector its length as single dimension. A 3 x 4 matrix yields nDims 2,
// dims 3 and 4, count 12. With room for one size, just the 3 is stored, but nDims still says 2, so
// the caller can tell that dims was too short.
void runShape(void* data) {
    auto* job = static_cast<ShapeJob*>(data);
    SEXP d = shaped("shape", job->name, job->out);
    if (d == nullptr) return;
    PROTECT(d);
    job->nDims = static_cast<std::int32_t>(Rf_xlength(d));
    // Starts the product at 1; a zero extent then makes the count 0, as for a data frame without
    // rows.
    job->count = job->nDims > 0 ? 1 : 0;
    for (std::int32_t k = 0; k < job->nDims; ++k) {
        const int size = INTEGER(d)[k];
        job->count *= size;
        if (job->dims != nullptr && k < job->room) job->dims[k] = size;
    }
    UNPROTECT(1);
}

struct NumbersJob {
    const char* name;
    std::int32_t room;  // of values; negative for the count only
    double* values;
    std::int64_t count = 0;
    Outcome out;
};

// The scan for missing values comes before the room test, so a call for the count alone already
// reports KESMR_MISSING and no values are written for a refused object.
void runNumbers(void* data) {
    auto* job = static_cast<NumbersJob*>(data);
    SEXP x = shaped("numbers", job->name, job->out);
    if (x == nullptr) return;
    if (x == R_NilValue) {
        refuse(job->out, KESMR_NOTNUMERIC, job->name, "is not numeric.");
        return;
    }
    const R_xlen_t n = Rf_xlength(x);
    job->count = n;
    const double* v = REAL(x);
    for (R_xlen_t i = 0; i < n; ++i) {
        if (ISNAN(v[i])) {
            refuse(job->out, KESMR_MISSING, job->name, "holds missing (NA or NaN) values.");
            return;
        }
    }
    if (job->room < 0 || job->values == nullptr) return;
    // Copies what fits, while count keeps the full length: with room 3 and 5 elements, three
    // values are written and 5 is reported.
    std::copy_n(v, std::min<R_xlen_t>(n, job->room), job->values);
}

// ---- texts ----

struct TextJob {
    const char* name;
    std::int32_t stringRoom;  // 0 with null arrays
    std::int32_t* offsets;
    std::int64_t charRoom;
    char* chars;
    std::int64_t count = 0;
    std::int64_t total = 0;
    Outcome out;
};

// Meant to be called twice: first with null arrays to learn the sizes, then with arrays of those
// sizes. The strings "ab" and "c" give count 2, total 5 (3 + 2 bytes with the NULs), and offsets
// 0, 2, 3, 1.
void runTexts(void* data) {
    auto* job = static_cast<TextJob*>(data);
    SEXP x = shaped("texts", job->name, job->out);
    if (x == nullptr) return;
    PROTECT(x);
    const R_xlen_t n = Rf_xlength(x);
    std::int64_t total = 0;
    for (R_xlen_t i = 0; i < n; ++i) {
        if (STRING_ELT(x, i) == NA_STRING) {
            refuse(job->out, KESMR_MISSING, job->name, "holds missing (NA) texts.");
            UNPROTECT(1);
            return;
        }
        total += static_cast<std::int64_t>(std::strlen(CHAR(STRING_ELT(x, i)))) + 1;
    }
    job->count = n;
    job->total = total;
    if (job->offsets != nullptr && job->chars != nullptr) {
        // The lock is released between the two calls, so another call may have altered the object
        // meanwhile. Checking both sizes before the first write keeps the copy inside the caller's
        // arrays, and since charRoom came from a 32-bit value, the casts of at and len below
        // cannot overflow.
        if (n > job->stringRoom || total > job->charRoom) {
            refuse(job->out, KESMR_BADSIZE, job->name, "changed size while it was read.");
            UNPROTECT(1);
            return;
        }
        std::int64_t at = 0;
        for (R_xlen_t i = 0; i < n; ++i) {
            const char* s = CHAR(STRING_ELT(x, i));
            const std::size_t len = std::strlen(s);
            std::memcpy(job->chars + at, s, len + 1);
            job->offsets[2 * i] = static_cast<std::int32_t>(at);
            job->offsets[2 * i + 1] = static_cast<std::int32_t>(len);
            at += static_cast<std::int64_t>(len) + 1;
        }
    }
    UNPROTECT(1);
}

// ---- objects made ----

struct PutNumbersJob {
    const char* name;
    std::int32_t nDims;
    const std::int32_t* dims;
    std::int32_t n;
    const double* values;
    Outcome out;
};

// Relies on the export having matched dims to n. An allocation failure here leaves through
// R_ToplevelExec and surfaces in run(). The variable is bound last, so such a failure leaves an
// existing object of that name as it was.
void runPutNumbers(void* data) {
    auto* job = static_cast<PutNumbersJob*>(data);
    SEXP x = PROTECT(Rf_allocVector(REALSXP, job->n));
    std::copy_n(job->values, job->n, REAL(x));
    // One dimension or none stays a plain vector without a dim attribute.
    if (job->nDims >= 2) {
        SEXP d = PROTECT(Rf_allocVector(INTSXP, job->nDims));
        std::copy_n(job->dims, job->nDims, INTEGER(d));
        Rf_setAttrib(x, R_DimSymbol, d);
        UNPROTECT(1);
    }
    Rf_defineVar(Rf_install(job->name), x, R_GlobalEnv);
    UNPROTECT(1);
}

struct PutStringsJob {
    const char* name;
    std::int32_t width;  // strings per record
    std::int32_t records;
    const char* const* strings;  // records * width, record by record
    Outcome out;
};

// Turns record order into R's column order. With 2 records of width 3, string 4 is record 1,
// position 1 (1 * 3 + 1) and lands in element 3 (1 + 1 * 2). x stays protected throughout because
// each Rf_mkChar may allocate.
void runPutStrings(void* data) {
    auto* job = static_cast<PutStringsJob*>(data);
    const R_xlen_t total = static_cast<R_xlen_t>(job->records) * job->width;
    SEXP x = PROTECT(Rf_allocVector(STRSXP, total));
    // Column-major: element (record i, position j) is string i * width + j.
    for (std::int32_t i = 0; i < job->records; ++i)
        for (std::int32_t j = 0; j < job->width; ++j)
            SET_STRING_ELT(x, i + static_cast<R_xlen_t>(j) * job->records,
                           Rf_mkChar(job->strings[static_cast<R_xlen_t>(i) * job->width + j]));
    // Zero records still make a matrix of 0 rows and width columns; width 1 gives a plain
    // character vector.
    if (job->width >= 2) {
        SEXP d = PROTECT(Rf_allocVector(INTSXP, 2));
        INTEGER(d)[0] = job->records;
        INTEGER(d)[1] = job->width;
        Rf_setAttrib(x, R_DimSymbol, d);
        UNPROTECT(1);
    }
    Rf_defineVar(Rf_install(job->name), x, R_GlobalEnv);
    UNPROTECT(1);
}

// Runs a job for a session: the code, with the session's error text kept on failure.
template <class Job>
std::int32_t run(Session& s, void (*fn)(void*), Job& job) {
    std::string error;
    if (!kesmr::protectedCall(fn, &job, error)) {
        s.lastError = error;
        return KESMR_RERROR;
    }
    if (job.out.code != KESMR_OK) s.lastError = job.out.error;
    return job.out.code;
}

std::int32_t badName(Session& s, const char* name) {
    s.lastError = "Invalid R object name: " + std::string(name != nullptr ? name : "");
    return KESMR_BADNAME;
}

// The null test must come first, because isRName takes a string_view, which cannot be built from a
// null pointer.
bool validName(const char* name) { return name != nullptr && kesmr::isRName(name); }

// The largest count an int32 result can carry. It is 64 bits wide so that kMaxCount + 1 can be
// formed without overflow.
constexpr std::int64_t kMaxCount = 2147483647;

std::int32_t tooLarge(Session& s) {
    s.lastError = "The R object has too many elements.";
    return KESMR_BADSIZE;
}

}  // namespace

extern "C" {

std::int32_t RKesmoInit(std::int64_t* session) {
    if (session == nullptr) return KESMR_NOLINK;
    *session = 0;
    // The catch-all in each export keeps C++ exceptions, such as a failed allocation, from
    // crossing the C boundary into the caller.
    try {
        std::lock_guard<std::mutex> hold(kesmr::runtimeLock());
        std::string error;
        if (const std::int32_t code = kesmr::startR(error); code != KESMR_OK) return code;
        // Handles count up from 1 and are not reused, so 0 stays free to mean no session and a
        // deleted handle does not come to denote a later one.
        static std::int64_t next = 0;
        *session = ++next;
        sessions()[*session] = Session{};
        return KESMR_OK;
    } catch (...) {
        return KESMR_NOLINK;
    }
}

std::int32_t RKesmoQuery(std::int64_t session, const char* command) {
    try {
        std::lock_guard<std::mutex> hold(kesmr::runtimeLock());
        Session* s = begin(session);
        if (s == nullptr) return KESMR_NOLINK;
        QueryJob job{.command = command != nullptr ? command : "", .out = {}};
        return run(*s, runQuery, job);
    } catch (...) {
        return KESMR_NOLINK;
    }
}

std::int32_t RKesmoDelete(std::int64_t session) {
    try {
        std::lock_guard<std::mutex> hold(kesmr::runtimeLock());
        // A second delete of the same handle erases nothing and returns KESMR_NOLINK.
        return sessions().erase(session) == 1 ? KESMR_OK : KESMR_NOLINK;
    } catch (...) {
        return KESMR_NOLINK;
    }
}

std::int32_t RKesmoGetObjectDimensions(std::int64_t session, const char* name, std::int32_t* nDims,
                                       std::int32_t* dims, std::int32_t* count) {
    try {
        std::lock_guard<std::mutex> hold(kesmr::runtimeLock());
        Session* s = begin(session);
        if (s == nullptr || nDims == nullptr || count == nullptr) return KESMR_NOLINK;
        if (!validName(name)) return badName(*s, name);
        // nDims is read here as room and overwritten with the result further down, so a caller
        // that repeats the call must set it again. A negative room also drops dims, whatever
        // pointer was passed.
        ShapeJob job{.name = name, .room = *nDims, .dims = *nDims >= 0 ? dims : nullptr, .out = {}};
        const std::int32_t code = run(*s, runShape, job);
        if (code != KESMR_OK) return code;
        if (job.count > kMaxCount) return tooLarge(*s);
        *nDims = job.nDims;
        *count = static_cast<std::int32_t>(job.count);
        return KESMR_OK;
    } catch (...) {
        return KESMR_NOLINK;
    }
}

std::int32_t RKesmoGetNumericObject(std::int64_t session, const char* name, std::int32_t* count,
                                    double* values) {
    try {
        std::lock_guard<std::mutex> hold(kesmr::runtimeLock());
        Session* s = begin(session);
        if (s == nullptr || count == nullptr) return KESMR_NOLINK;
        if (!validName(name)) return badName(*s, name);
        NumbersJob job{
            .name = name, .room = *count, .values = *count >= 0 ? values : nullptr, .out = {}};
        const std::int32_t code = run(*s, runNumbers, job);
        if (code != KESMR_OK) return code;
        if (job.count > kMaxCount) return tooLarge(*s);
        *count = static_cast<std::int32_t>(job.count);
        return KESMR_OK;
    } catch (...) {
        return KESMR_NOLINK;
    }
}

std::int32_t RKesmoGetTextObject(std::int64_t session, const char* name, std::int32_t* count,
                                 std::int32_t* offsets, std::int32_t* total, char* chars) {
    try {
        std::lock_guard<std::mutex> hold(kesmr::runtimeLock());
        Session* s = begin(session);
        if (s == nullptr || count == nullptr || total == nullptr) return KESMR_NOLINK;
        if (!validName(name)) return badName(*s, name);
        // If either array is null, both are ignored and the call reports sizes only.
        const bool arrays = offsets != nullptr && chars != nullptr;
        TextJob job{.name = name,
                    .stringRoom = arrays ? std::max(*count, 0) : 0,
                    .offsets = arrays ? offsets : nullptr,
                    .charRoom = arrays ? std::max(*total, 0) : 0,
                    .chars = arrays ? chars : nullptr,
                    .out = {}};
        const std::int32_t code = run(*s, runTexts, job);
        if (code != KESMR_OK) return code;
        // The offsets array needs two entries per string, so twice the count must fit in 32 bits
        // as well: 1,200,000,000 strings would need 2,400,000,000 entries and are refused.
        if (job.total > kMaxCount || 2 * job.count > kMaxCount) return tooLarge(*s);
        *count = static_cast<std::int32_t>(job.count);
        *total = static_cast<std::int32_t>(job.total);
        return KESMR_OK;
    } catch (...) {
        return KESMR_NOLINK;
    }
}

std::int32_t RKesmoPutNumericObject(std::int64_t session, const char* name, std::int32_t nDims,
                                    const std::int32_t* dims, std::int32_t n,
                                    const double* values) {
    try {
        std::lock_guard<std::mutex> hold(kesmr::runtimeLock());
        Session* s = begin(session);
        if (s == nullptr) return KESMR_NOLINK;
        if (!validName(name)) return badName(*s, name);
        // The sizes must account for every value.
        bool fits = n >= 0 && nDims >= 0 && (n == 0 || values != nullptr);
        // Without dimensions any n is accepted; from one dimension up, the product must equal n.
        // Sizes 2 and 3 go 1, 2, 6 and need n = 6.
        if (fits && nDims >= 1) {
            std::int64_t product = 1;
            for (std::int32_t k = 0; fits && k < nDims; ++k) {
                fits = dims != nullptr && dims[k] >= 0;
                // Clamping at 2^31 after each step keeps the next multiplication within 64 bits.
                // Sizes 65536 and 65536 clamp to 2147483648, which no 32-bit n can equal, while a
                // later size of 0 still brings the product to 0.
                if (fits) product = std::min<std::int64_t>(product * dims[k], kMaxCount + 1);
            }
            fits = fits && product == n;
        }
        if (!fits) {
            s->lastError = "The sizes given do not match the number of values.";
            return KESMR_BADSIZE;
        }
        PutNumbersJob job{
            .name = name, .nDims = nDims, .dims = dims, .n = n, .values = values, .out = {}};
        return run(*s, runPutNumbers, job);
    } catch (...) {
        return KESMR_NOLINK;
    }
}

std::int32_t RKesmoPutStrings(std::int64_t session, const char* name, std::int32_t nDims,
                              std::int32_t count, const char* strings) {
    try {
        std::lock_guard<std::mutex> hold(kesmr::runtimeLock());
        Session* s = begin(session);
        if (s == nullptr) return KESMR_NOLINK;
        if (!validName(name)) return badName(*s, name);
        const std::int32_t width = std::max(nDims, 1);
        if (count < 0 || (count > 0 && strings == nullptr) ||
            static_cast<std::int64_t>(count) * width > kMaxCount) {
            s->lastError = "The number of strings given is not valid.";
            return KESMR_BADSIZE;
        }
        // Built here and not in the job, so that an R error cannot jump past the vector's
        // destructor. The pointers refer to the caller's buffer, which must stay unchanged until
        // run() returns.
        std::vector<const char*> list;
        list.reserve(static_cast<std::size_t>(count) * static_cast<std::size_t>(width));
        const char* p = strings;
        // The caller must supply count * width terminated strings, as nothing else marks the end.
        // Empty strings count: "a", "", "b" is the bytes a, NUL, NUL, b, NUL. With count 0 the
        // loop does not run and strings may be null.
        for (std::int64_t k = 0; k < static_cast<std::int64_t>(count) * width; ++k) {
            list.push_back(p);
            p += std::strlen(p) + 1;
        }
        PutStringsJob job{
            .name = name, .width = width, .records = count, .strings = list.data(), .out = {}};
        return run(*s, runPutStrings, job);
    } catch (...) {
        return KESMR_NOLINK;
    }
}

std::int32_t RKesmoGetLastErrorMessage(std::int64_t session, std::int32_t* len, char* buffer) {
    try {
        std::lock_guard<std::mutex> hold(kesmr::runtimeLock());
        Session* s = find(session);
        if (s == nullptr || len == nullptr) return KESMR_NOLINK;
        // The room has to be saved before *len is zeroed, since the same variable carries both.
        const std::int32_t room = *len;
        *len = 0;
        if (room < 1 || buffer == nullptr) return KESMR_BADSIZE;
        // One byte is kept for the NUL, and longer text is cut: room 5 and "not found" give "not "
        // with *len 4.
        const std::size_t n =
            std::min<std::size_t>(s->lastError.size(), static_cast<std::size_t>(room) - 1);
        std::memcpy(buffer, s->lastError.data(), n);
        buffer[n] = '\0';
        *len = static_cast<std::int32_t>(n);
        return KESMR_OK;
    } catch (...) {
        return KESMR_NOLINK;
    }
}

}  // extern "C"
