// The only engine file that knows the solver library's own interface.
#include "engine/solver/solver_call_layer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/solver/user_function.h"
#include "numerics/page_prefault.h"
#include "solverlib/include/zumra.h"

// Forwards calls from an engine that passes scalars and handles by address to a solver library
// that takes them by value, and hands the library's return codes back. A typical entry point reads
// its arguments through val, handle, held or when, makes one library call and lets the library
// write straight into the caller's buffers. Where more is needed, as in counting distinct columns
// or packing names, helpers query the model into work arrays first. Nothing is remembered here
// between calls: state lives in the library's objects, in KSMTYPE and in the caller's variables.
// An environment must exist before a model, and a model before it is loaded, solved and read.
static_assert(std::is_same_v<ZsProgressCallback, ZScallback>);
static_assert(std::is_same_v<ZsLogCallback, ZSlogfunc>);
// Handles travel through the engine as 8-byte integers and are converted both ways with
// static_cast. Were a library handle of another size, bits could be lost and a later call would
// reach the wrong object, so a change of size stops the build here. The two asserts above do the
// same for the callback types, which are passed on without a cast.
static_assert(sizeof(ZSmodel) == sizeof(std::int64_t) && sizeof(ZSenv) == sizeof(std::int64_t));


namespace {

// Handle variables and by-address scalars; a missing address reads as 0, which the library
// answers as an invalid handle or argument.
template <class T>
T val(const T* p) {
    return p != nullptr ? *p : T{};
}

// Reads the handle out of the caller's variable on each call, so that once a delete function has
// written the variable back, later calls work with what the library left there and not with a
// remembered copy.
ZSmodel handle(const std::int64_t* h) { return static_cast<ZSmodel>(val(h)); }

// Only the first character counts, so a caller may pass a longer text or one without a terminator.
// A null address gives '\0', which goes to the library as the option character.
char charOf(const char* p) { return p != nullptr ? p[0] : '\0'; }

// The array an address variable holds.
template <class T>
const T* held(const std::int64_t* addressVar) {
    // Two steps are hidden here: the variable is read as an integer, then that integer is taken as
    // the array's address. A variable holding 0 therefore becomes a null pointer, the same as an
    // array that was not given. Going through uintptr_t keeps the conversion between integer and
    // pointer well defined in width.
    return reinterpret_cast<const T*>(static_cast<std::uintptr_t>(val(addressVar)));
}

// The same, for an array the library may write (give back to the system).
template <class T>
T* owned(const std::int64_t* addressVar) {
    // The result is not const, which is the only difference from held. ZSLOADNLPCODE3 uses it for
    // the arrays it hands over, so choosing between held and owned decides whether the library
    // gets write access to the caller's memory.
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(val(addressVar)));
}

// Lets a by-address caller leave out an optional array: it always has some address to pass, so a
// separate flag says whether that address means anything. A flag of 0, or a null flag, turns the
// array into nullptr, whatever p holds.
template <class T>
T* when(const std::int32_t* flag, T* p) {
    return val(flag) != 0 ? p : nullptr;
}

// Work arrays of the routines that do more than convert; failing allocation is the caller's
// out-of-memory code.
template <class F>
std::int32_t guarded(std::int32_t noMemory, F&& body) {
    // The entry points have C linkage and their callers expect a result code, so an exception must
    // end here. A failed allocation becomes the code the caller chose; anything else, such as a
    // length error from a vector, becomes ZS_ERR_SOLVER_FAILURE.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return noMemory;
    } catch (...) {
        return ZS_ERR_SOLVER_FAILURE;
    }
}

template <class T>
std::vector<T> sized(std::int32_t n) {
    // Elements start at zero, which the mark arrays rely on, since they are only ever set to 1. A
    // negative count gives an empty vector; without the max it would turn into a huge size_t and
    // the allocation would throw.
    return std::vector<T>(static_cast<std::size_t>(std::max(n, 0)));
}

// Everything printed so far is out before a solver runs: a fault inside one must not take
// earlier output with it.
void flushOutput() { std::fflush(nullptr); }

// Number of chance-constraint sets of a stochastic model.
constexpr std::int32_t kChanceSetsItem = 13299;

// Double items of ZSgetInfo; every other item the library answers is an integer.
bool isDoubleItem(std::int32_t item) {
    // The list decides which member of ItemValue holds the answer, so it has to agree with what
    // the library writes. A double item left out of it would be read through the integer member,
    // giving part of the bit pattern in place of the value. The callback queries share this list
    // with ZSgetInfo.
    switch (item) {
        case ZS_DINFO_POBJ:
        case ZS_DINFO_DOBJ:
        case ZS_DINFO_PINFEAS:
        case ZS_DINFO_DINFEAS:
        case ZS_DINFO_SOLVE_TIME:
        case ZS_DINFO_MIP_OBJ:
        case ZS_DINFO_MIP_BESTBOUND:
        case ZS_DINFO_MIP_RELGAP:
        case ZS_DINFO_MIP_ABSGAP:
        case ZS_DINFO_MIP_INTPINF:
        case ZS_DINFO_MIP_PINFEAS:
        case ZS_DINFO_GOP_OBJ:
        case ZS_DINFO_GOP_BESTBOUND:
        case ZS_DINFO_CB_OBJ:
        case ZS_DINFO_CB_PINFEAS:
        case ZS_DINFO_CB_BEST_OBJ:
        case ZS_DINFO_CB_BOUND:
        case ZS_DINFO_CB_TIME:
        case ZS_DINFO_GEN_PERCENT: return true;
        default: return false;
    }
}

// The library writes an item as wide as its kind; reading it through a local of 8 bytes
// keeps a caller's 4-byte variable safe from a double item, and converts.
union ItemValue {
    double d;
    std::int32_t i;
};

template <class Query>
std::int32_t readInt(std::int32_t item, std::int32_t* result, Query&& query) {
    // Value initialisation clears all 8 bytes, so an item for which the library writes only 4
    // bytes, or nothing, is not read from stack garbage.
    ItemValue v{};
    const std::int32_t rc = query(static_cast<void*>(&v));
    // The caller's variable is written only on success and keeps its old value otherwise. A double
    // item is cut toward zero, so a solve time of 12.8 is returned as 12. An integer item is
    // copied unchanged.
    if (rc == ZS_OK && result != nullptr)
        *result = isDoubleItem(item) ? static_cast<std::int32_t>(v.d) : v.i;
    return rc;
}

template <class Query>
std::int32_t readDouble(std::int32_t item, double* result, Query&& query) {
    ItemValue v{};
    const std::int32_t rc = query(static_cast<void*>(&v));
    // The mirror image of readInt: an integer item is widened to double, so a count of 7 arrives
    // as 7.0, and a double item passes through with its full precision. On failure the caller's
    // variable is left alone.
    if (rc == ZS_OK && result != nullptr) *result = isDoubleItem(item) ? v.d : v.i;
    return rc;
}

// Engine set codes 1..4 and the library's set type characters.
char librarySetType(char code) {
    // Codes outside 1 to 4 pass through unchanged, so a caller that already holds a library
    // character gets the same character back, and an unknown code is left for the library to
    // judge. The case labels are the numbers 1 to 4, not the digits '1' to '4'.
    switch (code) {
        case 1: return ZS_SET_SOS1;
        case 2: return ZS_SET_SOS2;
        case 3: return ZS_SET_SOS3;
        case 4: return ZS_SET_CARD;
        default: return code;
    }
}

char engineSetType(char type) {
    // Undoes librarySetType: a set loaded with code 2 is read back as 2. The lower-case 'c' is
    // accepted beside ZS_SET_CARD and also gives 4. Types without an engine code are returned as
    // they are.
    switch (type) {
        case ZS_SET_SOS1: return 1;
        case ZS_SET_SOS2: return 2;
        case ZS_SET_SOS3: return 3;
        case ZS_SET_CARD:
        case 'c': return 4;
        default: return type;
    }
}

// Sizes of the work arrays used by the counting functions. The zero defaults matter because the
// library fills the fields through pointers, and a size it did not write must not be an arbitrary
// number. nlpCons and nlpObj are entry counts of the nonlinear part, and quadratic is the number
// of quadratic terms.
struct Dimensions {
    std::int32_t nvars = 0, ncons = 0, nonzeros = 0, nlpCons = 0, nlpObj = 0, quadratic = 0;
};

std::int32_t readDimensions(ZSmodel model, Dimensions& d) {
    // A nullptr marks a size that is not wanted. The arguments are told apart by position alone,
    // and several have the same type, so a shifted argument would compile and fill the wrong
    // field.
    return ZSgetDimensions(model, &d.nvars, &d.ncons, nullptr, &d.nonzeros, nullptr,
                           &d.nlpCons, &d.nlpObj, &d.quadratic, nullptr, nullptr, nullptr);
}

// Rows and columns that occur nonlinearly: per-row flags, and a mark per column set from
// the rows' lists and the objective's list.
struct NonlinearData {
    // Indexed by row and by column, with one element for each. rowFlags is written by the library
    // itself, while colMarks is worked out in readNonlinear, and in both a nonzero element means
    // that the row or column is nonlinear.
    std::vector<char> rowFlags;
    std::vector<char> colMarks;
};

std::int32_t readNonlinear(ZSmodel model, const Dimensions& d, NonlinearData& out) {
    // One element more than there are columns, so that the end of the last column's entries has a
    // place as well. The starts and the row indexes are only received here; the marks below need
    // just the column lengths.
    std::vector<std::int32_t> colStart = sized<std::int32_t>(d.nvars + 1);
    std::vector<std::int32_t> colLength = sized<std::int32_t>(d.nvars);
    std::vector<std::int32_t> rowIndex = sized<std::int32_t>(d.nlpCons);
    std::vector<std::int32_t> objCols = sized<std::int32_t>(d.nvars);
    out.rowFlags = sized<char>(d.ncons);
    std::int32_t nobj = 0;
    const std::int32_t rc =
        ZSgetNLPData(model, colStart.data(), colLength.data(), rowIndex.data(), &nobj,
                     objCols.data(), out.rowFlags.data(), nullptr);
    // The lists are read only after a successful query. On failure colMarks stays empty, so a
    // caller has to check the code before counting.
    if (rc != ZS_OK) return rc;
    out.colMarks = sized<char>(d.nvars);
    // A column with at least one entry in the nonlinear rows is marked. With three columns,
    // lengths 0, 2, 0 and an objective list holding column 2, this loop marks column 1 and the
    // next one column 2, giving the marks 0, 1, 1. A column found by both loops is still marked
    // once.
    for (std::int32_t j = 0; j < d.nvars; ++j)
        if (colLength[static_cast<std::size_t>(j)] > 0) out.colMarks[static_cast<std::size_t>(j)] = 1;
    // objCols has room for nvars entries, so a larger reported count is cut to that size before
    // the loop reads the list. Each index is then checked again, since it becomes a position in
    // colMarks.
    for (std::int32_t k = 0; k < std::min(nobj, d.nvars); ++k) {
        const std::int32_t j = objCols[static_cast<std::size_t>(k)];
        if (j >= 0 && j < d.nvars) out.colMarks[static_cast<std::size_t>(j)] = 1;
    }
    return ZS_OK;
}

// Three parallel lists with one element per quadratic term: the row it stands in, where -1 is the
// objective, and its two columns. A squared variable has the same column in both lists. The
// coefficients are not kept because the counts depend only on where terms occur.
struct QuadraticData {
    std::vector<std::int32_t> rows, var1, var2;
};

std::int32_t readQuadratic(ZSmodel model, const Dimensions& d, QuadraticData& out) {
    out.rows = sized<std::int32_t>(d.quadratic);
    out.var1 = sized<std::int32_t>(d.quadratic);
    out.var2 = sized<std::int32_t>(d.quadratic);
    // The query fills this along with the three lists; it is dropped on return. Only the positions
    // go back to the caller.
    std::vector<double> coef = sized<double>(d.quadratic);
    // A model without quadratic terms succeeds with three empty lists and no library call, so
    // callers can loop over the lists without asking first whether there are any terms.
    if (d.quadratic <= 0) return ZS_OK;
    return ZSgetQCData(model, out.rows.data(), out.var1.data(), out.var2.data(), coef.data());
}

