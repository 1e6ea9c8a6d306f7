#include "links/rlink/r_runtime.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#define R_INTERFACE_PTRS 1
#define CSTACK_DEFNS 1
#define HAVE_UINTPTR_T 1
#include <Rembedded.h>
#include <Rinterface.h>
#include <Rinternals.h>

#include "links/rlink/kesmr.h"

namespace kesmr {
namespace {

// Where the R this library was built against lives; the environment's R_HOME wins.
constexpr const char* kBuiltHome = KESMR_R_HOME;
constexpr const char* kBuiltShare = KESMR_R_SHARE;
constexpr const char* kBuiltInclude = KESMR_R_INCLUDE;
constexpr const char* kBuiltDoc = KESMR_R_DOC;

bool running = false;
SEXP helpers = nullptr;

// R's helpers, one list of closures; texts of a matrix or data frame come row by row.
constexpr const char* kHelperSource = R"(local({
  list(
    shape = function(x) {
      d <- dim(x)
      if (is.null(d)) d <- length(x)
      as.integer(d)
    },
    numbers = function(x) {
      if (is.data.frame(x)) {
        ok <- vapply(x, function(col) (is.numeric(col) || is.logical(col)) && !is.factor(col), NA)
        if (!all(ok)) return(NULL)
        x <- as.matrix(x)
      }
      if (is.factor(x) || !(is.numeric(x) || is.logical(x))) return(NULL)
      as.double(x)
    },
    texts = function(x) {
      if (is.data.frame(x)) {
        n <- nrow(x)
        x <- matrix(unlist(lapply(x, as.character)), nrow = n)
      }
      if (is.matrix(x)) x <- t(x)
      if (!is.atomic(x)) stop("the object holds no texts")
      as.character(x)
    })
}))";

// Console input would be taken from the program's own standard input: there is none.
int noConsoleInput(const char*, unsigned char*, int, int) { return 0; }

// R is never ended, so its session folder under the temporary directory goes at exit.
void removeRTempDir() { R_CleanTempDir(); }

struct HelperJob {
    SEXP result = nullptr;
};

void defineHelpers(void* data) {
    auto* job = static_cast<HelperJob*>(data);
    // Made in the base environment, so that nothing the user defines can stand in for what
    // the helpers call.
    SEXP list = R_ParseEvalString(kHelperSource, R_BaseEnv);
    R_PreserveObject(list);
    job->result = list;
}

std::int32_t defineHelpersOnce(std::string& error) {
    if (helpers != nullptr) return KESMR_OK;
    HelperJob job;
    if (!protectedCall(defineHelpers, &job, error) || job.result == nullptr) return KESMR_RERROR;
    helpers = job.result;
    return KESMR_OK;
}

bool isRHome(const std::string& home) {
    std::error_code ec;
    return !home.empty() &&
           std::filesystem::is_regular_file(
               std::filesystem::path(home) / "library" / "base" / "R" / "base", ec);
}

}  // namespace

std::mutex& runtimeLock() {
    static std::mutex lock;
    return lock;
}

std::int32_t startR(std::string& error) {
    if (running) return defineHelpersOnce(error);
    // A host that runs R itself (R started before us) lends us its session.
    if (R_GlobalEnv != nullptr && R_GlobalEnv != R_NilValue) {
        running = true;
        return defineHelpersOnce(error);
    }
    const char* given = std::getenv("R_HOME");
    const bool fromEnvironment = given != nullptr && *given != '\0';
    const std::string home = fromEnvironment ? std::string(given) : std::string(kBuiltHome);
    if (home.empty()) {
        error = "R_HOME is not set.";
        return KESMR_NORHOME;
    }
    // R ends the whole process when it cannot find its base package: look first.
    if (!isRHome(home)) {
        error = "No R installation at R_HOME: " + home;
        return KESMR_NORHOME;
    }
    if (!fromEnvironment) {
        setenv("R_HOME", home.c_str(), 1);
        const std::pair<const char*, const char*> dirs[] = {{"R_SHARE_DIR", kBuiltShare},
                                                            {"R_INCLUDE_DIR", kBuiltInclude},
                                                            {"R_DOC_DIR", kBuiltDoc}};
        for (const auto& [var, dir] : dirs)
            if (*dir != '\0') setenv(var, dir, 0);
    }
    // R sets the locale from the environment; the host keeps the one it had.
    const char* current = std::setlocale(LC_ALL, nullptr);
    const std::string locale = current != nullptr ? current : "C";

    char arg0[] = "R", arg1[] = "--vanilla", arg2[] = "--quiet", arg3[] = "--no-save",
         arg4[] = "--silent";
    char* argv[] = {arg0, arg1, arg2, arg3, arg4, nullptr};
    R_SignalHandlers = 0;
    Rf_initialize_R(5, argv);
    R_Interactive = FALSE;
    // Calls may come from any thread of the host (one at a time): no stack checks.
    R_CStackLimit = static_cast<uintptr_t>(-1);
    ptr_R_ReadConsole = noConsoleInput;
    setup_Rmainloop();
    std::setlocale(LC_ALL, locale.c_str());
    running = true;
    std::atexit(removeRTempDir);

    return defineHelpersOnce(error);
}

bool protectedCall(void (*job)(void*), void* data, std::string& error) {
    if (R_ToplevelExec(job, data) == TRUE) return true;
    char room[kErrorRoom];
    copyRError(room, sizeof room);
    error = room[0] != '\0' ? room : "R stopped the call.";
    return false;
}

void copyRError(char* room, std::size_t size) {
    const char* text = R_curErrorBuf();
    std::size_t n = 0;
    bool blank = false;
    // One line: runs of white space become one blank; the trailing newline goes.
    for (const char* p = text != nullptr ? text : ""; *p != '\0' && n + 1 < size; ++p) {
        const bool space = *p == '\n' || *p == '\r' || *p == '\t' || *p == ' ';
        if (space) {
            blank = n > 0;
            continue;
        }
        if (blank && n + 2 < size) room[n++] = ' ';
        blank = false;
        room[n++] = *p;
    }
    room[n] = '\0';
}

bool isRName(std::string_view name) {
    static constexpr std::string_view reserved[] = {
        "if",    "else",        "repeat",   "while",         "function",   "for", "next",
        "break", "in",          "TRUE",     "FALSE",         "NULL",       "Inf", "NaN",
        "NA",    "NA_integer_", "NA_real_", "NA_character_", "NA_complex_"};
    if (name.empty() || name.size() > 10000) return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!alpha(name[0]) && name[0] != '.') return false;
    if (name[0] == '.' && name.size() > 1 && digit(name[1])) return false;
    for (char c : name)
        if (!alpha(c) && !digit(c) && c != '.' && c != '_') return false;
    // "..." and "..1" are the dots of argument lists.
    if (name == "...") return false;
    if (name.size() > 2 && name.substr(0, 2) == ".." &&
        name.find_first_not_of("0123456789", 2) == std::string_view::npos)
        return false;
    for (std::string_view r : reserved)
        if (name == r) return false;
    return true;
}

void* helper(std::string_view name) {
    if (helpers == nullptr) return nullptr;
    SEXP names = Rf_getAttrib(helpers, R_NamesSymbol);
    for (R_xlen_t i = 0; i < Rf_xlength(helpers); ++i)
        if (name == CHAR(STRING_ELT(names, i))) return VECTOR_ELT(helpers, i);
    return nullptr;
}

}  // namespace kesmr
