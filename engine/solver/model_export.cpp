/*
 * Writes the model held by the solver library to model files. WRITESMPS is the way in: it checks
 * the model text, turns away an empty model, loads the names, trims the file name and reads the
 * bounds. The sign of GENSTATE then picks one file for a deterministic model, or a core, time and
 * stochastic file plus a header listing them. The helpers print their own failure messages, so the
 * two writers hand no status back.
 */
#include "engine/solver/model_export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/host.h"
#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"
#include "engine/generate/scalar_store.h"
#include "engine/generate/solver_names.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/library_failure.h"
#include "engine/solver/session_commands.h"
#include "engine/solver/solver_call_layer.h"

namespace {

constexpr std::int32_t kMpsFormat = 1;

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

// Clearing the whole buffer first keeps the tail of a longer, earlier name from showing behind a
// shorter one. Both writers call this just before message 7.
void setFileName(KSMTYPE* state, std::string_view name) {
    std::memset(state->ERRFILE, 0, sizeof state->ERRFILE);
    std::memcpy(state->ERRFILE, name.data(), std::min<std::size_t>(name.size(), KSM_TEXTLEN));
}

// The file can be written: an existing one writable, else its folder. Nothing is created.
bool creatable(const std::string& name) {
    if (name.empty()) return false;
    struct stat st {};
    // An existing target must be a regular file, so a folder or device of that name is refused
    // even when it is writable.
    if (::stat(name.c_str(), &st) == 0) return S_ISREG(st.st_mode) && ::access(name.c_str(), W_OK) == 0;
    const std::size_t slash = name.rfind('/');
    // "out/m.mps" gives "out", "/m.mps" gives "/" and "m.mps" gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    // Adding an entry to a folder takes search permission as well as write permission.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

void put(KSMTYPE* state, OUTCHANNEL channel, const std::string& line) {
    PUTLINE(state, &channel, line.c_str(), static_cast<std::int32_t>(line.size()));
}

// Both bounds of every column: the writers need a model that answers for its columns.
bool readBounds(std::int32_t* pool, KSMTYPE* state) {
    // The bounds are thrown away on return; only the success of the two library calls counts.
    std::int32_t nvars = 0;
    std::int32_t rc = ZSGETDIMENSIONS(&state->ZSMODELHANDLE, &nvars, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::vector<double> lower, upper;
    if (rc == 0) {
        try {
            // At least one element, so that data() points at real storage for a model without
            // columns.
            lower.resize(static_cast<std::size_t>(std::max(nvars, 1)));
            upper.resize(static_cast<std::size_t>(std::max(nvars, 1)));
        } catch (const std::bad_alloc&) {
            message(pool, state, 0);
            return false;
        }
        rc = ZSGETLPDATA3(&state->ZSMODELHANDLE, lower.data(), upper.data());
    }
    if (rc != 0) {
        reportLibraryFailure(pool, state, rc, "ZSgetLPData");
        return false;
    }
    return true;
}

void writeDeterministic(std::int32_t* pool, KSMTYPE* state, const std::string& name,
                        std::int32_t kind) {
    // Tested before the library is called, so that a bad path is reported with its file name.
    if (!creatable(name)) {
        setFileName(state, name);
        message(pool, state, 7);
        return;
    }
    std::int32_t rc = 0;
    const std::int32_t format = kMpsFormat;
    switch (kind) {
    case EXPORT_MPS: rc = ZSWRITEMPSFILE(&state->ZSMODELHANDLE, name.c_str(), &format); break;
    case EXPORT_MPI: rc = ZSWRITEMPIFILE(&state->ZSMODELHANDLE, name.c_str()); break;
    default: rc = NOMODELFILE(&state->ZSMODELHANDLE, name.c_str()); break;
    }
    if (rc != 0) {
        reportLibraryFailure(pool, state, rc, kind == EXPORT_MPI ? "ZSwriteMPIFile" : "ZSwriteMPSFile");
    }
}

void writeStochastic(std::int32_t* pool, KSMTYPE* state, const std::string& name,
                     std::int32_t kind) {
    // The extension is that of the file part: a dot in a folder name is no extension.
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // "dir.v2/plan" has no extension, as its dot comes before the slash. "a/.plan" keeps its whole
    // name too, since the dot opens the file part. "a/plan.mps" is cut to "a/plan".
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string base = extension ? name.substr(0, dot) : name;
    const std::string header = base + (kind == EXPORT_MPI ? ".SMPI" : ".SMPS");
    const std::string core = base + ".CORE", time = base + ".TIME", stoc = base + ".STOC";
    // All four targets are tested before the first is written, so a blocked one does not leave a
    // partial set behind.
    for (const std::string* file : {&header, &core, &time, &stoc}) {
        if (!creatable(*file)) {
            setFileName(state, *file);
            message(pool, state, 7);
            return;
        }
    }
    const std::int32_t format = kMpsFormat;
    // The library writes only these three files; the header naming them is written below, once
    // they exist.
    const std::int32_t rc =
        kind == EXPORT_MPI
            ? ZSWRITESMPIFILE(&state->ZSMODELHANDLE, core.c_str(), time.c_str(), stoc.c_str())
            : ZSWRITESMPSFILE(&state->ZSMODELHANDLE, core.c_str(), time.c_str(), stoc.c_str(),
                              &format);
    if (rc != 0) {
        reportLibraryFailure(pool, state, rc, kind == EXPORT_MPI ? "ZSwriteSMPIFile" : "ZSwriteSMPSFile");
        return;
    }
    auto length = static_cast<std::int32_t>(header.size());
    std::int32_t st = 0;
    // While the header is open, lines put on CUROUTPUT go into it, until DORVRT restores the
    // former output.
    DODIVE(state, &length, header.c_str(), "wt", &st);
    if (st != 0) {
        // Without the header the three files are no export: take them back.
        for (const std::string* file : {&core, &time, &stoc}) std::remove(file->c_str());
        setFileName(state, header);
        message(pool, state, 7);
        return;
    }
    for (const std::string* file : {&core, &time, &stoc}) put(state, state->CUROUTPUT, "    " + *file);
    DORVRT(state);
    if (state->OPTIONCOPIES.OUTLEVEL == 0) {
        put(state, state->SCREENCHANNEL, " SP model written to the following files:");
        for (const std::string* file : {&header, &core, &time, &stoc})
            put(state, state->SCREENCHANNEL, "    " + *file);
        put(state, state->SCREENCHANNEL, "");
        PRINTB();
    }
}

}  // namespace

extern "C" {

void WRITESMPS(std::int32_t* pool, KSMTYPE* state, const char* name, const std::int32_t*,
               const std::int32_t* kind) {
    std::int32_t report = 1;
    if (CHKMODELTEXT(pool, state, &report) != 0) return;
    // Fixed variables do not count: 5 variables, all fixed, and no rows give 0 and message 357,
    // while a single row is enough to go on.
    if ((state->NUMVARS - state->NUMFIXED) + state->NUMROWS < 1) {
        message(pool, state, 357);
        return;
    }
    std::int32_t mode = 0, st = 0;
    LOADNAMES(pool, state, &mode, &st);
    if (st != 0) {
        message(pool, state, st == 2 ? 191 : 0);
        return;
    }
    // A null name becomes an empty string, and strnlen stops at KSM_TEXTLEN characters when no NUL
    // comes earlier.
    std::string file(name != nullptr ? name : "", name != nullptr ? strnlen(name, KSM_TEXTLEN) : 0);
    while (!file.empty() && (file.back() == ' ' || file.back() == '\t')) file.pop_back();
    // For an empty string the search returns npos, which min turns into 0, so nothing is erased.
    file.erase(0, std::min(file.find_first_not_of(" \t"), file.size()));
    if (readBounds(pool, state)) {
        if (state->GENSTATE < 0)
            writeDeterministic(pool, state, file, *kind);
        else
            writeStochastic(pool, state, file, *kind);
    }
    // Reached after a failed write as well as a good one; the returns above leave before it.
    if (state->OPTIONCOPIES.LOWMEM > 0) RLSSCALARINS(pool, state);
}

}  // extern "C"