std::int32_t countMarks(const std::vector<char>& marks) {
    // Counts positions rather than occurrences: a column marked by several terms or lists adds 1
    // to the result. That is what turns the mark arrays into counts of distinct rows or columns.
    return static_cast<std::int32_t>(std::count_if(marks.begin(), marks.end(),
                                                   [](char m) { return m != 0; }));
}

// Counts that need the dimensions and one or two data queries: the count is 0 until the
// body sets it.
template <class Body>
std::int32_t countOnModel(const std::int64_t* model, std::int32_t* count, Body&& body) {
    // Cleared before anything can fail, so after an error the caller finds 0 and not the result of
    // an earlier call. The body works on the local n, and its value is copied out only once every
    // step has succeeded, so a half-finished count never shows.
    if (count != nullptr) *count = 0;
    return guarded(ZS_ERR_NO_MEMORY, [&]() -> std::int32_t {
        Dimensions d;
        // Any nonzero code, positive or negative, ends the call and is returned as it stands. The
        // body follows the same convention: it returns 0 for success and leaves its result in n.
        if (const std::int32_t rc = readDimensions(handle(model), d)) return rc;
        std::int32_t n = 0;
        if (const std::int32_t rc = body(handle(model), d, n)) return rc;
        if (count != nullptr) *count = n;
        return ZS_OK;
    });
}

// The objective's linear coefficients, one per column. The library writes every one, so
// the block is not cleared first; a large one is backed on the threads, which would
// otherwise leave one thread clearing its fresh pages.
struct Costs {
    // Owns the block, and the values are indeterminate until readCosts has succeeded, so view must
    // not be used after a failure. The span that view returns borrows the memory and is valid only
    // while this object lives.
    std::unique_ptr<double[]> values;
    std::size_t size = 0;
    std::span<const double> view() const { return {values.get(), size}; }
};

