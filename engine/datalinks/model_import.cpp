/*
 * Brings a model file read by the solver library in as the current model text, and hands that text
 * out as one buffer. CMDLOADMP takes the file name from the command line and passes it to
 * LOADMPFILE, which owns the two text blocks while importFile works. importFile makes a new solver
 * model, reads the file into it, has GENEQUIVMODEL write the text and gives the blocks to
 * STOREMODELTEXT. The old text is let go in STOREMODELTEXT, after its last step that can fail. A
 * caller sizes its buffer with GETMODELSIZE before it calls GETMODEL.
 */
#include "engine/datalinks/model_import.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "engine/core/model_release.h"
#include "engine/core/model_text.h"
#include "engine/core/pool.h"
#include "engine/core/solver_param_settings.h"
#include "engine/datalinks/model_text_writer.h"
#include "engine/datalinks/solver_log.h"
#include "engine/generate/scalar_store.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/library_failure.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/solver_environment.h"
#include "engine/solver/solver_parameters.h"

namespace {

constexpr std::int32_t kNoSolution = 12;
constexpr std::int32_t kFileNotFound = 2013;
constexpr std::int32_t kCannotOpen = 2002;
constexpr std::int32_t kFormatNotAvailable = 2029;
constexpr std::size_t kShownNameMax = 200;
// With the four blanks put in front, a shown line comes to at most 200 characters.
constexpr std::size_t kShownLineMax = 196;

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

// Clears all KSM_TEXTLEN + 1 bytes first, so a text cut at KSM_TEXTLEN still ends in a NUL; field
// must be at least that large.
void setText(char* field, std::string_view text) {
    std::memset(field, 0, KSM_TEXTLEN + 1);
    std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), KSM_TEXTLEN));
}

// Tells only that the name can be found. A file that passes here may still be refused by the
// library's reader, which also ends in status 4.
bool fileExists(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0;
}

// The reader of a file kind; 0 for a kind without one.
std::int32_t readFile(KSMTYPE* state, const std::string& name, std::int32_t kind,
                      std::int32_t format, std::string_view& routine) {
    std::int64_t* model = &state->ZSMODELHANDLE;
    switch (kind) {
    case MPFILE_MPS:
        routine = "ZSreadMPSFile";
        return ZSREADMPSFILE(model, name.c_str(), &format);
    case MPFILE_MPI:
        routine = "ZSreadMPIFile";
        return ZSREADMPIFILE(model, name.c_str());
    case MPFILE_LP: {
        routine = "ZSreadLPFile";
        const std::int32_t rc = ZSREADLPFILE(model, name.c_str());
        if (rc != 0) return rc;
        // Renamed between the two calls so that a failure is reported against the call that
        // returned it.
        routine = "ZSloadNameData";
        return ZSLOADNAMEDATA(model, "");
    }
    default: return 0;
    }
}

