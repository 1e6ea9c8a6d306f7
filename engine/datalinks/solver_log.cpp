/*
 * Sends the solver library's log lines to a file or the command window, and handles the commands
 * that name a log or parameter file. OPENSOLVERLOG records the target in the state block and
 * SETLOGCALLBACKS registers SOLVERLOGCALLBACK with that block as user data, so each line finds its
 * way back to the target. SETSOLVERLOGLEVEL passes the stored level on to the library for the kind
 * of solve at hand. CLOSESOLVERLOG resets the state and removes the callbacks, but leaves a log
 * marked as kept alone.
 */
#include "engine/datalinks/solver_log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/command_processor.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/datalinks/solver_param_file.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/solver_parameters.h"

namespace {

constexpr std::int32_t kTrue = -1;
constexpr std::int32_t kErrOpen = 7;
constexpr std::int32_t kErrLibrary = 191;
constexpr std::size_t kNameMax = 799;
constexpr char kFileNamePrompt[] = "File name?";

// Text fields are padded with blanks and end in a NUL at index KSM_TEXTLEN, so a field needs
// KSM_TEXTLEN + 1 characters.
void blankField(char* field) {
    std::memset(field, ' ', KSM_TEXTLEN);
    field[KSM_TEXTLEN] = '\0';
}

// Longer text is cut to the field. The text must not lie in the field itself, which is blanked
// before the copy.
void setField(char* field, std::string_view text) {
    blankField(field);
    std::memcpy(field, text.data(), std::min(text.size(), std::size_t{KSM_TEXTLEN}));
}

// The name without its surrounding blanks, at most 799 characters.
std::string trimmedName(const char* name) {
    // The bounded length also copes with a full field that has no NUL. Blanks inside the name
    // stay: "  a b " becomes "a b".
    std::string_view s(name, ::strnlen(name, KSM_TEXTLEN));
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    s.remove_prefix(first);
    s = s.substr(0, s.find_last_not_of(" \t") + 1);
    return std::string(s.substr(0, kNameMax));
}

// Any letter case matches, but only the bare word: "con" is the console and "con.txt" a file.
bool isConsoleName(std::string_view name) {
    if (name.size() != 3) return false;
    std::string up(name);
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return up == "CON";
}

// Null when the handle is 0, as it is for a console log, so callers test the result.
std::FILE* logFile(const KSMTYPE* state) {
    return reinterpret_cast<std::FILE*>(static_cast<std::uintptr_t>(state->SOLVERLOGHANDLE));
}

// Each call overwrites result; after several calls it tells only about the last one.
void setModelParam(const KSMTYPE* state, std::int32_t code, std::int32_t value,
                   std::int32_t& result) {
    result = ZSSETMODELINTPARAMETER(&state->ZSMODELHANDLE, &code, &value);
}

}  // namespace