std::int32_t readCosts(ZSmodel model, const Dimensions& d, Costs& cost) {
    // size holds the true number of columns even when the allocation is larger. view and the loops
    // use size, so the extra element of an empty model, which nothing ever writes, is never read.
    cost.size = static_cast<std::size_t>(std::max(d.nvars, 0));
    cost.values = std::make_unique_for_overwrite<double[]>(std::max<std::size_t>(cost.size, 1));
    // The limit is 1 MiB, or 131072 doubles of 8 bytes: a model with 131071 columns skips the step
    // and one with 131072 takes it. Smaller blocks are left to be backed as the library writes
    // them. The step must come before the query, because afterwards the pages have already been
    // touched.
    if (cost.size * sizeof(double) >= (std::size_t{1} << 20))
        prefaultPagesOnThreads(cost.values.get(), cost.size * sizeof(double));
    return ZSgetLPData(model, nullptr, nullptr, cost.values.get(), nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Columns with a coefficient (a NaN is not equal to 0 and counts).
std::int32_t countCosts(std::span<const double> cost) {
    // The test is written as not equal to zero in negated form so that its treatment of special
    // values is plain: both 0.0 and -0.0 are left out. For coefficients 2, 0, -1, -0.0 the result
    // is 2.
    return static_cast<std::int32_t>(
        std::count_if(cost.begin(), cost.end(), [](double c) { return !(c == 0.0); }));
}

// A name copied back to back into a packed buffer of the given capacity.
struct Packer {
    // Names are stored without terminators or gaps, so a reader needs the end positions to
    // separate them: name i runs from the end of name i-1, or 0 for the first, up to its own end.
    // chars may be null, in which case only the ends are worked out and capacity is ignored.
    char* chars;
    std::int32_t capacity;
    std::int32_t used = 0;
    bool overflow = false;

    void add(const char* name, std::int32_t* end) {
        // A null name counts as an empty one. It takes no room, but its end position is still
        // written, so the numbering of the names stays in step with rows or columns.
        const std::size_t len = name != nullptr ? std::strlen(name) : 0;
        // The sum is formed in 64 bits because two lengths that each fit in 32 bits may not fit
        // when added. If it exceeds INT32_MAX, no end can be stored for this name, so the function
        // flags the overflow and leaves both used and *end as they were.
        const std::int64_t after = static_cast<std::int64_t>(used) + static_cast<std::int64_t>(len);
        if (after > INT32_MAX) {
            overflow = true;
            return;
        }
        if (chars != nullptr) {
            // A name that does not fit is skipped whole, never cut, but used still grows. With
            // capacity 5 and the names ab, cdef, g the ends are 2, 6 and 7, only ab is copied and
            // overflow is set. Because used is then past the capacity, no later name can be
            // written, and the last end tells how much room would have been needed.
            if (after > capacity) overflow = true;
            else if (len > 0) std::memcpy(chars + used, name, len);
        }
        used = static_cast<std::int32_t>(after);
        *end = used;
    }
};

}  // namespace

std::int32_t recordLibraryFailure(KSMTYPE* state, std::int32_t code, std::string_view routine) {
    // Returns the code untouched in every case, so a call can be wrapped in this function without
    // changing the control flow around it. Success and a null state leave the recorded error
    // alone, so the details of an earlier failure survive later successful calls.
    if (state == nullptr || code == 0) return code;
    state->ERRINT1 = code;
    // The field is cleared first because the copy brings no terminator and may be shorter than the
    // text stored before; otherwise the tail of an older routine name would show behind the new
    // one. The name is cut to KSM_TEXTLEN characters.
    std::memset(state->ERRFILE, 0, sizeof state->ERRFILE);
    routine = routine.substr(0, std::min<std::size_t>(routine.size(), KSM_TEXTLEN));
    std::memcpy(state->ERRFILE, routine.data(), routine.size());
    if (code == ZS_ERR_MODULE_MISSING) {
        // The file and the loader's reason, for the message that replaces the bare code: the
        // first file tried, by its name, so that the line fits the screen.
        char text[ZS_MAX_ERROR_MESSAGE_LENGTH] = {};
        // Asked with environment 0, since this function has no environment at hand. The buffer
        // starts zeroed, so it reads as an empty string if nothing is written, and all the cuts
        // below then do nothing.
        ZSgetErrorMessage(0, code, text, static_cast<int32_t>(sizeof text));
        std::string_view failure(text);
        // The text is narrowed in three cuts. From "Not loaded. /opt/x/liba.so: no such file;
        // /usr/liba.so: denied", for example, this one drops the general sentence up to the first
        // period and space, and the next keeps what stands before the first semicolon and space,
        // leaving "/opt/x/liba.so: no such file".
        if (const auto dot = failure.find(". "); dot != std::string_view::npos)
            failure.remove_prefix(dot + 2);
        failure = failure.substr(0, failure.find("; "));
        // The directory is removed last, which turns the example into "liba.so: no such file". The
        // slash is looked for only in front of the colon, so a slash within the loader's reason is
        // not mistaken for part of the path. Without a colon or a slash the text stays as it is.
        if (const auto colon = failure.find(": "); colon != std::string_view::npos)
            if (const auto slash = failure.substr(0, colon).rfind('/'); slash != std::string_view::npos)
                failure.remove_prefix(slash + 1);
        // ERRTEXT is written only for this code; for other failures it keeps its former content,
        // and ERRINT1 with ERRFILE carries the whole report. Clearing comes before copying for the
        // same reason as with ERRFILE.
        std::memset(state->ERRTEXT, 0, sizeof state->ERRTEXT);
        failure = failure.substr(0, std::min<std::size_t>(failure.size(), KSM_TEXTLEN));
        std::memcpy(state->ERRTEXT, failure.data(), failure.size());
    }
    return code;
}

// The @USER function's value for the library's instruction code 1054.
extern "C" std::int32_t USERCALCCB(ZSmodel, std::int32_t count, double* arguments,
                                   void* userData, double* result) {
    // userData is the KSMTYPE pointer that ZSSETUSERCALC registered together with this function.
    // Without it there is no engine state to evaluate the function with, and without result there
    // is nowhere to put the value, so both cases are answered before the engine is called.
    if (userData == nullptr || result == nullptr)
        return ZS_ERR_NOT_AVAILABLE;
    try {
        *result = USERFUNC(static_cast<KSMTYPE*>(userData), &count, arguments);
    } catch (...) {
        // USERFUNC may throw, and this function is called from inside the library, whose frames an
        // exception must not cross. It becomes a result code instead, and *result is then not
        // assigned.
        return ZS_ERR_CALLBACK;
    }
    return ZS_OK;
}

extern "C" {

// ---------------------------------------------------------------------------------------
// Environment, model, messages and logs
// ---------------------------------------------------------------------------------------
std::int64_t ZSCREATEENVPRODCODE(std::int32_t* errorcode, const std::int32_t* productCode) {
    // The code is collected in a local and copied out only if the caller gave an address, so
    // errorcode is optional while the library still gets a valid pointer. The handle is the return
    // value, so a caller learns of a failure through errorcode.
    std::int32_t rc = 0;
    const ZSenv env = ZScreateEnvProdCode(&rc, val(productCode));
    if (errorcode != nullptr) *errorcode = rc;
    return static_cast<std::int64_t>(env);
}

// The variant without a product code; otherwise it treats errorcode and the returned handle as
// ZSCREATEENVPRODCODE does.
std::int64_t ZSCREATEENV(std::int32_t* errorcode) {
    std::int32_t rc = 0;
    const ZSenv env = ZScreateEnv(&rc);
    if (errorcode != nullptr) *errorcode = rc;
    return static_cast<std::int64_t>(env);
}

std::int32_t ZSDELETEENV(std::int64_t* env) {
    if (env == nullptr) return ZS_ERR_INVALID_HANDLE;
    // The library takes the address of a handle variable of its own type, so the value goes into a
    // local and what the library leaves there is written back, also when the call fails. The
    // caller's variable thus follows the library's view of the handle. Only a null address is
    // answered here; a variable holding 0 is left to the library.
    ZSenv h = static_cast<ZSenv>(*env);
    const std::int32_t rc = ZSdeleteEnv(&h);
    *env = static_cast<std::int64_t>(h);
    return rc;
}

// A null env reads as environment 0, which the library refuses, and the reason reaches the caller
// through errorcode. The returned handle is the value that the other functions expect to find in
// their model variable.
std::int64_t ZSCREATEMODEL(const std::int64_t* env, std::int32_t* errorcode) {
    std::int32_t rc = 0;
    const ZSmodel model = ZScreateModel(static_cast<ZSenv>(val(env)), &rc);
    if (errorcode != nullptr) *errorcode = rc;
    return static_cast<std::int64_t>(model);
}

// Gives back a second handle beside the original, which is only read. The two are separate
// variables for the caller, and each is deleted through its own ZSDELETEMODEL call.
std::int64_t ZSCOPYMODEL(const std::int64_t* model, std::int32_t* errorcode) {
    std::int32_t rc = 0;
    const ZSmodel copy = ZScopyModel(handle(model), &rc);
    if (errorcode != nullptr) *errorcode = rc;
    return static_cast<std::int64_t>(copy);
}

// Works like ZSDELETEENV: the handle passes through a local of the library's type, and the
// library's result is stored back in the caller's variable. Copies of the handle kept elsewhere
// are not updated, so they must not be used after this call.
std::int32_t ZSDELETEMODEL(std::int64_t* model) {
    if (model == nullptr) return ZS_ERR_INVALID_HANDLE;
    ZSmodel h = static_cast<ZSmodel>(*model);
    const std::int32_t rc = ZSdeleteModel(&h);
    *model = static_cast<std::int64_t>(h);
    return rc;
}

std::int32_t ZSGETVERSIONINFO(char* version, char* buildDate) {
    // The caller passes no sizes, so each buffer given must hold ZSTEXTCAP characters. A null
    // buffer is announced with capacity 0, which lets a caller ask for just one of the two texts.
    return ZSgetVersionInfo(version, version != nullptr ? ZSTEXTCAP : 0, buildDate,
                            buildDate != nullptr ? ZSTEXTCAP : 0);
}

std::int32_t ZSSETXSOLVERLIBRARY(const std::int64_t* env, const std::int32_t* code,
                                 const char* module) {
    return ZSsetXSolverLibrary(static_cast<ZSenv>(val(env)), val(code), module);
}

std::int32_t ZSGETERRORMESSAGE(const std::int64_t* env, const std::int32_t* code, char* text) {
    // The capacity is the fixed ZSTEXTCAP of this interface, not the actual length of the caller's
    // buffer, so a shorter buffer would be overrun by a long message. The same agreement holds for
    // ZSGETFILEERROR.
    return ZSgetErrorMessage(static_cast<ZSenv>(val(env)), val(code), text,
                             text != nullptr ? ZSTEXTCAP : 0);
}

std::int32_t ZSGETERRORROWINDEX(const std::int64_t* model, std::int32_t* row) {
    return ZSgetErrorRowIndex(handle(model), row);
}

std::int32_t ZSGETFILEERROR(const std::int64_t* model, std::int32_t* line, char* text) {
    return ZSgetFileError(handle(model), line, text, text != nullptr ? ZSTEXTCAP : 0);
}

std::int32_t ZSGETVALUEFAULT(const std::int64_t* model, std::int32_t* row, std::int32_t* column,
                             double* value, std::int32_t* kind, char* rowName, char* columnName) {
    // The engine compares against its own constant for this error, and the library returns its
    // own; the assert keeps the two numbers equal, since they are declared in different headers.
    // Both name buffers are announced with ZSNAMECAP characters and must have that room.
    static_assert(ZSERR_VALUERANGE == ZS_ERR_VALUE_OUT_OF_RANGE);
    return ZSgetValueFault(handle(model), row, column, value, kind, rowName, columnName, ZSNAMECAP);
}

// The function pointer goes through as it is, which the type assert at the top allows. userData is
// stored as a plain address and handed to the callback later, so what it points to must outlive
// the registration.
std::int32_t ZSSETENVLOGFUNC(const std::int64_t* env, ZsLogCallback func, void* userData) {
    return ZSsetEnvLogFunc(static_cast<ZSenv>(val(env)), func, userData);
}

std::int32_t ZSSETMODELLOGFUNC(const std::int64_t* model, ZsLogCallback func, void* userData) {
    return ZSsetModelLogFunc(handle(model), func, userData);
}

// ---------------------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------------------
std::int32_t ZSSETENVINTPARAMETER(const std::int64_t* env, const std::int32_t* code,
                                  const std::int32_t* value) {
    // Parameter code and value both arrive by address. A null value is not skipped: it reads as 0
    // and is sent to the library as a setting of 0. The integer and double setters below behave
    // alike, for environments, models and stochastic settings.
    return ZSsetEnvIntParameter(static_cast<ZSenv>(val(env)), val(code), val(value));
}

std::int32_t ZSSETENVDOUPARAMETER(const std::int64_t* env, const std::int32_t* code,
                                  const double* value) {
    return ZSsetEnvDouParameter(static_cast<ZSenv>(val(env)), val(code), val(value));
}

std::int32_t ZSSETMODELINTPARAMETER(const std::int64_t* model, const std::int32_t* code,
                                    const std::int32_t* value) {
    // Sets the parameter on one model, where ZSSETENVINTPARAMETER addresses the environment. The
    // integer and double versions are separate functions because the library has a separate call
    // for each kind, so the caller must pick the one that matches the code.
    return ZSsetModelIntParameter(handle(model), val(code), val(value));
}

std::int32_t ZSSETMODELDOUPARAMETER(const std::int64_t* model, const std::int32_t* code,
                                    const double* value) {
    return ZSsetModelDouParameter(handle(model), val(code), val(value));
}

std::int32_t ZSSETMODELSTOCINTPARAMETER(const std::int64_t* model, const std::int32_t* code,
                                        const std::int32_t* value) {
    return ZSsetModelStocIntParameter(handle(model), val(code), val(value));
}

std::int32_t ZSSETMODELSTOCDOUPARAMETER(const std::int64_t* model, const std::int32_t* code,
                                        const double* value) {
    return ZSsetModelStocDouParameter(handle(model), val(code), val(value));
}

std::int32_t ZSGETMODELINTPARAMETER(const std::int64_t* model, const std::int32_t* code,
                                    std::int32_t* value) {
    // Reading passes the caller's address straight through, unlike the setters, which read the
    // value first. What happens to *value on an unknown code is therefore up to the library.
    return ZSgetModelIntParameter(handle(model), val(code), value);
}

std::int32_t ZSREADMODELPARAMETER(const std::int64_t* model, const char* file) {
    return ZSreadModelParameter(handle(model), file);
}

std::int32_t ZSWRITEMODELPARAMETER(const std::int64_t* model, const char* file) {
    return ZSwriteModelParameter(handle(model), file);
}

// ---------------------------------------------------------------------------------------
// Loading a model
// ---------------------------------------------------------------------------------------
std::int32_t ZSLOADLPINSTROWWISE(const std::int64_t* model, const std::int32_t* ncons,
                                 const std::int32_t* nobjs, const std::int32_t* nvars,
                                 const char* vartype, const double* lower,
                                 const double* upper) {
    // The two nullptr arguments are inputs that this interface does not offer. This call gives the
    // sizes, types and bounds; rows, objectives and numbers follow through the ZSADDLRW functions,
    // and ZSBUILDLRWMODEL comes after them.
    return ZSloadLPInstRowWise(handle(model), val(ncons), val(nobjs), val(nvars), vartype,
                               nullptr, nullptr, lower, upper);
}

std::int32_t ZSLOADLPINSTROWWISE2(const std::int64_t* model, const std::int32_t* ncons,
                                  const std::int32_t* nobjs, const std::int32_t* nvars,
                                  const std::int64_t* vartype, const std::int64_t* lower,
                                  const std::int64_t* upper) {
    // The same call as ZSLOADLPINSTROWWISE, but vartype, lower and upper are variables that hold
    // the addresses of the arrays. This serves callers whose large arrays lie outside their own
    // storage and are known only by address. Passing an array itself here would take its first 8
    // bytes for an address.
    return ZSloadLPInstRowWise(handle(model), val(ncons), val(nobjs), val(nvars),
                               held<char>(vartype), nullptr, nullptr, held<double>(lower),
                               held<double>(upper));
}

std::int32_t ZSADDLRWCONSTRAINT(const std::int64_t* model, const char* type,
                                const std::int32_t* nwords, const std::int32_t* code,
                                std::int32_t* rowIndex) {
    // type may point into a longer text, as only its first character is used. nwords is the length
    // of code in 32-bit words and is not checked here against the array, so it must match what the
    // caller really supplies.
    return ZSaddLRWconstraint(handle(model), charOf(type), val(nwords), code, rowIndex);
}

std::int32_t ZSADDLRWCONSTRAINT2(const std::int64_t* model, const char* type,
                                 const std::int32_t* nwords, const std::int64_t* code,
                                 std::int32_t* rowIndex) {
    // Takes the instruction list through an address variable, while rowIndex is still an ordinary
    // address. The same split, with the large array held and the small results direct, appears in
    // ZSADDLRWOBJECTIVE2.
    return ZSaddLRWconstraint(handle(model), charOf(type), val(nwords),
                              held<std::int32_t>(code), rowIndex);
}

std::int32_t ZSADDLRWOBJECTIVE(const std::int64_t* model, const std::int32_t* sense,
                               const std::int32_t* nwords, const std::int32_t* code,
                               std::int32_t* rowIndex) {
    return ZSaddLRWobjective(handle(model), val(sense), val(nwords), code, rowIndex);
}

std::int32_t ZSADDLRWOBJECTIVE2(const std::int64_t* model, const std::int32_t* sense,
                                const std::int32_t* nwords, const std::int64_t* code,
                                std::int32_t* rowIndex) {
    return ZSaddLRWobjective(handle(model), val(sense), val(nwords), held<std::int32_t>(code),
                             rowIndex);
}

std::int32_t ZSADDLRWNUMBERS(const std::int64_t* model, const std::int32_t* count,
                             const double* numbers) {
    // The numbers are passed separately from the instruction lists of the rows. count is the
    // number of doubles, not of bytes, and has to fit the array given.
    return ZSaddLRWNumbers(handle(model), val(count), numbers, 0);
}

std::int32_t ZSADDLRWNUMBERS2(const std::int64_t* model, const std::int32_t* count,
                              const std::int64_t* numbers) {
    return ZSaddLRWNumbers(handle(model), val(count), held<double>(numbers), 0);
}

std::int32_t ZSBUILDLRWMODEL(const std::int64_t* model) { return ZSbuildLRWModel(handle(model)); }

std::int32_t ZSLOADNLPCODE(const std::int64_t* model, const std::int32_t* ncons,
                           const std::int32_t* nobjs, const std::int32_t* nvars,
                           const std::int32_t* nnums, const std::int32_t* objsense,
                           const char* contype, const char* vartype, const std::int32_t* code,
                           const std::int32_t* lsize, const std::int32_t* varindexFlag,
                           const std::int32_t* varindex, const double* numval,
                           const std::int32_t* varvalFlag, const double* varval,
                           const std::int32_t* objsbegin, const std::int32_t* objslength,
                           const std::int32_t* conbegin, const std::int32_t* conlength,
                           const double* lower, const double* upper) {
    // varindex and varval count only when their flags are nonzero; otherwise the library receives
    // nullptr and the addresses are never looked at. objsense and the begin and length arrays go
    // through as arrays, while the sizes are read by value. lsize is the length of code.
    return ZSloadNLPCode(handle(model), val(ncons), val(nobjs), val(nvars), val(nnums),
                         objsense, contype, vartype, code, val(lsize),
                         when(varindexFlag, varindex), numval, when(varvalFlag, varval),
                         objsbegin, objslength, conbegin, conlength, lower, upper);
}

std::int32_t ZSLOADNLPCODE2(const std::int64_t* model, const std::int32_t* ncons,
                            const std::int32_t* nobjs, const std::int32_t* nvars,
                            const std::int32_t* nnums, const std::int32_t* objsense,
                            const std::int64_t* contype, const std::int64_t* vartype,
                            const std::int64_t* code, const std::int32_t* lsize,
                            const std::int32_t* varindexFlag, const std::int32_t* varindex,
                            const std::int64_t* numval, const std::int32_t* varvalFlag,
                            const std::int64_t* varval, const std::int32_t* objsbegin,
                            const std::int32_t* objslength, const std::int64_t* conbegin,
                            const std::int64_t* conlength, const std::int64_t* lower,
                            const std::int64_t* upper) {
    // Mixes both forms of array argument: the long arrays come through address variables, whereas
    // objsense, varindex, objsbegin and objslength are addressed directly. varval needs both
    // steps, first held to find the array and then the flag to decide whether it is passed at all.
    return ZSloadNLPCode(handle(model), val(ncons), val(nobjs), val(nvars), val(nnums),
                         objsense, held<char>(contype), held<char>(vartype),
                         held<std::int32_t>(code), val(lsize), when(varindexFlag, varindex),
                         held<double>(numval), when(varvalFlag, held<double>(varval)),
                         objsbegin, objslength, held<std::int32_t>(conbegin),
                         held<std::int32_t>(conlength), held<double>(lower),
                         held<double>(upper));
}

std::int32_t ZSLOADNLPCODE3(const std::int64_t* model, const std::int32_t* ncons,
                            const std::int32_t* nobjs, const std::int32_t* nvars,
                            const std::int32_t* nnums, const std::int32_t* objsense,
                            const std::int64_t* contype, const std::int64_t* vartype,
                            const std::int64_t* code, const std::int32_t* lsize,
                            const std::int32_t* varindexFlag, const std::int32_t* varindex,
                            const std::int64_t* numval, const std::int32_t* varvalFlag,
                            const std::int64_t* varval, const std::int32_t* objsbegin,
                            const std::int32_t* objslength, const std::int64_t* conbegin,
                            const std::int64_t* conlength, const std::int64_t* lower,
                            const std::int64_t* upper) {
    // Takes the same arguments as ZSLOADNLPCODE2, but vartype, code, numval, lower and upper are
    // passed through owned, so the library may write to them or give their memory back. The caller
    // must not count on their contents after the call. contype, varval, conbegin and conlength go
    // in as read-only and stay the caller's.
    return ZSloadNLPCodeReleasing(
        handle(model), val(ncons), val(nobjs), val(nvars), val(nnums), objsense,
        held<char>(contype), owned<char>(vartype), owned<std::int32_t>(code), val(lsize),
        when(varindexFlag, varindex), owned<double>(numval), when(varvalFlag, held<double>(varval)),
        objsbegin, objslength, held<std::int32_t>(conbegin), held<std::int32_t>(conlength),
        owned<double>(lower), owned<double>(upper));
}

std::int32_t ZSLOADNAMEDATA(const std::int64_t* model, const char* title) {
    // The four name loaders share one library call with nine arguments, and each fills a single
    // position: the title is the second, the objective name the third, the row names the seventh
    // and the variable names the eighth. The rest are nullptr, so each kind of name needs a call
    // of its own.
    return ZSloadNameData(handle(model), title, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr);
}

std::int32_t ZSLOADNAMEDATA2(const std::int64_t* model, const char* objName) {
    return ZSloadNameData(handle(model), nullptr, objName, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr);
}

std::int32_t ZSLOADNAMEDATA3(const std::int64_t* model, const char* const* rowNames) {
    // rowNames is an array of pointers to terminated strings, unlike the packed characters and end
    // positions that GETNAMEDATA gives back. A result of that function has to be split up before
    // it can be loaded here.
    return ZSloadNameData(handle(model), nullptr, nullptr, nullptr, nullptr, nullptr, rowNames,
                          nullptr, nullptr);
}

std::int32_t ZSLOADNAMEDATA4(const std::int64_t* model, const char* const* varNames) {
    return ZSloadNameData(handle(model), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          varNames, nullptr);
}

std::int32_t ZSLOADALLDIFFDATA(const std::int64_t* model, const std::int32_t* ngroups,
                               const std::int32_t* size, const std::int32_t* low,
                               const std::int32_t* high, const std::int32_t* start,
                               const std::int32_t* cols) {
    return ZSloadAllDiffData(handle(model), val(ngroups), size, low, high, start, cols);
}

std::int32_t ZSLOADSETSDATA(const std::int64_t* model, const std::int32_t* nsets,
                            const char* types, const std::int32_t* cards,
                            const std::int32_t* begins, const std::int32_t* members) {
    const std::int32_t n = val(nsets);
    // With no sets, or without the arrays that the conversion reads, the arguments are passed on
    // as they came, so the library gives its own verdict and the loop below never touches a null
    // array.
    if (n <= 0 || types == nullptr || begins == nullptr)
        return ZSloadSETSData(handle(model), n, types, cards, begins, nullptr, members, nullptr);
    return guarded(ZS_ERR_NO_MEMORY, [&]() -> std::int32_t {
        // The converted types go into a copy, because the caller's array is const and keeps its
        // engine codes. If the work arrays cannot be allocated, ZS_ERR_NO_MEMORY is returned and
        // the library is not called.
        std::vector<char> libTypes = sized<char>(n);
        std::vector<std::int32_t> counts = sized<std::int32_t>(n);
        for (std::int32_t k = 0; k < n; ++k) {
            const auto u = static_cast<std::size_t>(k);
            libTypes[u] = librarySetType(types[k]);
            // The library is also given a length per set, which is the distance between
            // neighbouring starts. begins must therefore have nsets + 1 elements, the last being
            // the total: starts 0, 3, 5 describe two sets with 3 and 2 members.
            counts[u] = begins[k + 1] - begins[k];
        }
        return ZSloadSETSData(handle(model), n, libTypes.data(), cards, begins, counts.data(),
                              members, nullptr);
    });
}

std::int32_t ZSLOADSEMICONTDATA(const std::int64_t* model, const std::int32_t* count,
                                const std::int32_t* indexes, const double* lower,
                                const double* upper) {
    return ZSloadSemiContData(handle(model), val(count), indexes, lower, upper);
}

std::int32_t ZSLOADVARSTARTPOINT(const std::int64_t* model, const double* values) {
    return ZSloadVarStartPoint(handle(model), values);
}

std::int32_t ZSLOADVARSTARTPOINTPARTIAL(const std::int64_t* model, const std::int32_t* count,
                                        const std::int32_t* indexes, const double* values) {
    // count governs both arrays: indexes[k] names the variable that values[k] belongs to. The
    // version without Partial takes no count, so its array has to cover all variables of the
    // model.
    return ZSloadVarStartPointPartial(handle(model), val(count), indexes, values);
}

std::int32_t ZSLOADMIPVARSTARTPOINT(const std::int64_t* model, const double* values) {
    return ZSloadMIPVarStartPoint(handle(model), values);
}

std::int32_t ZSLOADMIPVARSTARTPOINTPARTIAL(const std::int64_t* model,
                                           const std::int32_t* count,
                                           const std::int32_t* indexes, const double* values) {
    return ZSloadMIPVarStartPointPartial(handle(model), val(count), indexes, values);
}

std::int32_t ZSLOADPRIMALSTARTPOINT(const std::int64_t* model, const std::int32_t* count,
                                    const std::int32_t* indexes, const double* values) {
    return ZSloadPrimalStartPoint(handle(model), val(count), indexes, values);
}

std::int32_t ZSLOADVARPRIORITIES(const std::int64_t* model, const std::int32_t* priorities) {
    return ZSloadVarPriorities(handle(model), priorities);
}

std::int32_t ZSLOADBLOCKSTRUCTURE(const std::int64_t* model, const std::int32_t* nblock,
                                  const std::int32_t* rowBlocks, const std::int32_t* colBlocks,
                                  const std::int32_t* type) {
    // A first element of -1 means that the caller has no such array, since a by-address caller
    // cannot always pass null. That array becomes nullptr; -1 in a later position has no special
    // meaning here and is passed on.
    auto given = [](const std::int32_t* a) { return a != nullptr && a[0] != -1 ? a : nullptr; };
    return ZSloadBlockStructure(handle(model), val(nblock), given(rowBlocks), given(colBlocks),
                                val(type));
}

std::int32_t ZSMODIFYUPPERBOUNDS(const std::int64_t* model, const std::int32_t* index,
                                 const double* value) {
    // The fixed count of 1 lets the addresses of two single variables serve as arrays of length
    // one. A caller who wants to change several bounds makes one call for each.
    return ZSmodifyUpperBounds(handle(model), 1, index, value);
}

std::int32_t ZSSETCONSTRAINTPROPERTY(const std::int64_t* model, const std::int32_t* row,
                                     const std::int32_t* property) {
    return ZSsetConstraintProperty(handle(model), val(row), val(property));
}

// ---------------------------------------------------------------------------------------
// Solving
// ---------------------------------------------------------------------------------------
std::int32_t ZSOPTIMIZE(const std::int64_t* model, const std::int32_t* method,
                        std::int32_t* status) {
    // Flushing comes before the library call, as in the other solve functions here and in the two
    // conflict searches further down, because text still in a buffer is lost if the process dies.
    // The result code says whether the call worked; how the solve ended comes back separately in
    // status.
    flushOutput();
    return ZSoptimize(handle(model), val(method), status);
}

std::int32_t ZSOPTIMIZEQP(const std::int64_t* model, std::int32_t* status) {
    flushOutput();
    return ZSoptimizeQP(handle(model), status);
}

std::int32_t ZSSOLVEMIP(const std::int64_t* model, std::int32_t* status) {
    flushOutput();
    return ZSsolveMIP(handle(model), status);
}

std::int32_t ZSSOLVEGOP(const std::int64_t* model, std::int32_t* status) {
    flushOutput();
    return ZSsolveGOP(handle(model), status);
}

std::int32_t ZSGETNEXTBESTMIPSOL(const std::int64_t* model, std::int32_t* status) {
    // Also runs the solver, to look for a further solution, and so flushes like a first solve. It
    // continues from the state of the model, so it belongs after a ZSSOLVEMIP on the same model.
    flushOutput();
    return ZSgetNextBestMIPSol(handle(model), status);
}

// ---------------------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------------------
std::int32_t ZSSETCALLBACK(const std::int64_t* model, ZsProgressCallback func, void* userData) {
    // The progress callback is registered per model, and ZSSETMIPCALLBACK and ZSSETGOPCALLBACK do
    // the same for their own kinds of solve. The userData address is given back to the callback,
    // so it must stay valid while a solve may run.
    return ZSsetCallback(handle(model), func, userData);
}

std::int32_t ZSSETMIPCALLBACK(const std::int64_t* model, ZsProgressCallback func,
                              void* userData) {
    return ZSsetMIPCallback(handle(model), func, userData);
}

std::int32_t ZSSETGOPCALLBACK(const std::int64_t* model, ZsProgressCallback func,
                              void* userData) {
    return ZSsetGOPCallback(handle(model), func, userData);
}

std::int32_t ZSSETUSERCALC(const std::int64_t* model, KSMTYPE* state) {
    // Pairs the engine state with USERCALCCB, which casts the pointer back to KSMTYPE. That is why
    // this takes a KSMTYPE and not a void pointer. The state must live as long as the model may
    // evaluate the function.
    return ZSsetUsercalc(handle(model), USERCALCCB, state);
}

std::int32_t ZSGETCALLBACKINFO(const std::int64_t* model, const std::int32_t* location,
                               const std::int32_t* item, double* result) {
    // Each callback query exists in two forms: this one returns a double and the one ending in 2
    // an integer, whichever kind the item has. readDouble supplies an 8-byte local for the library
    // to write to and converts afterwards, so the two forms accept the same items.
    return readDouble(val(item), result, [&](void* out) {
        return ZSgetCallbackInfo(handle(model), val(location), val(item), out);
    });
}

std::int32_t ZSGETCALLBACKINFO2(const std::int64_t* model, const std::int32_t* location,
                                const std::int32_t* item, std::int32_t* result) {
    // Asking this form for a double item such as ZS_DINFO_CB_TIME works but drops the fraction, so
    // 0.9 seconds are reported as 0. Use the double form where the fraction matters.
    return readInt(val(item), result, [&](void* out) {
        return ZSgetCallbackInfo(handle(model), val(location), val(item), out);
    });
}

std::int32_t ZSGETQUICKBACKINFO(const std::int64_t* model, const std::int32_t* location,
                                const std::int32_t* item, double* result) {
    return readDouble(val(item), result, [&](void* out) {
        return ZSgetQuickbackInfo(handle(model), val(location), val(item), out);
    });
}

std::int32_t ZSGETQUICKBACKINFO2(const std::int64_t* model, const std::int32_t* location,
                                 const std::int32_t* item, std::int32_t* result) {
    return readInt(val(item), result, [&](void* out) {
        return ZSgetQuickbackInfo(handle(model), val(location), val(item), out);
    });
}

std::int32_t ZSGETMIPCALLBACKINFO(const std::int64_t* model, const std::int32_t* location,
                                  const std::int32_t* item, double* result) {
    return readDouble(val(item), result, [&](void* out) {
        return ZSgetMIPCallbackInfo(handle(model), val(location), val(item), out);
    });
}

std::int32_t ZSGETMIPCALLBACKINFO2(const std::int64_t* model, const std::int32_t* location,
                                   const std::int32_t* item, std::int32_t* result) {
    return readInt(val(item), result, [&](void* out) {
        return ZSgetMIPCallbackInfo(handle(model), val(location), val(item), out);
    });
}

std::int32_t ZSGETCALLBACKSOLUTION(const std::int64_t* model, double* primal) {
    return ZSgetCallbackSolution(handle(model), primal);
}

// ---------------------------------------------------------------------------------------
// Solution and information
// ---------------------------------------------------------------------------------------
std::int32_t ZSGETINFO(const std::int64_t* model, const std::int32_t* item,
                       std::int32_t* result) {
    // The item code is read twice, once to choose how the answer is interpreted and once for the
    // query itself. Both readings must see the same number, so the caller's variable must not be
    // the one that receives the result.
    return readInt(val(item), result,
                   [&](void* out) { return ZSgetInfo(handle(model), val(item), out); });
}

std::int32_t ZSGETINFOD(const std::int64_t* model, const std::int32_t* item, double* result) {
    return readDouble(val(item), result,
                      [&](void* out) { return ZSgetInfo(handle(model), val(item), out); });
}

std::int32_t ZSGETPRIMALSOLUTION(const std::int64_t* model, double* primal) {
    return ZSgetPrimalSolution(handle(model), primal);
}

std::int32_t ZSGETDUALSOLUTION(const std::int64_t* model, double* dual) {
    return ZSgetDualSolution(handle(model), dual);
}

std::int32_t ZSGETSLACKS(const std::int64_t* model, double* slacks) {
    return ZSgetSlacks(handle(model), slacks);
}

std::int32_t ZSGETREDUCEDCOSTS(const std::int64_t* model, double* redcosts) {
    return ZSgetReducedCosts(handle(model), redcosts);
}

std::int32_t ZSGETMIPSOLUTION(const std::int64_t* model, double* primal) {
    return ZSgetMIPSolution(handle(model), primal);
}

std::int32_t ZSGETMIPSLACKS(const std::int64_t* model, double* slacks) {
    return ZSgetMIPSlacks(handle(model), slacks);
}

std::int32_t ZSGETDUALMIPSOLUTION(const std::int64_t* model, double* dual) {
    // The library fills several arrays in one call; this function asks only for the third
    // argument, the dual values, and ZSGETDUALMIPSOLUTION2 only for the fourth, the reduced costs.
    // A caller who wants both makes two calls.
    return ZSgetDualMIPsolution(handle(model), nullptr, dual, nullptr, nullptr, nullptr);
}

std::int32_t ZSGETDUALMIPSOLUTION2(const std::int64_t* model, double* redcosts) {
    return ZSgetDualMIPsolution(handle(model), nullptr, nullptr, redcosts, nullptr, nullptr);
}

std::int32_t ZSGETSOLUTIONSTATUS(const std::int64_t* model, std::int32_t* status) {
    return ZSgetSolutionStatus(handle(model), status);
}

std::int32_t ZSGETMIPSOLUTIONSTATUS(const std::int64_t* model, std::int32_t* status) {
    return ZSgetMIPSolutionStatus(handle(model), status);
}

std::int32_t ZSGETOBJECTIVE(const std::int64_t* model, double* objective) {
    return ZSgetObjective(handle(model), objective);
}

std::int32_t ZSGETCURRENTMIPSOLUTIONINFO(const std::int64_t* model, double* objective,
                                         double* bound, double* bestObjective) {
    return ZSgetCurrentMIPSolutionInfo(handle(model), objective, bound, bestObjective);
}

std::int32_t ZSGETOBJECTIVERANGES(const std::int64_t* model, double* decrease,
                                  double* increase) {
    return ZSgetObjectiveRanges(handle(model), decrease, increase);
}

std::int32_t ZSGETCONSTRAINTRANGES(const std::int64_t* model, double* decrease,
                                   double* increase) {
    return ZSgetConstraintRanges(handle(model), decrease, increase);
}

std::int32_t ZSGETNLPRANGES(const std::int64_t* model, const std::int32_t* rowFlag,
                            double* rowDecrease, double* rowIncrease,
                            const std::int32_t* colFlag, double* colDecrease,
                            double* colIncrease, const std::int32_t* boundFlag,
                            double* boundDecrease, double* boundIncrease) {
    // Each flag controls a pair of arrays, so a decrease is never requested without its increase.
    // With rowFlag 1 and the other two 0 the library receives the two row arrays and four null
    // pointers, and the remaining arrays need not have any size.
    return ZSgetNLPRanges(handle(model), when(rowFlag, rowDecrease), when(rowFlag, rowIncrease),
                          when(colFlag, colDecrease), when(colFlag, colIncrease),
                          when(boundFlag, boundDecrease), when(boundFlag, boundIncrease));
}

// ---------------------------------------------------------------------------------------
// Reading the model back
// ---------------------------------------------------------------------------------------
std::int32_t ZSGETDIMENSIONS(const std::int64_t* model, std::int32_t* nvars,
                             std::int32_t* ncons, std::int32_t* nonzeros,
                             std::int32_t* coneNonzeros, std::int32_t* nlpConsNonzeros,
                             std::int32_t* nlpObjNonzeros, std::int32_t* quadraticTerms,
                             std::int32_t* codeWords, std::int32_t* constants,
                             std::int32_t* objNonzeros) {
    // Passes every count the caller may want, leaving out just the one after ncons. The caller's
    // pointers go straight to the library, so unlike readDimensions there are no defaults behind
    // them.
    return ZSgetDimensions(handle(model), nvars, ncons, nullptr, nonzeros, coneNonzeros,
                           nlpConsNonzeros, nlpObjNonzeros, quadraticTerms, codeWords, constants,
                           objNonzeros);
}

std::int32_t ZSGETLPDATA(const std::int64_t* model, char* contype) {
    // The numbered variants up to ZSGETLPDATA8, apart from ZSGETLPDATARANGE, all rest on the same
    // query and differ only in which outputs are not nullptr. Each array given must be large
    // enough for the whole model: one element per row here, one per column for costs and bounds.
    return ZSgetLPData(handle(model), nullptr, nullptr, nullptr, nullptr, contype, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::int32_t ZSGETLPDATA2(const std::int64_t* model, std::int32_t* objsense, double* objconst,
                          double* cost) {
    return ZSgetLPData(handle(model), objsense, objconst, cost, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::int32_t ZSGETLPDATA3(const std::int64_t* model, double* lower, double* upper) {
    return ZSgetLPData(handle(model), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, lower, upper);
}

std::int32_t ZSGETLPDATA4(const std::int64_t* model, double* rhs) {
    return ZSgetLPData(handle(model), nullptr, nullptr, nullptr, rhs, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr);
}

std::int32_t ZSGETLPDATA5(const std::int64_t* model, double* lower, double* upper) {
    // Gives the same bounds as ZSGETLPDATA3 by calling it, so a change made there holds for both
    // names.
    return ZSGETLPDATA3(model, lower, upper);
}

std::int32_t ZSGETLPDATA6(const std::int64_t* model, std::int32_t* colStart, double* values,
                          std::int32_t* rowIndex) {
    // Returns the matrix by columns without the lengths. The caller sizes values and rowIndex from
    // the nonzero count of ZSGETDIMENSIONS before calling; ZSGETLPDATA8 fetches the lengths on
    // their own.
    return ZSgetLPData(handle(model), nullptr, nullptr, nullptr, nullptr, nullptr, colStart,
                       nullptr, values, rowIndex, nullptr, nullptr);
}

std::int32_t ZSGETLPDATA7(const std::int64_t* model, std::int32_t* objsense, double* objconst,
                          double* cost, double* rhs, char* contype, std::int32_t* colStart,
                          std::int32_t* colLength, double* values, std::int32_t* rowIndex,
                          double* lower, double* upper) {
    return ZSgetLPData(handle(model), objsense, objconst, cost, rhs, contype, colStart,
                       colLength, values, rowIndex, lower, upper);
}

std::int32_t ZSGETLPDATARANGE(const std::int64_t* model, const std::int32_t* first,
                              const std::int32_t* count, double* rhs, char* contype) {
    // Reads only a stretch of rows, so rhs and contype need room for count elements and not for
    // all rows. Element 0 of each belongs to row first.
    return ZSgetLPDataRange(handle(model), val(first), val(count), rhs, contype);
}

std::int32_t ZSGETLPDATA8(const std::int64_t* model, std::int32_t* colLength) {
    return ZSgetLPData(handle(model), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       colLength, nullptr, nullptr, nullptr, nullptr);
}

std::int32_t ZSGETLPCONSTRAINTDATAI(const std::int64_t* model, const std::int32_t* row,
                                    char* type, double* rhs, std::int32_t* nnz,
                                    std::int32_t* cols, double* values) {
    return ZSgetLPConstraintDatai(handle(model), val(row), type, rhs, nnz, cols, values);
}

std::int32_t ZSGETLPCONSTRAINTDATAI2(const std::int64_t* model, const std::int32_t* row,
                                     std::int32_t* nnz) {
    // Asks only for the number of entries in the row. A caller uses it to size cols and values,
    // and then fetches them with ZSGETLPCONSTRAINTDATAI.
    return ZSgetLPConstraintDatai(handle(model), val(row), nullptr, nullptr, nnz, nullptr,
                                  nullptr);
}

std::int32_t ZSGETLPCONSTRAINTDATARANGE(const std::int64_t* model, const std::int32_t* first,
                                        const std::int32_t* count, std::int32_t* nnz,
                                        std::int32_t* cols, double* values) {
    return ZSgetLPConstraintDataRange(handle(model), val(first), val(count), nnz, cols, values);
}

std::int32_t ZSGETCONSTRAINTDATAI(const std::int64_t* model, const std::int32_t* row,
                                  char* type, char* isNonlinear, double* rhs) {
    return ZSgetConstraintDatai(handle(model), val(row), type, isNonlinear, rhs);
}

std::int32_t ZSGETQCDATA(const std::int64_t* model, std::int32_t* rows, std::int32_t* var1,
                         std::int32_t* var2, double* coef) {
    return ZSgetQCData(handle(model), rows, var1, var2, coef);
}

std::int32_t ZSGETQCDATAI(const std::int64_t* model, const std::int32_t* row,
                          std::int32_t* nterms, std::int32_t* var1, std::int32_t* var2,
                          double* coef) {
    return ZSgetQCDatai(handle(model), val(row), nterms, var1, var2, coef);
}

std::int32_t ZSGETNLPDATA(const std::int64_t* model, std::int32_t* colStart,
                          std::int32_t* colLength, std::int32_t* rowIndex,
                          std::int32_t* nobjCols, std::int32_t* objCols, char* rowFlags,
                          char* colFlags) {
    return ZSgetNLPData(handle(model), colStart, colLength, rowIndex, nobjCols, objCols,
                        rowFlags, colFlags);
}

std::int32_t ZSGETNLPOBJECTIVEDATA(const std::int64_t* model, std::int32_t* nobjCols) {
    // Returns just the number of columns in the objective's nonlinear part, from which the arrays
    // for ZSGETNLPOBJECTIVEDATA2 can be sized.
    return ZSgetNLPObjectiveData(handle(model), nobjCols, nullptr, nullptr);
}

std::int32_t ZSGETNLPOBJECTIVEDATA2(const std::int64_t* model, std::int32_t* nobjCols,
                                    std::int32_t* objCols, double* linearCoef) {
    return ZSgetNLPObjectiveData(handle(model), nobjCols, objCols, linearCoef);
}

std::int32_t ZSGETINSTRUCT(const std::int64_t* model, std::int32_t* code, std::int32_t* lsize,
                           double* numval, double* varval, std::int32_t* objsbegin,
                           std::int32_t* objslength, std::int32_t* conbegin,
                           std::int32_t* conlength) {
    // The skipped positions before code and at the end are sizes, types and bounds that other
    // functions here return. numval and varval follow lsize in the order in which the loaders take
    // them.
    return ZSgetInstruct(handle(model), nullptr, nullptr, nullptr, code, lsize, numval, varval,
                         objsbegin, objslength, conbegin, conlength, nullptr, nullptr);
}

std::int32_t ZSGETVARTYPE(const std::int64_t* model, char* vartype) {
    return ZSgetVarType(handle(model), vartype);
}

std::int32_t ZSGETVARTYPE2(const std::int64_t* model, char* vartype) {
    return ZSgetVarType(handle(model), vartype);
}

std::int32_t ZSGETVARIABLENAMEJ(const std::int64_t* model, const std::int32_t* column,
                                char* name) {
    // The capacity is ZSNAMECAP, smaller buffers being the caller's risk to avoid, and 0 when no
    // buffer is given. ZSGETCONSTRAINTNAMEI follows the same rule for rows.
    return ZSgetVariableNameJ(handle(model), val(column), name, name != nullptr ? ZSNAMECAP : 0);
}

std::int32_t ZSGETCONSTRAINTNAMEI(const std::int64_t* model, const std::int32_t* row,
                                  char* name) {
    return ZSgetConstraintNameI(handle(model), val(row), name, name != nullptr ? ZSNAMECAP : 0);
}

std::int32_t GETNAMEDATA(const std::int64_t* model, char* title, char* objName,
                         char* rowNames, const std::int32_t* rowCapacity,
                         std::int32_t* rowEnds, char* varNames,
                         const std::int32_t* varCapacity, std::int32_t* varEnds) {
    std::int32_t nvars = 0;
    std::int32_t ncons = 0;
    // The row and column counts size the pointer arrays, so nothing can go on without them. The
    // library's own code is replaced by 9001 here, and a failed allocation gives 9002, while a
    // failure of the name query itself is returned with the library's code.
    if (ZSgetDimensions(handle(model), &nvars, &ncons, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr) != ZS_OK)
        return 9001;
    std::vector<const char*> rowPtrs;
    std::vector<const char*> varPtrs;
    try {
        // The allocation is the one step here that is expected to throw, and it has its own
        // handler because its code, 9002, differs from the one the counting functions use.
        rowPtrs.resize(static_cast<std::size_t>(std::max(ncons, 0)));
        varPtrs.resize(static_cast<std::size_t>(std::max(nvars, 0)));
    } catch (const std::bad_alloc&) {
        return 9002;
    }
    // The names arrive as pointers to strings, not as copies, so they are packed into the caller's
    // buffers straight away, before any other library call. title and objName are filled directly
    // and need room for ZSTEXTCAP characters when given. Empty pointer arrays are passed as
    // nullptr.
    const std::int32_t rc = ZSgetNameData(
        handle(model), title, title != nullptr ? ZSTEXTCAP : 0, objName,
        objName != nullptr ? ZSTEXTCAP : 0, rowPtrs.empty() ? nullptr : rowPtrs.data(),
        varPtrs.empty() ? nullptr : varPtrs.data());
    if (rc != ZS_OK) return rc;

    bool overflow = false;
    const auto pack = [&](const std::vector<const char*>& names, char* chars,
                          const std::int32_t* capacity, std::int32_t* ends) {
        // Without an array for the ends the packed characters could not be told apart, so that
        // kind of name is skipped altogether. The ends array must hold one element per row or
        // column.
        if (ends == nullptr) return;
        // A negative or absent capacity counts as 0, so in a buffer given without a size only
        // empty names fit. A null chars array turns the call into a measuring pass: the ends are
        // filled and the last one is the size to allocate.
        Packer packer{chars, std::max(val(capacity), 0)};
        for (std::size_t i = 0; i < names.size(); ++i) packer.add(names[i], &ends[i]);
        overflow = overflow || packer.overflow;
    };
    pack(rowPtrs, rowNames, rowCapacity, rowEnds);
    pack(varPtrs, varNames, varCapacity, varEnds);
    // Both lists are processed before the verdict, so even when this returns
    // ZS_ERR_INVALID_ARGUMENT the ends normally show the size that each buffer needs. A caller can
    // enlarge the buffers and call again.
    return overflow ? ZS_ERR_INVALID_ARGUMENT : ZS_OK;
}

std::int32_t ZSGETSETSDATA(const std::int64_t* model, std::int32_t* nsets,
                           std::int32_t* nmembers, char* types, std::int32_t* cards,
                           std::int32_t* counts, std::int32_t* begins,
                           std::int32_t* members) {
    // The number of sets goes through a local because the loop below needs it even when the caller
    // passed no nsets. It is copied out whatever the result code is, and is 0 if the library wrote
    // nothing.
    std::int32_t n = 0;
    const std::int32_t rc = ZSgetSETSData(handle(model), &n, nmembers, types, cards, counts,
                                          begins, members, nullptr);
    if (nsets != nullptr) *nsets = n;
    // The types are converted in place, so the caller sees the engine codes 1 to 4 that
    // ZSLOADSETSDATA accepts. The conversion is skipped after a failure, when the array may not
    // have been filled.
    if (rc == ZS_OK && types != nullptr)
        for (std::int32_t k = 0; k < n; ++k) types[k] = engineSetType(types[k]);
    return rc;
}

std::int32_t ZSGETSETSDATA2(const std::int64_t* model, std::int32_t* nsets,
                            std::int32_t* nmembers) {
    // Returns only the two counts, with no arrays and no type conversion, so that a caller can
    // size the arrays for ZSGETSETSDATA.
    return ZSgetSETSData(handle(model), nsets, nmembers, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
}

std::int32_t ZSGETSEMICONTDATA(const std::int64_t* model, std::int32_t* count) {
    return ZSgetSemiContData(handle(model), count, nullptr, nullptr, nullptr);
}

std::int32_t ZSGETSEMICONTDATA2(const std::int64_t* model, std::int32_t* count,
                                std::int32_t* indexes, double* lower, double* upper) {
    return ZSgetSemiContData(handle(model), count, indexes, lower, upper);
}

std::int32_t ZSGETCONSTRAINTPROPERTY(const std::int64_t* model, const std::int32_t* row,
                                     std::int32_t* property) {
    return ZSgetConstraintProperty(handle(model), val(row), property);
}

std::int32_t ZSGETBLOCKSTRUCTURE(const std::int64_t* model, std::int32_t* nblock) {
    return ZSgetBlockStructure(handle(model), nblock, nullptr, nullptr, nullptr);
}

std::int32_t ZSGETBLOCKSTRUCTURE2(const std::int64_t* model, std::int32_t* nblock,
                                  std::int32_t* rowBlocks, std::int32_t* colBlocks,
                                  std::int32_t* type) {
    return ZSgetBlockStructure(handle(model), nblock, rowBlocks,
                               colBlocks != nullptr && colBlocks[0] == -1 ? nullptr : colBlocks,
                               type);
}

std::int32_t ZSgetNLPConstraintCount(const std::int64_t* model, std::int32_t* count) {
    return countOnModel(model, count, [](ZSmodel m, const Dimensions& d, std::int32_t& n) {
        // A model with no nonlinear entries in rows or objective has the answer 0 already, so the
        // arrays are not allocated and the query is not made.
        if (d.nlpCons + d.nlpObj <= 0) return ZS_OK;
        NonlinearData nl;
        if (const std::int32_t rc = readNonlinear(m, d, nl)) return rc;
        // Counts the rows that the library itself flags as nonlinear. The objective is not a row
        // in this array, so a model that is nonlinear only in its objective gives 0.
        n = countMarks(nl.rowFlags);
        return ZS_OK;
    });
}

std::int32_t ZSgetNLPVarCount(const std::int64_t* model, std::int32_t* count) {
    return countOnModel(model, count, [](ZSmodel m, const Dimensions& d, std::int32_t& n) {
        if (d.nlpCons + d.nlpObj <= 0) return ZS_OK;
        NonlinearData nl;
        if (const std::int32_t rc = readNonlinear(m, d, nl)) return rc;
        // Uses the marks built by readNonlinear, which join the rows' and the objective's columns.
        // A column that is nonlinear in five rows and in the objective counts as one variable.
        n = countMarks(nl.colMarks);
        return ZS_OK;
    });
}

std::int32_t ZSgetQCVarCount(const std::int64_t* model, std::int32_t* count) {
    return countOnModel(model, count, [](ZSmodel m, const Dimensions& d, std::int32_t& n) {
        QuadraticData q;
        if (const std::int32_t rc = readQuadratic(m, d, q)) return rc;
        std::vector<char> marks = sized<char>(d.nvars);
        // Both sides of each term go into one mark array. The terms (0,0) and (0,2) mark columns 0
        // and 2 and give 2, although column 0 occurs three times. A model without quadratic terms
        // has empty lists and gives 0.
        for (const auto* list : {&q.var1, &q.var2})
            for (std::int32_t j : *list)
                if (j >= 0 && j < d.nvars) marks[static_cast<std::size_t>(j)] = 1;
        n = countMarks(marks);
        return ZS_OK;
    });
}

std::int32_t ZSgetQCExpressionCount(const std::int64_t* model, std::int32_t* count) {
    return countOnModel(model, count, [](ZSmodel m, const Dimensions& d, std::int32_t& n) {
        QuadraticData q;
        if (const std::int32_t rc = readQuadratic(m, d, q)) return rc;
        // Position 0 stands for the objective (row -1).
        std::vector<char> marks = sized<char>(d.ncons + 1);
        // Shifting by one makes room for the objective, so row r lands in position r + 1. Terms in
        // rows -1, -1 and 4 mark positions 0 and 5 and give 2 expressions, the objective being one
        // of them.
        for (std::int32_t r : q.rows)
            if (r >= -1 && r < d.ncons) marks[static_cast<std::size_t>(r + 1)] = 1;
        n = countMarks(marks);
        return ZS_OK;
    });
}

std::int32_t ZSgetObjectiveNZCount(const std::int64_t* model, std::int32_t* count) {
    return countOnModel(model, count, [](ZSmodel m, const Dimensions& d, std::int32_t& n) {
        Costs cost;
        if (const std::int32_t rc = readCosts(m, d, cost)) return rc;
        // A linear objective's entries are its coefficients.
        if (d.nlpObj <= 0 && d.quadratic <= 0) {
            // Without nonlinear or quadratic parts no column can be named twice, so the
            // coefficients are counted directly and the mark array is not needed. The condition
            // looks at the whole model's quadratic terms: a term in a constraint alone already
            // leads to the longer way below, which gives the same count.
            n = countCosts(cost.view());
            return ZS_OK;
        }
        // From here the result is the union of three sources: linear coefficients, the nonlinear
        // list and the quadratic terms. With costs 3, 0, 0, column 1 in the nonlinear list and an
        // objective term on columns 0 and 2, all three columns are marked and the count is 3;
        // column 0 appears twice but adds 1.
        std::vector<char> marks = sized<char>(d.nvars);
        for (std::size_t j = 0; j < cost.size; ++j)
            if (cost.values[j] != 0.0) marks[j] = 1;
        if (d.nlpObj > 0) {
            std::vector<std::int32_t> objCols = sized<std::int32_t>(d.nvars);
            std::int32_t nobj = 0;
            if (const std::int32_t rc =
                    ZSgetNLPObjectiveData(m, &nobj, objCols.data(), nullptr))
                return rc;
            // The count is limited to the room in objCols and every index is checked, as in
            // readNonlinear, before it is used as a position in marks.
            for (std::int32_t k = 0; k < std::min(nobj, d.nvars); ++k) {
                const std::int32_t j = objCols[static_cast<std::size_t>(k)];
                if (j >= 0 && j < d.nvars) marks[static_cast<std::size_t>(j)] = 1;
            }
        }
        // A column of the objective's quadratic part is one of its entries too.
        QuadraticData q;
        if (const std::int32_t rc = readQuadratic(m, d, q)) return rc;
        for (std::size_t k = 0; k < q.rows.size(); ++k) {
            // Terms of the constraints carry a row number from 0 upward and say nothing about the
            // objective, so only those with row -1 go on to the marks.
            if (q.rows[k] != -1) continue;
            for (std::int32_t j : {q.var1[k], q.var2[k]})
                if (j >= 0 && j < d.nvars) marks[static_cast<std::size_t>(j)] = 1;
        }
        n = countMarks(marks);
        return ZS_OK;
    });
}

std::int32_t ZSgetNonlinearNZCount(const std::int64_t* model, std::int32_t* count) {
    return countOnModel(model, count, [](ZSmodel m, const Dimensions& d, std::int32_t& n) {
        // Entries of the general nonlinear rows and objective, each (row, column) once...
        std::int64_t total = std::int64_t{std::max(d.nlpCons, 0)} + std::max(d.nlpObj, 0);
        // ...and the distinct (row, column) pairs of the quadratic terms.
        QuadraticData q;
        if (const std::int32_t rc = readQuadratic(m, d, q)) return rc;
        std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
        // Each term adds at most two pairs, one for each of its columns, so the space is taken
        // once and the vector does not grow during the loop.
        pairs.reserve(2 * q.rows.size());
        for (std::size_t k = 0; k < q.rows.size(); ++k)
            for (std::int32_t j : {q.var1[k], q.var2[k]})
                if (j >= 0 && j < d.nvars) pairs.emplace_back(q.rows[k], j);
        // unique removes only equal neighbours, so the pairs must be sorted first. In row 2 the
        // terms on columns (0,0) and (0,1) give the pairs (2,0), (2,0), (2,0), (2,1), of which two
        // remain. The objective takes part as row -1 and is counted like any other row.
        std::sort(pairs.begin(), pairs.end());
        total += std::unique(pairs.begin(), pairs.end()) - pairs.begin();
        // The sum is kept in 64 bits and limited at the end, so a very large model reports
        // INT32_MAX and not a negative number.
        n = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
        return ZS_OK;
    });
}

std::int32_t COUNTOBJNZ(const std::int64_t* model, std::int32_t* count) {
    return countOnModel(model, count, [](ZSmodel m, const Dimensions& d, std::int32_t& n) {
        Costs cost;
        if (const std::int32_t rc = readCosts(m, d, cost)) return rc;
        // Looks at the linear coefficients alone. A column that occurs in the objective only
        // through a nonlinear or quadratic term may have the coefficient 0 and is then not
        // counted, whereas ZSgetObjectiveNZCount includes it.
        n = countCosts(cost.view());
        return ZS_OK;
    });
}

std::int32_t COUNTCHANCEROWS(const std::int64_t* model, std::int32_t* total) {
    // Set once here and not changed later, so success always comes with a total of 0, and a caller
    // that ignores the code also finds 0.
    if (total != nullptr) *total = 0;
    ItemValue sets{};
    std::int32_t rc = ZSgetInfo(handle(model), kChanceSetsItem, &sets);
    if (rc == ZS_ERR_INVALID_INFO_ITEM) {
        // A library without chance constraints: the model must still be one it knows.
        std::int32_t nvars = 0;
        // The size query is made only for its result code, which shows whether the handle is
        // valid; the number of variables is not used. Without it a bad handle would pass for a
        // model with no chance constraints. The code from this query replaces the one for the
        // unknown item.
        rc = ZSgetDimensions(handle(model), &nvars, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr);
        sets.i = 0;
    }
    if (rc != ZS_OK) return rc;
    // Row counts per set need the library's chance-constraint query, which it lacks.
    return sets.i > 0 ? ZS_ERR_NOT_AVAILABLE : ZS_OK;
}

// ---------------------------------------------------------------------------------------
// Model files
// ---------------------------------------------------------------------------------------
std::int32_t ZSREADMPSFILE(const std::int64_t* model, const char* file,
                           const std::int32_t* format) {
    return ZSreadMPSFile(handle(model), file, val(format));
}

std::int32_t ZSREADMPIFILE(const std::int64_t* model, const char* file) {
    return ZSreadMPIFile(handle(model), file);
}

std::int32_t ZSREADLPFILE(const std::int64_t* model, const char* file) {
    return ZSreadLPFile(handle(model), file);
}

std::int32_t ZSWRITEMPSFILE(const std::int64_t* model, const char* file,
                            const std::int32_t* format) {
    return ZSwriteMPSFile(handle(model), file, val(format));
}

std::int32_t ZSWRITEMPIFILE(const std::int64_t* model, const char* file) {
    return ZSwriteMPIFile(handle(model), file);
}

std::int32_t ZSWRITEZUMRAFILE(const std::int64_t* model, const char* file) {
    return ZSwriteZUMRAFile(handle(model), file);
}

// Has the same parameters as the functions that read or write a file by name, such as
// ZSWRITEMPIFILE, and so can be used in their place for a format that cannot be handled. Both
// arguments are ignored and no file is touched.
std::int32_t NOMODELFILE(const std::int64_t*, const char*) { return ZS_ERR_FORMAT_NOT_AVAILABLE; }

std::int32_t ZSWRITESMPSFILE(const std::int64_t* model, const char* core, const char* time,
                             const char* stoch, const std::int32_t* format) {
    // Takes three file names, for the core, time and stochastic parts, where the other writers
    // take one. format applies to the whole set.
    return ZSwriteSMPSFile(handle(model), core, time, stoch, val(format));
}

std::int32_t ZSWRITESMPIFILE(const std::int64_t* model, const char* core, const char* time,
                             const char* stoch) {
    return ZSwriteSMPIFile(handle(model), core, time, stoch);
}

// ---------------------------------------------------------------------------------------
// Analysis
// ---------------------------------------------------------------------------------------
std::int32_t ZSFINDLTF(const std::int64_t* model, std::int32_t* colOrder, std::int32_t* rowOrder,
                       std::int32_t* colPos, std::int32_t* rowPos) {
    return ZSfindLTF(handle(model), colOrder, rowOrder, colPos, rowPos);
}

std::int32_t ZSDISPLAYBLOCKSTRUCTURE(const std::int64_t* model, std::int32_t* nblock,
                                     std::int32_t* colOrder, std::int32_t* rowOrder,
                                     std::int32_t* colPos, std::int32_t* rowPos) {
    return ZSdisplayBlockStructure(handle(model), nblock, colOrder, rowOrder, colPos, rowPos);
}

// ---------------------------------------------------------------------------------------
// Derived models
// ---------------------------------------------------------------------------------------
std::int32_t ZSGETDUALMODEL(const std::int64_t* model, const std::int64_t* dual) {
    // The dual is written into a model that already exists: its handle is read but not replaced,
    // so the caller creates that model first and remains the one to delete it.
    return ZSgetDualModel(handle(model), handle(dual));
}

std::int32_t ZSGETSTOCINFO(const std::int64_t* model, const std::int32_t* item,
                           const std::int32_t* index, double* result) {
    // Cleared before the query, so that a failed call leaves 0 and not an older value. No item
    // conversion takes place here, in contrast to ZSGETINFOD: the library writes a double
    // directly.
    if (result != nullptr) *result = 0.0;
    return ZSgetStocInfo(handle(model), val(item), val(index), result);
}

std::int64_t ZSGETSCENARIOMODEL(const std::int64_t* model, const std::int32_t* scenario,
                                std::int32_t* errorcode) {
    // The new model's handle is the return value and errorcode goes straight to the library,
    // without the local that ZSCREATEMODEL uses. ZSGETDETEQMODEL is built the same way.
    return static_cast<std::int64_t>(ZSgetScenarioModel(handle(model), val(scenario), errorcode));
}

std::int64_t ZSGETDETEQMODEL(const std::int64_t* model, const std::int32_t* type,
                             std::int32_t* errorcode) {
    return static_cast<std::int64_t>(ZSgetDeteqModel(handle(model), val(type), errorcode));
}

// Stochastic programs.
std::int32_t ZSSETNUMSTAGES(const std::int64_t* model, const std::int32_t* stages) {
    return ZSsetNumStages(handle(model), val(stages));
}
std::int32_t ZSLOADVARIABLESTAGES(const std::int64_t* model, const std::int32_t* stages) {
    return ZSloadVariableStages(handle(model), stages);
}
std::int32_t ZSLOADCONSTRAINTSTAGES(const std::int64_t* model, const std::int32_t* stages) {
    return ZSloadConstraintStages(handle(model), stages);
}
std::int32_t ZSLOADSTOCPARDATA(const std::int64_t* model, const std::int32_t* nparams,
                               const std::int32_t* stages) {
    return ZSloadStocParData(handle(model), val(nparams), stages);
}
std::int32_t ZSLOADSAMPLESIZES(const std::int64_t* model, const std::int32_t* sizes) {
    return ZSloadSampleSizes(handle(model), sizes);
}
std::int32_t ZSADDPARAMDISTINDEP(const std::int64_t* model, const std::int32_t* param,
                                 const std::int32_t* type, const std::int32_t* nargs,
                                 const double* args) {
    return ZSaddParamDistIndep(handle(model), val(param), val(type), val(nargs), args);
}
std::int32_t ZSADDDISCRETEBLOCKS(const std::int64_t* model, const std::int32_t* nparams,
                                 const std::int32_t* params, const std::int32_t* noutcomes,
                                 const double* probs, const double* values) {
    // The last two library arguments are optional inputs that this interface does not offer. probs
    // has one value per outcome, and params lists the nparams parameters that form the block.
    return ZSaddDiscreteBlocks(handle(model), val(nparams), params, val(noutcomes), probs, values,
                               nullptr, nullptr);
}
std::int32_t ZSLOADCORRELATIONMATRIX(const std::int64_t* model, const std::int32_t* type,
                                     const std::int32_t* nterms, const std::int32_t* first,
                                     const std::int32_t* second, const double* coefficient) {
    return ZSloadCorrelationMatrix(handle(model), val(type), val(nterms), first, second,
                                   coefficient);
}
std::int32_t ZSADDCHANCECONSTRAINT(const std::int64_t* model, const char* sense,
                                   const double* probability, const double* weight,
                                   const std::int32_t* nrows, const std::int32_t* rows) {
    return ZSaddChanceConstraint(handle(model), *sense, val(probability), val(weight), val(nrows),
                                 rows);
}
std::int32_t ZSGETSTOCCCPINFO(const std::int64_t* model, const std::int32_t* item,
                             const std::int32_t* scenario, const std::int32_t* set, double* result) {
    return ZSgetStocCCPInfo(handle(model), val(item), val(scenario), val(set), result);
}
std::int32_t ZSSOLVESP(const std::int64_t* model, std::int32_t* status) {
    // The stochastic solve flushes first like the deterministic ones; stages, parameters and
    // distributions have to be loaded into the model before this point.
    flushOutput();
    return ZSsolveSP(handle(model), status);
}
std::int32_t ZSGETSTOCPAROUTCOMES(const std::int64_t* model, const std::int32_t* scenario,
                                  double* values, double* probability) {
    return ZSgetStocParOutcomes(handle(model), val(scenario), values, probability);
}
std::int32_t ZSGETSTOCPAROUTCOMES2(const std::int64_t* model, const std::int32_t* scenario,
                                   double* probability) {
    // Fetches only the scenario's probability, so a caller who needs just that does not have to
    // provide an array for all parameter values.
    return ZSgetStocParOutcomes(handle(model), val(scenario), nullptr, probability);
}
std::int32_t ZSGETSCENARIOPRIMALSOLUTION(const std::int64_t* model, const std::int32_t* scenario,
                                         double* primal, double* objective) {
    return ZSgetScenarioPrimalSolution(handle(model), val(scenario), primal, objective);
}
std::int32_t ZSGETSCENARIODUALSOLUTION(const std::int64_t* model, const std::int32_t* scenario,
                                       double* dual) {
    return ZSgetScenarioDualSolution(handle(model), val(scenario), dual);
}
std::int32_t ZSGETSCENARIOREDUCEDCOST(const std::int64_t* model, const std::int32_t* scenario,
                                      double* redcost) {
    return ZSgetScenarioReducedCost(handle(model), val(scenario), redcost);
}
std::int32_t ZSGETSCENARIOSLACKS(const std::int64_t* model, const std::int32_t* scenario,
                                 double* slacks) {
    return ZSgetScenarioSlacks(handle(model), val(scenario), slacks);
}

std::int32_t GETIISDATA(const std::int64_t* model, std::int32_t* nSufRows,
                        std::int32_t* nNecRows, std::int32_t* rows, std::int32_t* nSufBounds,
                        std::int32_t* nNecBounds, std::int32_t* cols, std::int32_t* boundTypes,
                        const std::int32_t* level) {
    // The counts are cleared before the search, so a caller that loops over the returned rows and
    // bounds after a failed search has nothing to loop over. Null counts are allowed at this step.
    for (std::int32_t* n : {nSufRows, nNecRows, nSufBounds, nNecBounds})
        if (n != nullptr) *n = 0;
    flushOutput();
    const std::int32_t found = ZSfindIIS(handle(model), val(level));
    // These three still leave a set behind.
    const bool partial = found == ZS_ERR_ITERATION_LIMIT || found == ZS_ERR_TIME_LIMIT ||
                         found == ZS_ERR_INTERRUPTED;
    // A positive code other than the three limits ends the call with the counts at 0. After a
    // search stopped by a limit the set found so far is still fetched.
    if (found > 0 && !partial) return found;
    const std::int32_t got =
        ZSgetIIS(handle(model), nSufRows, nNecRows, rows, nSufBounds, nNecBounds, cols, boundTypes);
    // An error in fetching the set outranks the search's own code. Otherwise the search's code is
    // returned, so a run stopped by its time limit delivers its set together with
    // ZS_ERR_TIME_LIMIT, and the caller must not take a nonzero code to mean that there is no set.
    return got != 0 ? got : found;
}

std::int32_t GETIUSDATA(const std::int64_t* model, std::int32_t* nSuf, std::int32_t* nNec,
                        std::int32_t* cols, const std::int32_t* level) {
    for (std::int32_t* n : {nSuf, nNec})
        if (n != nullptr) *n = 0;
    flushOutput();
    const std::int32_t found = ZSfindIUS(handle(model), val(level));
    // A stopped search keeps what it found, as the infeasible one does.
    const bool partial = found == ZS_ERR_ITERATION_LIMIT || found == ZS_ERR_TIME_LIMIT ||
                         found == ZS_ERR_INTERRUPTED;
    // Here any nonzero code outside the three limits ends the call, negative ones included. From
    // there on the order of precedence is that of GETIISDATA: first an error in fetching, then the
    // code of the search.
    if (found != 0 && !partial) return found;
    const std::int32_t got = ZSgetIUS(handle(model), nSuf, nNec, cols);
    return got != 0 ? got : found;
}

// ---------------------------------------------------------------------------------------
// Dates and times
// ---------------------------------------------------------------------------------------
std::int32_t ZSDATESETBASEDATE(const std::int32_t* year, const std::int32_t* month,
                               const std::int32_t* day) {
    // The date functions below need no model or environment handle. Their inputs are read by
    // value, so a null address gives the number 0, which is no valid month or day, and their
    // outputs go directly into the caller's variables.
    return ZSdateSetBaseDate(val(year), val(month), val(day));
}

std::int32_t ZSDATEISLEAPYEAR(const std::int32_t* year) { return ZSdateIsLeapYear(val(year)); }

std::int32_t ZSDATEISVALIDDATE(const std::int32_t* year, const std::int32_t* month,
                               const std::int32_t* day) {
    return ZSdateIsValidDate(val(year), val(month), val(day));
}

std::int32_t ZSDATEISVALIDTIME(const std::int32_t* hour, const std::int32_t* minute,
                               const double* second) {
    return ZSdateIsValidTime(val(hour), val(minute), val(second));
}

std::int32_t ZSDATEDAYOFWEEK(const std::int32_t* year, const std::int32_t* month,
                             const std::int32_t* day, std::int32_t* weekday) {
    return ZSdateDayOfWeek(val(year), val(month), val(day), weekday);
}

std::int32_t ZSDATESCALARSEC(const std::int32_t* year, const std::int32_t* month,
                             const std::int32_t* day, const std::int32_t* hour,
                             const std::int32_t* minute, const double* second,
                             double* seconds) {
    // Turns a calendar date and time into one number of seconds; ZSDATESCALARSECINVERSE goes the
    // other way. ZSDATESCALARHOUR and its inverse are the pair for hours, and a number from one
    // pair must not be fed to the other, as both are plain doubles.
    return ZSdateScalarSec(val(year), val(month), val(day), val(hour), val(minute), val(second),
                           seconds);
}

std::int32_t ZSDATESCALARHOUR(const std::int32_t* year, const std::int32_t* month,
                              const std::int32_t* day, const std::int32_t* hour,
                              const std::int32_t* minute, const double* second,
                              double* hours) {
    return ZSdateScalarHour(val(year), val(month), val(day), val(hour), val(minute),
                            val(second), hours);
}

std::int32_t ZSDATESCALARSECINVERSE(const double* seconds, std::int32_t* year,
                                    std::int32_t* month, std::int32_t* day,
                                    std::int32_t* hour, std::int32_t* minute,
                                    double* second) {
    return ZSdateScalarSecInverse(val(seconds), year, month, day, hour, minute, second);
}

std::int32_t ZSDATESCALARHOURINVERSE(const double* hours, std::int32_t* year,
                                     std::int32_t* month, std::int32_t* day,
                                     std::int32_t* hour, std::int32_t* minute,
                                     double* second) {
    return ZSdateScalarHourInverse(val(hours), year, month, day, hour, minute, second);
}

std::int32_t ZSDATEMAKEDATE(const std::int32_t* year, const std::int32_t* month,
                            const std::int32_t* day, double* days) {
    return ZSdateMakeDate(val(year), val(month), val(day), days);
}

std::int32_t ZSDATEMAKETIME(const std::int32_t* hour, const std::int32_t* minute,
                            const double* second, double* seconds) {
    return ZSdateMakeTime(val(hour), val(minute), val(second), seconds);
}

std::int32_t ZSDATEYEAR(const double* seconds, std::int32_t* year) {
    return ZSdateYear(val(seconds), year);
}

std::int32_t ZSDATEMONTH(const double* seconds, std::int32_t* month) {
    return ZSdateMonth(val(seconds), month);
}

std::int32_t ZSDATEDAY(const double* seconds, std::int32_t* day) {
    return ZSdateDay(val(seconds), day);
}

std::int32_t ZSDATEHOUR(const double* seconds, std::int32_t* hour) {
    return ZSdateHour(val(seconds), hour);
}

std::int32_t ZSDATEMINUTE(const double* seconds, std::int32_t* minute) {
    return ZSdateMinute(val(seconds), minute);
}

std::int32_t ZSDATESECOND(const double* seconds, double* second) {
    return ZSdateSecond(val(seconds), second);
}

std::int32_t ZSDATENOW(double* seconds) { return ZSdateNow(seconds); }

std::int32_t ZSDATEDIFFSECS(const std::int32_t* baseYear, const std::int32_t* baseMonth,
                            const std::int32_t* baseDay, const std::int32_t* baseHour,
                            const std::int32_t* baseMinute, const double* baseSecond,
                            const std::int32_t* year, const std::int32_t* month,
                            const std::int32_t* day, const std::int32_t* hour,
                            const std::int32_t* minute, const double* second,
                            double* seconds) {
    // Both points in time are given in full, six fields each, with the base first. All twelve are
    // numbers, so exchanging the two groups would compile without complaint.
    return ZSdateDiffSecs(val(baseYear), val(baseMonth), val(baseDay), val(baseHour),
                          val(baseMinute), val(baseSecond), val(year), val(month), val(day),
                          val(hour), val(minute), val(second), seconds);
}

std::int32_t ZSDATEYMDHMS(const double* seconds, const std::int32_t* baseYear,
                          const std::int32_t* baseMonth, const std::int32_t* baseDay,
                          const std::int32_t* baseHour, const std::int32_t* baseMinute,
                          const double* baseSecond, std::int32_t* year, std::int32_t* month,
                          std::int32_t* day, std::int32_t* hour, std::int32_t* minute,
                          double* second, std::int32_t* weekday) {
    // The counterpart of ZSDATEDIFFSECS: it takes a number of seconds and a base and returns the
    // calendar fields with the weekday. The same base has to be used in both calls to come back to
    // the starting date.
    return ZSdateYmdhms(val(seconds), val(baseYear), val(baseMonth), val(baseDay), val(baseHour),
                        val(baseMinute), val(baseSecond), year, month, day, hour, minute, second,
                        weekday);
}

std::int32_t ZSDATETODAY(std::int32_t* year, std::int32_t* month, std::int32_t* day,
                         std::int32_t* hour, std::int32_t* minute, double* second,
                         std::int32_t* weekday) {
    return ZSdateToday(year, month, day, hour, minute, second, weekday);
}

std::int64_t ZSSAMPCREATE(const std::int64_t* env, const std::int32_t* type,
                          std::int32_t* errorcode) {
    // handle serves here for an environment although it is declared for models, which works
    // because both are 8-byte integer values, as asserted at the top. The sampler's handle is
    // returned the same way as a model's.
    return static_cast<std::int64_t>(ZSsampCreate(handle(env), val(type), errorcode));
}

std::int32_t ZSSAMPDELETE(std::int64_t* sampler) {
    // A null address is answered with the code for an invalid argument, while the environment and
    // model versions answer with the one for an invalid handle. A caller that tests for one exact
    // code has to know the difference.
    if (sampler == nullptr) return ZS_ERR_INVALID_ARGUMENT;
    ZSsampler h = static_cast<ZSsampler>(*sampler);
    const std::int32_t code = ZSsampDelete(&h);
    *sampler = static_cast<std::int64_t>(h);
    return code;
}

std::int32_t ZSSAMPSETDISTRPARAM(const std::int64_t* sampler, const std::int32_t* place,
                                 const double* value) {
    return ZSsampSetDistrParam(handle(sampler), val(place), val(value));
}

std::int32_t ZSSAMPEVALDISTR(const std::int64_t* sampler, const std::int32_t* func,
                             const double* x, double* result) {
    return ZSsampEvalDistr(handle(sampler), val(func), val(x), result);
}

std::int32_t ZSSAMPEVALDISTR2(const std::int64_t* sampler, const std::int32_t* func,
                              const double* x, double* result) {
    // Makes the same library call as ZSSAMPEVALDISTR; func alone selects what is evaluated at x.
    return ZSsampEvalDistr(handle(sampler), val(func), val(x), result);
}

std::int32_t ZSGETHISTOGRAM(const std::int64_t* env, const std::int32_t* n, const double* values,
                            const double* low, const double* high, const std::int32_t* capacity,
                            std::int32_t* bins, std::int32_t* counts, double* edges) {
    // capacity tells the library how much room the caller's arrays have, and bins receives the
    // number of bins, so the caller reads bins first to know how much of counts and edges to use.
    return ZSgetHistogram(handle(env), val(n), values, val(low), val(high), val(capacity), bins,
                          counts, edges);
}

std::int32_t ZSGETEIGS(const std::int32_t* n, const char* triangle, const double* a,
                       double* values, double* vectors, std::int32_t* info) {
    // These matrix functions report in two ways: through the return code and through info, which
    // the library writes. The matrix a is const and keeps its values, so the results need arrays
    // of their own.
    return ZSgetEigs(val(n), charOf(triangle), a, values, vectors, info);
}

std::int32_t ZSGETEIGG(const std::int32_t* n, const char* side, const double* a, double* wr,
                       double* wi, double* vr, double* vi, std::int32_t* info) {
    // Real and imaginary parts come back in separate arrays, wr with wi for the values and vr with
    // vi for the vectors, since a general real matrix can have complex eigenvalues. Only the first
    // character of side is used.
    return ZSgetEigg(val(n), charOf(side), a, wr, wi, vr, vi, info);
}

std::int32_t ZSGETMATRIXCHOLFACTOR(const std::int32_t* n, const char* triangle,
                                   const double* a, double* factor, std::int32_t* info) {
    return ZSgetMatrixCholFactor(val(n), charOf(triangle), a, factor, info);
}

std::int32_t ZSGETMATRIXINVERSE(const std::int32_t* n, const double* a, double* inverse,
                                std::int32_t* info) {
    return ZSgetMatrixInverse(val(n), a, inverse, info);
}

std::int32_t ZSGETMATRIXQRFACTOR(const std::int32_t* m, const std::int32_t* n, const double* a,
                                 double* q, double* r, std::int32_t* info) {
    // The one matrix function here with two sizes, so the matrix need not be square: m and n are
    // both read by value, and the arrays a, q and r have to match them.
    return ZSgetMatrixQRFactor(val(m), val(n), a, q, r, info);
}

std::int32_t ZSGETMATRIXDETERMINANT(const std::int32_t* n, const double* a,
                                    double* determinant, std::int32_t* info) {
    return ZSgetMatrixDeterminant(val(n), a, determinant, info);
}

std::int32_t ZSREGRESS(const std::int32_t* nobs, const std::int32_t* ncoef, const double* y,
                       const double* x, double* b, double* b0, double* residuals, double* rsq,
                       double* f, double* p, double* variance, std::int32_t* info) {
    // nobs is the number of observations in y, and ncoef the number of coefficients in b; the
    // constant term comes back separately in b0, so b needs no extra element for it. All
    // statistics are written directly to the caller's addresses.
    return ZSregress(val(nobs), val(ncoef), y, x, b, b0, residuals, rsq, f, p, variance, info);
}

}  // extern "C"