// Steps 3 to 9 of an import; the status.
std::int32_t importFile(std::int32_t* pool, KSMTYPE* state, const std::string& name,
                        std::int32_t kind, std::int32_t format, std::int32_t& lines,
                        std::int32_t& endBlk, std::int32_t& charBlk) {
    // The first solver model of a session needs the environment first.
    if (state->ZSENVHANDLE == 0 && CREATEZUMRA(state) != 1) {
        message(pool, state, 180);
        return 1;
    }
    switch (NEWSOLVERMODEL(state)) {
    case 0: break;
    case 2: message(pool, state, 7); return 6;
    case 3:
        reportLibraryFailure(pool, state, state->ERRINT1, "ZSdeleteModel");
        return 6;
    default: message(pool, state, 180); return 1;
    }
    // The solver model no longer holds the generated model: the next action generates anew.
    RLSGENERATED(pool, state);
    SETSOLVERPARAMS(state);
    READAPIPARFILE(pool, state);

    std::string_view routine;
    const std::int32_t rc = readFile(state, name, kind, format, routine);
    if (kind < MPFILE_MPS || kind > MPFILE_LP) return 0;
    if (rc == kFileNotFound || rc == kCannotOpen) {
        setText(state->ERRFILE, std::string_view(name).substr(0, kShownNameMax));
        message(pool, state, 7);
        return 4;
    }
    if (rc == kFormatNotAvailable) {
        // The library has no reader for this kind: not an error in the file.
        reportLibraryFailure(pool, state, rc, routine);
        return 6;
    }
    // A number the library refuses counts as an error in the file (status 3) when its details can
    // be read, otherwise as a plain library failure (status 6).
    if (rc == ZSERR_VALUERANGE) {
        ValueFault fault;
        if (!readValueFault(state, fault)) {
            reportLibraryFailure(pool, state, rc, routine);
            return 6;
        }
        showValueFault(pool, state, fault);
        return 3;
    }
    if (rc != 0) {
        state->ERRINT2 = rc;
        std::int32_t line = 0;
        char text[ZSTEXTCAP] = {};
        ZSGETFILEERROR(&state->ZSMODELHANDLE, &line, text);
        state->ERRINT1 = line;
        // The library gives the line's text, then what is wrong with it on a line of its own.
        const std::string_view all(text, strnlen(text, sizeof text - 1));
        const std::size_t end = all.find('\n');
        const std::string_view shown = all.substr(0, end);
        std::string errtext;
        if (line > 0) errtext = "    " + std::string(shown.substr(0, kShownLineMax));
        if (line > 0 && end != std::string_view::npos)
            errtext += "\n     (" + std::string(all.substr(end + 1, kShownLineMax)) + ")";
        setText(state->ERRTEXT, errtext);
        message(pool, state, 182);
        return 3;
    }

    const std::int32_t report = -1, scenario = 0;
    std::int32_t status = 0;
    GENEQUIVMODEL(pool, state, &lines, &endBlk, &charBlk, &report, &scenario, &status);
    // GENEQUIVMODEL has printed its own message by now; another here would report the same failure
    // twice.
    if (status != 0) return status;
    STOREMODELTEXT(pool, state, &lines, &endBlk, &charBlk, &status);
    if (status != 0) {
        message(pool, state, 0);
        return 5;
    }
    // The imported text is the user's own to read.
    state->MODELHIDDEN = 0;
    std::int32_t vars = 0, rows = 0, nonzeros = 0, coneNz = 0, nlRows = 0, nlObj = 0, quad = 0,
                 words = 0, constants = 0, objNz = 0;
    // Has to follow STOREMODELTEXT, which sets TEXTSCALARS to 0; when the query fails the 0 stays.
    if (ZSGETDIMENSIONS(&state->ZSMODELHANDLE, &vars, &rows, &nonzeros, &coneNz, &nlRows, &nlObj,
                        &quad, &words, &constants, &objNz) == 0)
        state->TEXTSCALARS = vars;
    return 0;
}

}  // namespace