extern "C" {

// Reads the rest of the command line as a file name, from the text as kept in CMDLINEORIG. No NUL
// is added and trailing blanks stay, so callers pass a zeroed buffer of KSM_TEXTLEN + 1 characters
// and trim the end themselves.
void GETFILEARG(KSMTYPE* state, char* buffer, std::int32_t* length) {
    *length = 0;
    CMDSKIPWORD(state, 1);
    // The prompt's length is given in pairs of characters: 10 characters make 5.
    std::int32_t pairs = static_cast<std::int32_t>(sizeof kFileNamePrompt - 1) / 2;
    PROMPTLINE(state, kFileNamePrompt, &pairs);
    if (state->CMDLEN <= 0) return;
    // The cursor counts from 1. With cursor 5, length 12 and a blank at 5, from becomes 6 and n is
    // 7; if only blanks remain, from passes to and n is 0.
    std::int32_t from = std::max(state->CMDCURSOR, 1);
    const std::int32_t to = std::min(state->CMDLEN, KSM_TEXTLEN);
    while (from <= to && (state->CMDLINEORIG[from - 1] == ' ' || state->CMDLINEORIG[from - 1] == '\t'))
        ++from;
    const std::int32_t n = std::clamp(to - from + 1, 0, KSM_TEXTLEN);
    std::memcpy(buffer, state->CMDLINEORIG + (from - 1), static_cast<std::size_t>(n));
    // Marks the line as used up, since the name takes all that was left of it.
    state->CMDLEN = 0;
    *length = n;
}

// Brings the library in line with the open flag: an open log installs the callback, a closed one
// removes it. A handle of 0 is skipped and counts as success, so a log opened before the model
// exists needs another call later.
std::int32_t SETLOGCALLBACKS(KSMTYPE* state) {
    const bool open = state->SOLVERLOGOPEN != 0;
    ZsLogCallback fn = open ? &SOLVERLOGCALLBACK : nullptr;
    void* data = open ? static_cast<void*>(state) : nullptr;
    std::int32_t rc = 0;
    if (state->ZSMODELHANDLE != 0) {
        rc = ZSSETMODELLOGFUNC(&state->ZSMODELHANDLE, fn, data);
        if (rc != 0) {
            // ERRINT1 and ERRFILE carry the library's code and the failing function's name for the
            // error message.
            state->ERRINT1 = rc;
            setField(state->ERRFILE, "ZSsetModelLogfunc");
            return 1;
        }
    }
    if (state->ZSENVHANDLE != 0) {
        rc = ZSSETENVLOGFUNC(&state->ZSENVHANDLE, fn, data);
        if (rc != 0) {
            state->ERRINT1 = rc;
            setField(state->ERRFILE, "ZSsetEnvLogfunc");
            return 1;
        }
    }
    return 0;
}

void CLOSESOLVERLOG(KSMTYPE* state) {
    // A kept log passes through here untouched, so callers cannot take it that the log is closed
    // afterwards.
    if (state->SOLVERLOGOPEN == 0 || state->SOLVERLOGKEEP != 0) return;
    if (state->SOLVERLOGCONSOLE == 0) {
        if (std::FILE* f = logFile(state)) std::fclose(f);
    }
    state->SOLVERLOGHANDLE = 0;
    blankField(state->SOLVERLOGNAME);
    state->SOLVERLOGCONSOLE = 0;
    state->SOLVERLOGOPEN = 0;
    state->SOLVERLOGKEEP = 0;
    state->SOLVERLOGLEVEL = 0;
    // The open flag is already 0, so SOLVERLOGCALLBACK drops a line that arrives during these
    // calls.
    if (state->ZSMODELHANDLE != 0) ZSSETMODELLOGFUNC(&state->ZSMODELHANDLE, nullptr, nullptr);
    if (state->ZSENVHANDLE != 0) ZSSETENVLOGFUNC(&state->ZSENVHANDLE, nullptr, nullptr);
}

std::int32_t OPENSOLVERLOG(KSMTYPE* state, const char* name, std::int32_t* append,
                           std::int32_t* keep, std::int32_t* level) {
    // Does nothing to a kept log, which is why the open flag is tested again below.
    if (state->SOLVERLOGOPEN != 0) CLOSESOLVERLOG(state);
    const std::string typed = trimmedName(name);
    if (typed.empty()) {
        setField(state->ERRFILE, std::string_view(name, ::strnlen(name, KSM_TEXTLEN)));
        return 1;
    }
    // A kept file log that is replaced would otherwise leak its stream; it is closed only
    // once the new log is in place, so a failed reopen leaves it working.
    std::FILE* replaced = state->SOLVERLOGOPEN != 0 && state->SOLVERLOGCONSOLE == 0 ? logFile(state)
                                                                                  : nullptr;
    if (isConsoleName(typed)) {
        // The console log writes to the command window; no file called CON is made.
        state->SOLVERLOGHANDLE = 0;
        blankField(state->SOLVERLOGNAME);
        state->SOLVERLOGOPEN = kTrue;
        state->SOLVERLOGCONSOLE = kTrue;
        // A console log is not kept, so the next CLOSESOLVERLOG ends it.
        state->SOLVERLOGKEEP = 0;
    } else {
        std::FILE* f = std::fopen(typed.c_str(), *append != 0 ? "a" : "w");
        if (f == nullptr) {
            setField(state->ERRFILE, typed);
            return 1;
        }
        // The stream is stored as an integer, and logFile turns it back into a pointer.
        state->SOLVERLOGHANDLE = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(f));
        setField(state->SOLVERLOGNAME, typed);
        state->SOLVERLOGOPEN = kTrue;
        state->SOLVERLOGCONSOLE = 0;
        state->SOLVERLOGKEEP = *keep != 0 ? kTrue : 0;
    }
    if (replaced != nullptr) std::fclose(replaced);
    // Only stored here; SETSOLVERLOGLEVEL hands it to the library.
    state->SOLVERLOGLEVEL = *level;
    return SETLOGCALLBACKS(state);
}