extern "C" {

std::int32_t CMDLOADMP(std::int32_t* pool, KSMTYPE* state, const std::int32_t* kind,
                       const std::int32_t* format) {
    const std::string name = fileNameArgument(state);
    if (name.empty()) return 0;
    // Tested before LOADMPFILE, so a mistyped name costs neither the solver model nor the
    // generated model.
    if (!fileExists(name)) {
        setText(state->ERRFILE, name);
        message(pool, state, 7);
        return 4;
    }
    const auto n = static_cast<std::int32_t>(name.size());
    std::int32_t status = 0;
    LOADMPFILE(pool, state, name.c_str(), &n, kind, format, &status);
    return status;
}

void LOADMPFILE(std::int32_t* pool, KSMTYPE* state, const char* name, const std::int32_t* length,
                const std::int32_t* kind, const std::int32_t* format, std::int32_t* status) {
    const std::string file(name, strnlen(name, static_cast<std::size_t>(std::max(*length, 0))));
    // LNRISE is 1 only while importFile runs; the user's value is put back whatever status comes
    // out.
    const std::int32_t linearization = state->OPTIONCOPIES.LNRISE;
    state->OPTIONCOPIES.LNRISE = 1;
    std::int32_t lines = 0, endBlk = 0, charBlk = 0;
    *status = importFile(pool, state, file, *kind, *format, lines, endBlk, charBlk);
    state->OPTIONCOPIES.LNRISE = linearization;
    RLSBLK(state, &endBlk);
    // After a successful import charBlk is 0, since STOREMODELTEXT moved the block into the model
    // text. Without that reset this call would release the text just installed.
    RLSBLK(state, &charBlk);
}

void STOREMODELTEXT(std::int32_t* pool, KSMTYPE* state, const std::int32_t* lines,
                    std::int32_t* endBlk, std::int32_t* charBlk, std::int32_t* status) {
    *status = 0;
    const std::int32_t count = std::max(*lines, 0);
    // The last line's end is also the number of characters in the text.
    const std::int32_t chars =
        count > 0 && *endBlk > 0 ? blockPtr<std::int32_t>(pool, state, *endBlk)[count - 1] : 0;
    // The new line table first, so that a failure leaves the old text whole.
    std::int32_t table = 0, type = BT_INT, n = count + 2, st = 0;
    SETBLK(&type, &n, pool, state, &table, &st);
    if (st != 0) {
        RLSBLK(state, &table);
        *status = 1;
        return;
    }
    std::int32_t* starts = blockPtr<std::int32_t>(pool, state, table);
    starts[0] = 1;
    if (count > 0) {
        const std::int32_t* ends = blockPtr<std::int32_t>(pool, state, *endBlk);
        // Turns line ends into 1-based starts: ends 7 and 12 give starts 1, 8 and 13. Line k runs
        // from starts[k - 1] to starts[k] - 1, so the entry after the last line is needed too.
        for (std::int32_t k = 1; k <= count; ++k) starts[k] = ends[k - 1] + 1;
    }
    if (chars > 0 && *charBlk < 1) {
        RLSBLK(state, &table);
        *status = 1;
        return;
    }
    // Cuts the writer's spare capacity down to the characters in use. starts is not touched after
    // this point, as resizing may move pool blocks.
    if (*charBlk > 0) {
        type = BT_CHAR;
        n = std::max(chars, 1);
        SETBLK(&type, &n, pool, state, charBlk, &st);
        if (st != 0) {
            RLSBLK(state, &table);
            *status = 1;
            return;
        }
    }

    // Nothing from here on reports a failure, so the old blocks can go. They must be released
    // before the new handles overwrite TEXTBLK and LINETAB.
    state->SOLSTATUS = kNoSolution;
    state->TEXTSCALARS = 0;
    RLSBLK(state, &state->TEXTBLK);
    RLSBLK(state, &state->LINETAB);
    RLSGENERATED(pool, state);
    state->TEXTBLK = *charBlk;
    *charBlk = 0;
    state->LINETAB = table;
    state->NUMLINES = count;
    state->TEXTCAP = std::max(chars, 1);
    state->LINETABCAP = count + 2;
}

// Three lines with 20 characters in all give 20 + 6 + 1 = 27.
std::int32_t GETMODELSIZE(std::int32_t* pool, KSMTYPE* state, std::int32_t* size) {
    const std::int32_t lines = std::max(state->NUMLINES, 0);
    *size = modelTextChars(pool, state) + 2 * lines + 1;
    return *size;
}

void GETMODEL(std::int32_t* pool, KSMTYPE* state, char* buffer, const std::int32_t* length) {
    if (buffer == nullptr || *length < 1) return;
    std::int32_t used = 0;
    for (std::int32_t k = 1; k <= state->NUMLINES; ++k) {
        const std::string line = modelLine(pool, state, k);
        // Whole lines only: copying stops at the first line that would not fit with its CR LF and
        // leave a byte for the NUL. With 10 bytes used, a line of 5 needs *length to be at least
        // 18.
        if (used + static_cast<std::int32_t>(line.size()) + 2 > *length - 1) break;
        GTLINE(pool, state, &k, &used, buffer);
    }
    buffer[used] = '\0';
}

}  // extern "C"