void SOLVERLOGCALLBACK(std::uint64_t, const char* line, void* userData) {
    WINDOZ();
    auto* state = static_cast<KSMTYPE*>(userData);
    if (state == nullptr || line == nullptr || state->SOLVERLOGOPEN == 0) return;
    // Copies of a raced solve log from their own threads; their lines must not interleave.
#pragma omp critical(kesmo_solver_log)
    {
        if (state->SOLVERLOGCONSOLE != 0) {
            const std::size_t n = ::strnlen(line, KSM_TEXTLEN);
            OptionCopies& o = state->OPTIONCOPIES;
            // Width and route are changed for this one line and put back after PRINTB, so that
            // other output keeps its settings.
            const std::int32_t savedWidth = o.LINLEN, savedRoute = o.OROUTE;
            o.LINLEN = KSM_TEXTLEN;
            o.OROUTE = 1;
            // Lines the library hands over without a line end get one, so that they do not
            // run together.
            const bool ended = n > 0 && line[n - 1] == '\n';
            // A line end already present is left out of the length, as PUTTEXT is asked for one:
            // "abc" and "abc\n" both give 3.
            std::int32_t len = static_cast<std::int32_t>(ended ? n - 1 : n), newline = 1;
            PUTTEXT(state, &state->SCREENCHANNEL, line, len, &newline);
            PRINTB();
            o.LINLEN = savedWidth;
            o.OROUTE = savedRoute;
        } else if (std::FILE* f = logFile(state)) {
            // Unlike the console, the file gets the line at its full length.
            std::fputs(line, f);
            const std::size_t n = std::strlen(line);
            if (n == 0 || line[n - 1] != '\n') std::fputc('\n', f);
        }
    }
}

void SETSOLVERLOGLEVEL(std::int32_t* pool, KSMTYPE* state) {
    // A closed log or a negative level counts as 0.
    const std::int32_t level =
        state->SOLVERLOGOPEN != 0 ? std::max(state->SOLVERLOGLEVEL, 0) : 0;
    std::int32_t rc = 0;
    // Clears these codes first, so that a level set for an earlier solve of another kind does not
    // linger in them. This also happens when no solve kind is set.
    for (const std::int32_t code : {6607, 5320, 4035, 2503, 1555}) setModelParam(state, code, 0, rc);
    const std::int32_t kind = state->SOLVECLASS;
    if (kind <= 0) return;
    std::int32_t code = 0, value = level;
    const std::int32_t cls = state->MODELCLASS;
    const bool lpClass = cls == 1 || cls == 2 || cls == 10;
    // The order decides: stages win over any kind, so kind 3 with 2 stages uses 6607. Kind 4 uses
    // 4035 for model classes 1, 2 and 10, and 2503 for the others.
    if (state->STOCSTAGES > 0) code = 6607;
    else if (kind == 1) code = 6416;
    else if (kind == 2 || (kind == 4 && !lpClass)) code = 2503;
    else if (kind == 3) code = 5320;
    else if (kind == 4) code = 4035;
    else if (kind == 5) {
        code = 1555;
        // This code gets at most 100: a level of 250 is sent as 100.
        value = std::min(level, 100);
    } else if (kind == 7) code = 8012;
    // Kind 6 and kinds above 7 have no code unless there are stages.
    if (code == 0) return;
    setModelParam(state, code, value, rc);
    std::int32_t reported = 0;
    ZSERRMSG(pool, state, &rc, &reported);
}

void CMDSOLVERLOG(std::int32_t* pool, KSMTYPE* state, std::int32_t* append) {
    char name[KSM_TEXTLEN + 1] = {};
    std::int32_t n = 0;
    GETFILEARG(state, name, &n);
    if (n <= 0) {
        CLOSESOLVERLOG(state);
        return;
    }
    // In bounds, as GETFILEARG returns at most KSM_TEXTLEN and the buffer has one more.
    name[n] = '\0';
    std::int32_t keep = kTrue, level = 1;
    const std::int32_t rc = OPENSOLVERLOG(state, name, append, &keep, &level);
    if (rc == 0) return;
    // A log the library refused is open and kept by now: the keep flag must not hold it.
    if (rc != 1) state->SOLVERLOGKEEP = 0;
    CLOSESOLVERLOG(state);
    std::int32_t err = rc == 1 ? kErrOpen : kErrLibrary;
    ERRMSH(pool, state, &err);
}

void CMDSOLVERPAR(std::int32_t* pool, KSMTYPE* state) {
    char name[KSM_TEXTLEN + 1] = {};
    std::int32_t n = 0;
    GETFILEARG(state, name, &n);
    name[n] = '\0';
    // Nonzero means success here, the reverse of OPENSOLVERLOG. An empty name is passed on as
    // well.
    if (SETPARFILE(state, name, &n) != 0) return;
    setField(state->ERRFILE, std::string_view(name, static_cast<std::size_t>(n)));
    std::int32_t err = kErrOpen;
    ERRMSH(pool, state, &err);
}

}  // extern "C"

// GETFILEARG for callers that want a string: leading blanks are gone already, and trailing blanks,
// tabs and carriage returns are removed here. No name gives an empty string.
std::string fileNameArgument(KSMTYPE* state) {
    char buffer[KSM_TEXTLEN + 1] = {};
    std::int32_t length = 0;
    GETFILEARG(state, buffer, &length);
    std::string name(buffer, static_cast<std::size_t>(std::clamp(length, 0, KSM_TEXTLEN)));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
        name.pop_back();
    return name;
}
