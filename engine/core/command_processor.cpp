/*
 * Runs the interactive command session: COMMND enters a loop that reads a line, matches the word
 * at the cursor against a packed name table and hands the slot number to a handler. Handlers and
 * readers share the KSMTYPE state, where the line stands twice, converted in CMDLINE and as typed
 * in CMDLINEORIG, under one 1-based cursor. The readers look from the character after the cursor,
 * so a handler first moves it there with CMDSKIPWORD or askArgument. The loop ends on QUIT, on an
 * exception or, in batch mode, after six bad commands in a row.
 */
#include "engine/core/command_processor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <dlfcn.h>

#include "engine/compiler/compile_commands.h"
#include "engine/core/command_input.h"
#include "engine/core/config.h"
#include "engine/core/file_units.h"
#include "engine/core/help_category.h"
#include "engine/core/hidden_models.h"
#include "engine/core/host.h"
#include "engine/core/model_commands.h"
#include "engine/core/output_channels.h"
#include "engine/core/text_numbers.h"
#include "engine/core/pool.h"
#include "engine/core/sensitivity_report.h"
#include "engine/core/small_reports.h"
#include "engine/core/timers.h"
#include "engine/core/unbuilt_commands.h"
#include "engine/datalinks/r_link.h"
#include "engine/solver/model_debugger.h"
#include "engine/datalinks/model_import.h"
#include "engine/datalinks/solver_log.h"
#include "engine/help/help_texts.h"
#include "engine/messages/errmsh.h"
#include "engine/core/solver_param_settings.h"
#include "engine/reports/banner.h"
#include "engine/reports/solution_report.h"
#include "engine/solver/matrix_picture.h"
#include "engine/solver/model_export.h"
#include "engine/solver/result_summary.h"
#include "engine/solver/parameter_commands.h"
#include "engine/solver/session_actions.h"
#include "engine/solver/session_commands.h"
#include "engine/solver/solve_info.h"
#include "engine/solver/solve_session.h"
#include "engine/solver/vector_model.h"

namespace {
// Packs the names end to end without separators: ENDS[s - 1] and ENDS[s] bound the name of slot s,
// counted from 1, with ENDS[0] left at zero. MODEL fills places 0 to 4 and LOOK 5 to 8, so ENDS[1]
// is 5 and ENDS[2] is 9. The three arrays run in parallel and must be extended together.
constexpr CommandTable makeCommandTable() {
    // The place in this list is the slot number used by enum Slot, so a name inserted in the
    // middle shifts the slots after it. A name must also not stand behind two longer names that
    // begin with it: matchCommand would return 118 at the second one before reaching the exact
    // match. GEN behind GENZ alone is found.
    constexpr const char* names[KSM_NUMCOMMANDS] = {
        "MODEL", "LOOK",   "QUIT",  "COM",     "CAT",    "TAKE",   "GO",        "DEL",
        "EXT",   "ALT",    "DIV",   "RVRT",    "REV",    "TRACE",  "EDIT",      "SOLU",
        "NONZ",  "SAVE",   "GENZ",  "GEN",     "HELP",   "PAGE",   "IPTOL",     "RANGE",
        "TERS",  "VERB",   "BAT",   "MEM",     "CLRMEM", "SMPS",   "a",         "PAUS",
        "TIME",  "MIN",    "MAX",   "BIP",     "WIDTH",  "HMODEL", "HIDE",      "SET",
        "b",     "c",      "FREEZE", "d",      "STATS",  "PICTURE", "RMPS",     "FRMPS",
        "DBUID", "DBPWD",  "DEBUG", "SMPI",    "INT",    "GIN",    "FREE",      "SLB",
        "SUB",   "APISET", "DUAL",  "VECTOR",  "XDETEQ", "SCENE",  "RMPI",      "SHOWNL",
        "HEXT",  "SLPF",   "RLPF",  "SOLVERLOG", "SOLVERPAR", "LISTFIX", "VERSION"};
    // The numbers count the groups of makeCategoryTable from 1: QUIT has 7, the group "Quit", and
    // LOOK has 3, "Display". A 0 matches none of those groups.
    constexpr std::int32_t categories[KSM_NUMCOMMANDS] = {
        2, 3, 7, 1, 1, 2, 5, 6, 6, 6, 4, 4, 0, 0, 0, 5, 5, 4, 0, 3, 1, 8, 0, 5,
        8, 8, 0, 1, 0, 4, 0, 3, 9, 0, 0, 0, 8, 0, 3, 8, 0, 0, 8, 0, 3, 3, 2, 2,
        8, 8, 5, 4, 0, 0, 0, 0, 0, 8, 3, 0, 3, 3, 2, 3, 0, 0, 2, 0, 0, 3, 1};
    // ALT lists the lines it changes, so it is refused while the model is hidden.
    constexpr std::int32_t hiddenOk[KSM_NUMCOMMANDS] = {
        1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1,
        1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1,
        1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1};
    CommandTable t{};
    std::int32_t end = 0;
    for (int k = 0; k < KSM_NUMCOMMANDS; ++k) {
        for (const char* c = names[k]; *c; ++c) t.NAMES[end++] = *c;
        t.ENDS[k + 1] = end;
        t.CATEGORY[k + 1] = categories[k];
        t.HIDDENOK[k + 1] = hiddenOk[k];
    }
    t.COUNT = KSM_NUMCOMMANDS;
    return t;
}

// Lays the names out in blank-filled cells of four characters, with ENDS counting cells, not
// characters. "Information" takes three cells, so "Input" starts at character 4 * 3 = 12 and its
// two cells run to character 19. A longer name may need its own end and the later ends raised, or
// the next name overwrites its tail.
constexpr CategoryTable makeCategoryTable() {
    constexpr const char* names[KSM_NUMCATEGORIES] = {
        "Information", "Input", "Display", "File Output", "Solution",
        "Problem Editing", "Quit", "System Parameters", "Miscellaneous"};
    constexpr std::int32_t ends[KSM_NUMCATEGORIES] = {3, 5, 7, 10, 12, 16, 17, 22, 26};
    CategoryTable t{};
    for (char& c : t.NAMES) c = ' ';
    for (int i = 0; i < KSM_NUMCATEGORIES; ++i) {
        std::int32_t at = 4 * (i == 0 ? 0 : ends[i - 1]);
        for (const char* c = names[i]; *c; ++c) t.NAMES[at++] = *c;
        t.ENDS[i + 1] = ends[i];
    }
    t.COUNT = KSM_NUMCATEGORIES;
    return t;
}

// Slots the command loop dispatches by number.
enum Slot : std::int32_t {
    // These values repeat by hand the places in the names list of makeCommandTable, counted from
    // 1, and nothing checks that the two agree. The slots from S_INT to S_SUB must stay adjacent,
    // because runCommand tests them as a range and the three commands between them have no
    // constant here.
    S_MODEL = 1, S_LOOK = 2, S_QUIT = 3, S_COM = 4, S_CAT = 5, S_TAKE = 6, S_GO = 7,
    S_DEL = 8, S_EXT = 9, S_ALT = 10, S_DIV = 11, S_RVRT = 12, S_REV = 13, S_TRACE = 14,
    S_EDIT = 15, S_SOLU = 16, S_NONZ = 17, S_SAVE = 18, S_GENZ = 19, S_HELP = 21,
    S_PAGE = 22, S_IPTOL = 23, S_TERS = 25, S_VERB = 26, S_BAT = 27, S_MEM = 28,
    S_CLRMEM = 29, S_PAUS = 32, S_TIME = 33, S_BIP = 36, S_WIDTH = 37, S_HIDE = 39,
    S_SET = 40, S_FREEZE = 43, S_DBUID = 49, S_DBPWD = 50, S_INT = 53, S_SUB = 57,
    S_RANGE = 24, S_STATS = 45, S_PICTURE = 46,
    S_DUAL = 59, S_VECTOR = 60, S_XDETEQ = 61, S_SCENE = 62, S_SOLVERLOG = 68,
    S_SOLVERPAR = 69, S_LISTFIX = 70, S_VERSION = 71, S_APISET = 58, S_DEBUG = 51,
    S_SMPS = 30, S_RMPS = 47, S_FRMPS = 48, S_SMPI = 52, S_RMPI = 63, S_SLPF = 66, S_RLPF = 67
};

// Model files read into the model text (RMPS, FRMPS, RMPI, RLPF).
CommandStatus loadModelFile(std::int32_t* pool, KSMTYPE* state, std::int32_t kind,
                            std::int32_t format) {
    return CMDLOADMP(pool, state, &kind, &format) == 0 ? CommandStatus::Done
                                                       : CommandStatus::Failed;
}

// The generated model written to a model file (SMPS, SMPI, SLPF).
CommandStatus writeModelFile(std::int32_t* pool, KSMTYPE* state, std::int32_t action) {
    CMDWRITEMODEL(pool, state, &action);
    return CommandStatus::Done;
}

// Lies just below the largest 32-bit integer, 2147483647. A double is compared with it before a
// cast to int32_t, since casting a value out of range is undefined.
constexpr std::int32_t INTLIMIT = 2147483640;

void printError(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

// The copy gives the text a terminating NUL, which a string_view need not have, and the by-value
// channel gives PUTLINE an address to take.
void writeLine(KSMTYPE* state, OUTCHANNEL channel, std::string_view text) {
    std::string line(text);
    PUTLINE(state, &channel, line.c_str(), static_cast<std::int32_t>(line.size()));
}

void writeBlank(KSMTYPE* state, OUTCHANNEL channel) { writeLine(state, channel, ""); }

// A right-justified integer field; asterisks when the value does not fit.
std::string intField(long long value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

std::string fixedField(double value, int width, int decimals) {
    char buf[64];
    // A value too long for the buffer is cut by snprintf at 63 characters. That is still longer
    // than the widths used here (20 and 5), so it ends as asterisks and never as a wrong number.
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
    std::string s = buf;
    if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
    return s;
}

// CMDLEN is forced into 0 to KSM_TEXTLEN before it bounds an index, so the readers below stay
// inside the line buffers even when the count is negative or too large.
std::int32_t lineLength(const KSMTYPE* state) { return std::clamp(state->CMDLEN, 0, KSM_TEXTLEN); }

char lineChar(const KSMTYPE* state, std::int32_t pos) {
    if (pos < 1 || pos > lineLength(state)) return ' ';
    return state->CMDLINE[pos - 1];
}

// The rest of the line as typed from position `from` on, without its surrounding blanks.
std::string typedRest(const KSMTYPE* state, std::int32_t from) {
    const std::int32_t len = lineLength(state);
    std::string s;
    // A position found in CMDLINE is used unchanged in CMDLINEORIG, which is how file names, pause
    // texts and the like keep their case.
    for (std::int32_t p = std::max(from, 1); p <= len; ++p) s += state->CMDLINEORIG[p - 1];
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

void dropLine(KSMTYPE* state) {
    state->CMDLEN = 0;
    state->CMDCURSOR = 0;
}

// Positions the cursor on the next word of the line, asking with `prompt` when none
// follows; then steps back one place so that the readers, which look from cursor + 1,
// start on that word. False when the answer is empty.
bool askArgument(KSMTYPE* state, const char* prompt) {
    // The length goes over in pairs of characters, rounded up. Prompts passed here should have an
    // even length, since for an odd one the count would take in the terminating NUL; hence the
    // trailing blank in some of them.
    std::int32_t pairs = static_cast<std::int32_t>((std::strlen(prompt) + 1) / 2);
    PROMPTLINE(state, prompt, &pairs);
    if (state->CMDLEN <= 0) return false;
    // An argument at position 7 leaves the cursor at 6, and the next reader starts at 7 again. For
    // a word at position 1 the cursor becomes 0, which the readers accept.
    state->CMDCURSOR = std::max(state->CMDCURSOR - 1, 0);
    return true;
}

// Input echo is switched off while a line that may hold a secret is read.
class EchoOff {
public:
    explicit EchoOff(KSMTYPE* state)
        : state_(state), batch_(state->BATCHMODE), echo_(state->OPTIONCOPIES.ECHOIN) {
        // Only a positive batch mode is lowered to 0; a zero or negative one keeps its value. The
        // destructor puts back both saved values, so changes made to them inside the scope are
        // lost.
        state_->BATCHMODE = std::min(batch_, 0);
        state_->OPTIONCOPIES.ECHOIN = 0;
    }
    // Runs also when an exception leaves the scope, so echoing cannot stay switched off after a
    // failed read.
    ~EchoOff() {
        state_->BATCHMODE = batch_;
        state_->OPTIONCOPIES.ECHOIN = echo_;
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    // Looks at the saved values, as the live ones are already switched off.
    bool wasOn() const { return batch_ > 0 || echo_ > 0; }

private:
    KSMTYPE* state_;
    std::int32_t batch_;
    std::int32_t echo_;
};

// The echo of a command line that the line reader would have written, with the
// argument of a password command replaced.
void echoCommandLine(KSMTYPE* state, bool maskArgument) {
    const std::int32_t len = lineLength(state);
    std::string line(state->CMDLINEORIG, static_cast<std::size_t>(len));
    if (maskArgument) {
        // Index of the command word's first character, counted from 0. The loop moves on to the
        // blank behind the word, and all from there on is replaced by a fixed number of asterisks,
        // so that not even the length of the argument shows. "DBPWD abc" is echoed as "DBPWD
        // ********", and "DBPWD" alone stays as it is.
        std::size_t at = static_cast<std::size_t>(std::max(state->CMDCURSOR - 1, 0));
        while (at < line.size() && line[at] != ' ') ++at;
        const bool hasArgument = line.find_first_not_of(' ', at) != std::string::npos;
        line = line.substr(0, at) + (hasArgument ? " ********" : "");
    }
    const std::string prompt(state->PROMPTCONT, 2);
    const std::size_t nb = line.find_first_not_of(' ', 1);
    const char first = nb == std::string::npos ? ' ' : line[nb];
    // A line that already carries the prompt character, as one copied from earlier output may, is
    // echoed without a second prompt. Otherwise the two prompt characters and at most 198
    // characters of the line are written, 200 together.
    const bool hasPrompt = first == prompt[0] && prompt[1] == ' ';
    const std::string echo = hasPrompt ? line : prompt + line.substr(0, 198);
    writeLine(state, state->SCREENCHANNEL, echo);
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The words that command names shorten ("TERSE" for TERS).
constexpr std::pair<std::string_view, std::string_view> kFullWords[] = {
    {"COM", "COMMANDS"},   {"CAT", "CATEGORY"},    {"CAT", "CATEGORIES"}, {"DEL", "DELETE"},
    {"EXT", "EXTEND"},     {"ALT", "ALTER"},       {"DIV", "DIVERT"},     {"REV", "REVERT"},
    {"SOLU", "SOLUTION"},  {"NONZ", "NONZEROES"},  {"NONZ", "NONZEROS"},  {"TERS", "TERSE"},
    {"VERB", "VERBOSE"},   {"BAT", "BATCH"},       {"MEM", "MEMORY"},     {"PAUS", "PAUSE"},
    {"STATS", "STATISTICS"}, {"RANGE", "RANGES"}, {"GEN", "GENERATE"},
};

// Whether `word`, which begins with the command name `name`, is that command: what
// follows the name must not be more letters, unless they go on spelling the word the
// name shortens. So "MODEL:" and "TERSE" are commands, "SETS:" and "GOO" are not.
bool leadsWithCommand(std::string_view name, std::string_view word) {
    // Counts the letters that run on from the name; a digit or punctuation mark ends the run. For
    // GEN and the word "GENER" the spelled part is "GENER", a beginning of GENERATE, so it is
    // accepted. "GENES" is no beginning of it and is refused.
    std::size_t letters = name.size();
    while (letters < word.size() && isLetter(word[letters])) ++letters;
    if (letters == name.size()) return true;
    const std::string_view spelled = word.substr(0, letters);
    for (const auto& [shortName, full] : kFullWords) {
        if (shortName == name && full.starts_with(spelled)) return true;
    }
    return false;
}

bool requireModel(std::int32_t* pool, KSMTYPE* state) {
    // On false the error is already reported and the line emptied, so a caller only has to return.
    if (state->NUMLINES > 0) return true;
    printError(pool, state, 5);
    dropLine(state);
    return false;
}

void writeOldNew(KSMTYPE* state, const std::string& oldValue, const std::string& newValue) {
    writeBlank(state, state->SCREENCHANNEL);
    writeLine(state, state->SCREENCHANNEL, " Old value:" + oldValue);
    writeLine(state, state->SCREENCHANNEL, " New value:" + newValue);
    writeBlank(state, state->SCREENCHANNEL);
}

}  // namespace

// Both tables are built at compile time, so they are ready before any run-time initialisation. A
// list of names that outgrows NAMES stops the build, because a write past an array is not allowed
// in a constant expression.
constinit const CommandTable CMDTABLE = makeCommandTable();
constinit const CategoryTable CMDCATEGORIES = makeCategoryTable();

std::string_view commandName(std::int32_t slot) {
    // A slot outside the table gives an empty view, which also keeps ENDS[slot - 1] from being
    // read at a negative index.
    if (slot < 1 || slot > CMDTABLE.COUNT) return {};
    const std::int32_t from = CMDTABLE.ENDS[slot - 1];
    return {CMDTABLE.NAMES + from, static_cast<std::size_t>(CMDTABLE.ENDS[slot] - from)};
}

// Returns a slot with error 0, or slot 0 with error 117 (no such command) or 118 (ambiguous). "LO"
// abbreviates LOOK alone and gives slot 2. "SOL" begins SOLU, SOLVERLOG and SOLVERPAR and gives
// 118. "TERSE" equals no name and abbreviates none, so it falls to the leading name TERS, slot 25.
// The comparison is case-sensitive, so the line must have been converted before.
CommandMatch matchCommand(std::string_view line, std::int32_t cursor) {
    const std::size_t start = cursor < 1 ? 0 : static_cast<std::size_t>(cursor - 1);
    std::size_t wordEnd = start;
    while (wordEnd < line.size() && line[wordEnd] != ' ' && line[wordEnd] != '\0') ++wordEnd;
    // The min keeps substr from throwing when the cursor stands beyond the end of the line; the
    // word is then empty.
    const std::string_view word = line.substr(std::min(start, line.size()), wordEnd - start);
    if (word.empty()) return {0, 117};
    // In slot order: the name typed in full wins; else the one name the word abbreviates;
    // else the first name the word begins with, unless other letters follow it: a
    // mistyped word never runs another command.
    std::int32_t candidate = 0;
    std::int32_t leading = 0;
    for (std::int32_t slot = 1; slot <= CMDTABLE.COUNT; ++slot) {
        const std::string_view name = commandName(slot);
        // An abbreviation found earlier does not end the search, because the exact name may still
        // follow: for "GEN" the loop first notes GENZ as candidate and then returns GEN at the
        // next slot.
        if (name == word) return {slot, 0};
        if (name.size() > word.size() && name.substr(0, word.size()) == word) {
            if (candidate != 0) return {0, 118};
            candidate = slot;
        } else if (leading == 0 && name.size() < word.size() && word.substr(0, name.size()) == name &&
                   leadsWithCommand(name, word)) {
            leading = slot;
        }
    }
    if (candidate != 0) return {candidate, 0};
    if (leading != 0) return {leading, 0};
    return {0, 117};
}

// ---------------------------------------------------------------------------------------
// Command-line readers.

std::int32_t CMDSKIPWORD(KSMTYPE* state, std::int32_t flag) {
    // Starts one place behind the cursor, so with the cursor on the first letter of a word it runs
    // to the blank that ends the word. For "LOOK ALL" and cursor 1 the result is 5, and the next
    // reader begins at 6. A second call from 5 would jump over ALL to 9, one past the end, so a
    // handler should skip the command word only once. Bit 0 of the flag decides whether the cursor
    // moves too.
    const std::int32_t len = lineLength(state);
    std::int32_t p = state->CMDCURSOR + 1;
    if (p <= len && state->CMDLINE[p - 1] != ' ') {
        while (p <= len && state->CMDLINE[p - 1] != ' ') ++p;
    }
    if (p > len + 1) p = len + 1;
    if (flag & 1) state->CMDCURSOR = p;
    return p;
}

void CMDWORD(KSMTYPE* state, char* text, std::int32_t* length) {
    // The word under the cursor is passed over first; what follows is joined without its blanks up
    // to a '!', so "A B" becomes "AB". The text gets no terminating NUL and may need as many
    // places as the line has.
    CMDSKIPWORD(state, 1);
    const std::int32_t len = lineLength(state);
    *length = 0;
    for (std::int32_t p = state->CMDCURSOR + 1; p <= len; ++p) {
        const char c = state->CMDLINE[p - 1];
        if (c == '!') break;
        if (c != ' ') text[(*length)++] = c;
    }
}

void CMDWORDPAREN(KSMTYPE* state, char* text, std::int32_t* length) {
    // Works as CMDWORD does, but keeps one blank between words outside parentheses. Behind the
    // command word, "X( 1, 2)  Y" becomes "X(1,2) Y". Blanks before the first word drop out
    // because the previous character starts as a blank, and one at the end is cut off after the
    // loop.
    CMDSKIPWORD(state, 1);
    const std::int32_t len = lineLength(state);
    *length = 0;
    int depth = 0;
    char previous = ' ';
    for (std::int32_t p = state->CMDCURSOR + 1; p <= len; ++p) {
        const char c = state->CMDLINE[p - 1];
        if (c == '!') break;
        if (c == '(') ++depth;
        // A stray ')' must not take the depth below zero, or the test for depth 0 would fail and
        // the later words would run together.
        if (c == ')') depth = std::max(depth - 1, 0);
        if (c != ' ') {
            text[(*length)++] = c;
        } else if (previous != ' ' && depth == 0) {
            text[(*length)++] = ' ';
        }
        previous = c;
    }
    while (*length > 0 && text[*length - 1] == ' ') --*length;
}

void CMDQUOTED(KSMTYPE* state, char* text, std::int32_t* length) {
    // Kept for the case that no complete quoted text follows: the cursor must then still stand on
    // the command word, so that the caller can read the rest in another way.
    const std::int32_t saved = state->CMDCURSOR;
    const std::int32_t len = lineLength(state);
    *length = 0;
    const std::int32_t blank = CMDSKIPWORD(state, 0);
    // The quote must follow exactly one place after the blank that ends the word, and only the
    // same kind of quote closes it. For "SOLU 'AB'" with cursor 1 the blank is at 5, the opening
    // quote at 6 and the closing one at 9, giving length 9 - 5 - 2 = 2. An empty pair of quotes
    // also gives length 0, but moves the cursor to the closing quote.
    const char open = lineChar(state, blank + 1);
    if (blank + 1 <= len && (open == '\'' || open == '"')) {
        for (std::int32_t p = blank + 2; p <= len; ++p) {
            if (state->CMDLINE[p - 1] == open) {
                *length = p - blank - 2;
                std::memcpy(text, state->CMDLINE + blank + 1, static_cast<std::size_t>(*length));
                state->CMDCURSOR = p;
                return;
            }
        }
    }
    *length = 0;
    state->CMDCURSOR = saved;
}

void CMDNUMBER(KSMTYPE* state, std::int32_t* status, double* value) {
    std::int32_t p = state->CMDCURSOR;
    std::int32_t end = lineLength(state);
    TXT2NM(state, state->CMDLINE, &p, &end, status, value);
    // Without a number the cursor stays put, so the caller can try another reading at the same
    // place.
    if (*status == NUM_READ) state->CMDCURSOR = p;
}

void CMDSIGN(KSMTYPE* state, double* sign) {
    const std::int32_t len = lineLength(state);
    // Looks past blanks for a '+' or '-' and puts the cursor on it, so that CMDNUMBER goes on
    // behind it. With neither there the sign is 0 and the cursor does not move, which lets a
    // caller tell "no sign" from "plus".
    std::int32_t p = state->CMDCURSOR + 1;
    while (p <= len && state->CMDLINE[p - 1] == ' ') ++p;
    *sign = 0;
    if (p > len) return;
    if (state->CMDLINE[p - 1] == '+') *sign = 1.0;
    if (state->CMDLINE[p - 1] == '-') *sign = -1.0;
    if (*sign != 0) state->CMDCURSOR = p;
}

void CMDLINENUM(KSMTYPE* state, std::int32_t* line) {
    const std::int32_t saved = state->CMDCURSOR;
    std::int32_t status = 0;
    double value = 0;
    CMDNUMBER(state, &status, &value);
    *line = 0;
    // Only whole numbers from 1 to NUMLINES count as line numbers; 2.5, 0 or a number past the
    // last line leaves line at 0 and the cursor where it was. The range is checked before the
    // cast.
    if (status == 0 && value < INTLIMIT && value == std::floor(value) && value >= 1 &&
        value <= state->NUMLINES) {
        *line = static_cast<std::int32_t>(value);
        // Steps on by one place after the number, but at most to one past the end of the line.
        state->CMDCURSOR = std::min(state->CMDCURSOR + 1, lineLength(state) + 1);
        return;
    }
    state->CMDCURSOR = saved;
}

void CMDNEXTCHR(KSMTYPE* state, char* character) {
    std::int32_t length = lineLength(state);
    std::int32_t end = length;
    NEXTNBCHR(state->CMDLINE, &length, &state->CMDCURSOR, &end, character);
}

void NEXTNBCHR(const char* text, std::int32_t*, std::int32_t* position, std::int32_t* end,
               char* character) {
    // The search begins behind the given position and includes the end. When only blanks remain,
    // the position becomes end + 1 and the character a blank, so repeated calls go through a text
    // and then stop.
    for (std::int32_t p = std::max(*position + 1, 1); p <= *end; ++p) {
        if (text[p - 1] != ' ') {
            *position = p;
            *character = text[p - 1];
            return;
        }
    }
    *position = *end + 1;
    *character = ' ';
}

void UPCASECOPY(char* text, std::int32_t*, std::int32_t* count, char* copy) {
    for (std::int32_t i = 0; i < *count; ++i) {
        // The original character is saved before the text is converted in place, so copy must be a
        // separate buffer with room for count characters. Only the letters a to z change, whatever
        // the locale.
        copy[i] = text[i];
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
    }
}

std::int32_t STRAPPEND(char* text, const char* addition) {
    const std::size_t n = std::strlen(text);
    const std::size_t m = std::strlen(addition);
    // Both lengths are taken before anything is written, and memmove allows the two texts to
    // overlap: appending a text to itself overwrites its own terminator while that is still part
    // of the source. The caller must provide room for n + m + 1 characters.
    std::memmove(text + n, addition, m + 1);
    return static_cast<std::int32_t>(n + m);
}

// ---------------------------------------------------------------------------------------
// Small exports.

extern "C" {
void SETSTABILITY(KSMTYPE* state, std::int32_t* flag) {
    state->STABILITY = *flag;
    // The second flag is the bitwise complement: the 0 passed while waiting for a command becomes
    // -1, and the -1 passed while one runs becomes 0.
    std::int32_t complement = ~*flag;
    SETKESMOSTABILITYFLAG(&complement);
}

// The function address is cleared with the handle, as it points into the library just closed. With
// the handle at 0 a second call closes nothing.
void FREELIBRARY(KSMTYPE* state) {
    if (state->USERDLL != 0) dlclose(reinterpret_cast<void*>(static_cast<std::intptr_t>(state->USERDLL)));
    state->USERDLL = 0;
    state->USERFUNCPTR = 0;
}

void BLANKTEXT(char* text, std::int32_t*, std::int32_t* count, std::int32_t* width) {
    if (*width > 0) std::memset(text, ' ', static_cast<std::size_t>(*width));
    *count = 0;
}

void DBUSER(KSMTYPE* state, std::int32_t* direction, char* userId, char* password) {
    // At most 127 characters are kept, so with its terminator a field needs 128 places. When
    // fetching, the caller's buffers need room for cap + 1 characters. A longer input is cut
    // without a message.
    const std::int32_t cap = std::clamp(state->DBFIELDMAX, 0, 127);
    auto store = [cap](const char* from, char* field, std::int32_t* length) {
        const std::int32_t n = static_cast<std::int32_t>(strnlen(from, static_cast<std::size_t>(cap)));
        std::memcpy(field, from, static_cast<std::size_t>(n));
        field[n] = '\0';
        *length = n;
    };
    auto fetch = [cap](const char* field, std::int32_t length, char* to) {
        const std::int32_t n = std::clamp(length, 0, cap);
        std::memcpy(to, field, static_cast<std::size_t>(n));
        to[n] = '\0';
    };
    // Direction 1 stores the caller's texts in the state; any other value copies the stored ones
    // out.
    if (*direction == 1) {
        store(userId, state->DBUSERID, &state->DBUSERLEN);
        store(password, state->DBPASSWORD, &state->DBPWDLEN);
    } else {
        fetch(state->DBUSERID, state->DBUSERLEN, userId);
        fetch(state->DBPASSWORD, state->DBPWDLEN, password);
    }
}
}

// ---------------------------------------------------------------------------------------
// The commands.

namespace {
// A number argument with its optional sign; false when no number follows.
bool signedNumber(KSMTYPE* state, double& value) {
    double sign = 0;
    CMDSIGN(state, &sign);
    // CMDSIGN reports a missing sign as 0, which would wipe out the number in the product below.
    if (sign == 0) sign = 1;
    std::int32_t status = 0;
    double number = 0;
    CMDNUMBER(state, &status, &number);
    // The argument keeps its old value here, but a sign already read stays consumed.
    if (status != 0) return false;
    value = sign * number;
    return true;
}

void traceCommand(KSMTYPE* state) {
    if (!askArgument(state, "Trace level?")) return;
    double value = 0;
    if (!signedNumber(state, value)) return;
    // Levels above 5 are lowered to 5 and fractions cut toward zero: 7.9 gives 5, 2.7 gives 2 and
    // -1.5 gives -1. Negative levels are allowed, and the bound on the next statement only keeps
    // the cast within range.
    const double level = std::trunc(std::min(value, 5.0));
    const std::int32_t newLevel =
        static_cast<std::int32_t>(std::max(level, -static_cast<double>(INTLIMIT)));
    writeOldNew(state, intField(state->TRACELEVEL, 8), intField(newLevel, 8));
    state->TRACELEVEL = newLevel;
}

void pageCommand(std::int32_t* pool, KSMTYPE* state) {
    CMDSKIPWORD(state, 1);
    if (!askArgument(state, "Page length?")) {
        printError(pool, state, 61);
        return;
    }
    std::int32_t status = 0;
    double value = 0;
    CMDNUMBER(state, &status, &value);
    // Zero is an accepted length; a fraction is dropped by the cast below.
    if (status != 0 || value < 0 || value > INTLIMIT) {
        printError(pool, state, 61);
        dropLine(state);
        return;
    }
    const auto newLength = static_cast<std::int32_t>(value);
    writeOldNew(state, intField(state->OPTIONCOPIES.LENPAG, 8), intField(newLength, 8));
    state->OPTIONCOPIES.LENPAG = newLength;
}

void widthCommand(std::int32_t* pool, KSMTYPE* state) {
    if (!askArgument(state, "Terminal width? ")) {
        printError(pool, state, 61);
        return;
    }
    std::int32_t status = 0;
    double value = 0;
    CMDNUMBER(state, &status, &value);
    // The limits apply to the number without its fraction, so 64.9 is accepted and sets 64, while
    // 63.9 counts as 63 and is refused.
    const double whole = std::trunc(value);
    if (status != 0 || std::fabs(value) >= INTLIMIT || whole < 64 || whole > state->LINECAP) {
        // The message for error 106 takes its two limits from these fields, so they are set before
        // the call.
        state->ERRINT1 = 64;
        state->ERRINT2 = state->LINECAP;
        printError(pool, state, 106);
        dropLine(state);
        return;
    }
    const auto newWidth = static_cast<std::int32_t>(whole);
    writeOldNew(state, intField(state->OPTIONCOPIES.LINLEN, 8), intField(newWidth, 8));
    state->OPTIONCOPIES.LINLEN = newWidth;
}

void iptolCommand(std::int32_t* pool, KSMTYPE* state) {
    if (!askArgument(state, "IPTOL?")) {
        printError(pool, state, 61);
        return;
    }
    std::int32_t status = 0;
    double value = 0;
    CMDNUMBER(state, &status, &value);
    if (status != 0 || value < 0 || value > 1) {
        printError(pool, state, 61);
        dropLine(state);
        return;
    }
    // The old value is formatted before the assignment that follows; the other setting commands
    // keep the same order.
    writeOldNew(state, fixedField(state->OPTIONCOPIES.IPTOLR, 20, 8), fixedField(value, 20, 8));
    state->OPTIONCOPIES.IPTOLR = value;
}

void timeCommand(KSMTYPE* state) {
    double now = 0;
    std::int32_t today = 0;
    CLOCKSEC(&now);
    // The day number is needed because the clock alone falls back at midnight. Started at 86390
    // seconds and asked at 20 seconds of the next day, the command finds 86400 + 20 - 86390 = 30
    // seconds. A clock set back gives 0, not a negative time.
    TODAYNUM(&today);
    const double elapsed =
        std::max((today - state->STARTDAY) * 86400.0 + now - state->STARTSECS, 0.0);
    // Hours and minutes are cut to whole numbers and the remainder carried on: 3725.5 seconds are
    // 1 hour, then 2 minutes, then 5.50 seconds, shown as "   1: 2: 5.50".
    const auto hours = static_cast<long long>(elapsed / 3600);
    const double rest = elapsed - static_cast<double>(hours) * 3600;
    const auto minutes = static_cast<long long>(rest / 60);
    const double seconds = rest - static_cast<double>(minutes) * 60;
    writeBlank(state, state->CUROUTPUT);
    writeLine(state, state->CUROUTPUT,
              "  Cumulative HR:MIN:SEC =" + intField(hours, 4) + ":" + intField(minutes, 2) +
                  ":" + fixedField(seconds, 5, 2));
    writeBlank(state, state->CUROUTPUT);
}

void divCommand(std::int32_t* pool, KSMTYPE* state) {
    const std::int32_t after = CMDSKIPWORD(state, 1);
    // The file name comes from the line as typed, because upper and lower case name different
    // files on Linux.
    const std::string name = typedRest(state, after);
    std::int32_t length = static_cast<std::int32_t>(name.size());
    std::int32_t status = 0;
    DODIVE(state, &length, name.c_str(), "wt", &status);
    if (status == 1) printError(pool, state, 138);
    if (status == 2) printError(pool, state, 139);
    dropLine(state);
}

void pauseCommand(std::int32_t* pool, KSMTYPE* state) {
    // The word is any leading part of PAUSE; the pause text follows it as typed.
    constexpr std::string_view word = "PAUSE";
    std::int32_t p = state->CMDCURSOR;
    std::size_t i = 0;
    // The cursor is on the command's first letter. Each letter that still agrees with PAUSE is
    // passed over, so PAU, PAUS and PAUSE all end at the right place. For "PAUS Look here" the
    // text becomes "Look here".
    while (i < word.size() && lineChar(state, p) == word[i]) {
        ++p;
        ++i;
    }
    std::string text = typedRest(state, p);
    std::int32_t length = static_cast<std::int32_t>(text.size());
    std::int32_t count = length;
    const std::int64_t savedInput = state->CMDINPUT;
    // The answer has to come from the console. With a command file as the current input, its next
    // line would be taken as the reply.
    state->CMDINPUT = state->CONSOLECHANNEL;
    const std::int32_t answer = PAWS(state, text.c_str(), &length, &count);
    if (answer & 1) {
        printError(pool, state, 73);
        // The input must be back in place before CLOSETAKES runs, since that closes the stream in
        // CMDINPUT as well as those on the stack, and then makes the console current itself.
        state->CMDINPUT = savedInput;
        CLOSETAKES(state);
    } else {
        state->CMDINPUT = savedInput;
    }
}

// DBUID and DBPWD: the rest of the line as typed, at most DBFIELDMAX characters.
void databaseLoginCommand(KSMTYPE* state, bool password) {
    char* field = password ? state->DBPASSWORD : state->DBUSERID;
    // A reference, so that the assignment below updates the stored length of whichever field was
    // chosen.
    std::int32_t& length = password ? state->DBPWDLEN : state->DBUSERLEN;
    bool answered = false;
    if (password) {
        EchoOff quiet(state);
        answered = askArgument(state, "Database password?");
    } else {
        answered = askArgument(state, "Database user id? ");
    }
    const std::int32_t cap = std::clamp(state->DBFIELDMAX, 0, 127);
    std::int32_t n = 0;
    if (answered) {
        // askArgument left the cursor one place before the argument. For "DBUID smith" the
        // argument starts at 7 and the line ends at 11, so 11 - 7 + 1 = 5 characters are copied,
        // in the case they were typed.
        const std::int32_t from = state->CMDCURSOR + 1;
        n = std::clamp(lineLength(state) - from + 1, 0, cap);
        std::memcpy(field, state->CMDLINEORIG + from - 1, static_cast<std::size_t>(n));
    }
    // Without an answer n is still 0, so the command then clears the value stored before.
    field[n] = '\0';
    length = n;
    if (password) {
        // Leave nothing of the secret in the line buffers that messages may show.
        std::memset(state->CMDLINE, ' ', KSM_TEXTLEN);
        std::memset(state->CMDLINEORIG, ' ', KSM_TEXTLEN);
    }
    dropLine(state);
}

void freezeCommand(std::int32_t* pool, KSMTYPE* state) { FREEZE(pool, state); }

void lookCommand(std::int32_t* pool, KSMTYPE* state) {
    if (!requireModel(pool, state)) return;
    CMDSKIPWORD(state, 1);
    std::int32_t first = 0, last = 0;
    GETROWRANGE(pool, state, &first, &last);
    // A first line below 1 means that no range was found, and nothing is listed.
    if (first < 1) return;
    state->MORECOUNT = 0;
    writeBlank(state, state->CUROUTPUT);
    std::int32_t form = 0, keyLen = 0, frame = 0, firstOnly = 0, numbers = 1, indent = 0;
    LOOK2(pool, state, &first, &last, &form, " ", &keyLen, &frame, &firstOnly, &numbers,
          &indent);
    writeBlank(state, state->CUROUTPUT);
}

CommandStatus saveCommand(std::int32_t* pool, KSMTYPE* state) {
    if (!requireModel(pool, state)) return CommandStatus::Failed;
    // A model that cannot be saved is refused before any file is asked for or touched.
    if (state->MODELHIDDEN > 0 && !hiddenTextSavable(pool, state)) {
        dropLine(state);
        reportHiddenSave(pool, state, 2);
        return CommandStatus::Failed;
    }
    ReplacingFile file;
    if (!file.ask(state)) return CommandStatus::Failed;
    const OUTCHANNEL saved = state->CUROUTPUT;
    // LOOK2 writes to the current output, so pointing that at the new file turns the listing into
    // the saved model. The old channel has to be put back before any message or later command
    // writes, or their text would land in the file.
    state->CUROUTPUT = streamChannel(file.stream());
    std::int32_t status = 0;
    if (state->MODELHIDDEN > 0) {
        WRITEHIDDEN(pool, state, state->HIDEPWD, &state->HIDEPWDLEN, &status);
    } else {
        std::int32_t first = 1, last = state->NUMLINES;
        std::int32_t form = 0, keyLen = 0, frame = 1, firstOnly = 0, numbers = 1, indent = 0;
        LOOK2(pool, state, &first, &last, &form, " ", &keyLen, &frame, &firstOnly, &numbers,
              &indent);
    }
    state->CUROUTPUT = saved;
    // The commit is tried only after the text was written without error; if it fails, status 3
    // goes to the report. After a failed write the file is not committed.
    if (status == 0 && !file.commit(state)) status = 3;
    reportHiddenSave(pool, state, status);
    return status == 0 ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus solutionCommand(std::int32_t* pool, KSMTYPE* state, std::int32_t slot) {
    if (!requireModel(pool, state)) return CommandStatus::Failed;
    if (state->LASTROW <= 0 && state->GENROWCOUNT <= 0) {
        printError(pool, state, 104);
        dropLine(state);
        return CommandStatus::Failed;
    }
    char heading[KSM_TEXTLEN + 1] = {};
    char names[KSM_TEXTLEN + 1] = {};
    std::int32_t headingLen = 0, namesLen = 0;
    // The quoted heading has to be read before the names. If there is one, the cursor ends on its
    // closing quote and CMDWORDPAREN goes on from there; if not, the cursor is still on the
    // command word, which CMDWORDPAREN then passes over.
    CMDQUOTED(state, heading, &headingLen);
    if (headingLen > 0) {
        // The heading is shown as typed: take it from the unconverted line when the two
        // lines agree at its place.
        const std::int32_t first = state->CMDCURSOR - headingLen - 1;  // 0-based
        // For "SOLU 'Ab'" the closing quote is at 9, so the heading starts at index 9 - 2 - 1 = 6
        // of the typed line. Should one character differ by more than its case, the converted
        // heading is kept.
        bool same = first >= 0;
        for (std::int32_t k = 0; same && k < headingLen; ++k) {
            char c = state->CMDLINEORIG[first + k];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            same = c == heading[k];
        }
        if (same) std::memcpy(heading, state->CMDLINEORIG + first, static_cast<std::size_t>(headingLen));
    }
    CMDWORDPAREN(state, names, &namesLen);
    std::int32_t summary = 0;
    // Without a heading the result summary comes first, and OUTSOL is told so through summary =
    // -1.
    if (headingLen < 1) {
        RESULTSUMMARY(pool, state);
        summary = -1;
    }
    if (state->SOLSTATUS != 12) {
        std::int32_t all = slot == S_SOLU ? 1 : 0, stochastic = 0;
        OUTSOL(pool, state, &all, heading, &headingLen, names, &namesLen, &summary, &stochastic);
    }
    return CommandStatus::Done;
}

CommandStatus oldSyntaxLineCommand(std::int32_t* pool, KSMTYPE* state, std::int32_t) {
    if (!requireModel(pool, state)) return CommandStatus::Failed;
    // COMMND sets OLDSYNTAX to 0 at the start of a session, so these words are refused with error
    // 61 until something raises it.
    if (state->OLDSYNTAX < 1 || state->MODELHIDDEN > 0) {
        printError(pool, state, 61);
        dropLine(state);
        return CommandStatus::Failed;
    }
    return appendCommandLine(pool, state);
}

void categoryCommand(std::int32_t* pool, KSMTYPE* state, std::int32_t namesOnly) {
    OUTCHANNEL screen = state->SCREENCHANNEL;
    HELPCATEGORY(pool, state, &screen, &namesOnly);
    // The text goes to the screen first and is repeated only when output is diverted; without this
    // test it would show twice on the screen.
    if (state->CUROUTPUT != state->SCREENCHANNEL) {
        OUTCHANNEL current = state->CUROUTPUT;
        HELPCATEGORY(pool, state, &current, &namesOnly);
    }
}

// DUAL, XDETEQ and SCENE: the dual, the deterministic equivalent or one scenario of the
// model, shown as model text by the solve session.
CommandStatus derivedModelCommand(std::int32_t* pool, KSMTYPE* state, std::int32_t slot) {
    std::int32_t action = slot == S_DUAL ? 12 : 16, option = 0;
    if (slot == S_SCENE) {
        // An empty answer or one that is no number counts as done, not as failed, and leaves the
        // model alone.
        if (!askArgument(state, "Scenario index? ")) return CommandStatus::Done;
        double index = 0;
        if (!signedNumber(state, index)) return CommandStatus::Done;
        const double whole = std::trunc(index);
        // The index may differ from a whole number by rounding only: 2.000001 is taken as 2, while
        // 2.5 is refused with error 61. The size is checked before the cast below.
        if (std::fabs(index - whole) > 0.00001 || std::fabs(whole) >= INTLIMIT) {
            printError(pool, state, 61);
            dropLine(state);
            return CommandStatus::Failed;
        }
        action = 19;
        option = static_cast<std::int32_t>(whole);
    }
    std::int32_t nsub = 0, outline = 0, len = 0, flags = 1;
    std::int32_t subs[1] = {0};
    return SOLVER(pool, state, &action, &nsub, subs, &outline, &option, "", &len, &flags) != 0
               ? CommandStatus::Done
               : CommandStatus::Failed;
}

// A command that is one action of the solve session on the whole model.
CommandStatus solverActionCommand(std::int32_t* pool, KSMTYPE* state, std::int32_t action) {
    std::int32_t nsub = 0, outline = 0, option = 0, len = 0, flags = 1;
    std::int32_t subs[1] = {0};
    return SOLVER(pool, state, &action, &nsub, subs, &outline, &option, "", &len, &flags) != 0
               ? CommandStatus::Done
               : CommandStatus::Failed;
}

CommandStatus runCommand(std::int32_t* pool, KSMTYPE* state, std::int32_t slot) {
    // The two groups of commands handled elsewhere are asked first, and a slot they answer never
    // reaches the switch. A case added below for such a slot would have no effect.
    if (const auto status = runModelTextCommand(pool, state, slot)) return *status;
    if (const auto status = runCompileCommand(pool, state, slot)) return *status;
    switch (slot) {
    case S_QUIT:
        PRINTB();
        return CommandStatus::Quit;
    case S_COM: categoryCommand(pool, state, 0); break;
    case S_CAT: categoryCommand(pool, state, 1); break;
    case S_TAKE: TAKECMD(state); break;
    case S_LOOK: lookCommand(pool, state); break;
    case S_DIV: divCommand(pool, state); break;
    case S_RVRT:
    case S_REV: DORVRT(state); break;
    case S_TRACE: traceCommand(state); break;
    case S_SOLU:
    case S_NONZ: return solutionCommand(pool, state, slot);
    case S_RANGE:
        if (!requireModel(pool, state)) return CommandStatus::Failed;
        DORANGE(pool, state);
        break;
    case S_STATS:
        if (!requireModel(pool, state)) return CommandStatus::Failed;
        if (state->MODELHIDDEN > 0) {
            printError(pool, state, 111);
            return CommandStatus::Failed;
        }
        return solverActionCommand(pool, state, 4);
    case S_LISTFIX:
        if (state->MODELHIDDEN > 0) {
            printError(pool, state, 111);
            return CommandStatus::Failed;
        }
        return solverActionCommand(pool, state, 26);
    case S_SAVE: return saveCommand(pool, state);
    case S_GENZ:
        printError(pool, state, 61);
        dropLine(state);
        return CommandStatus::Failed;
    case S_PAGE: pageCommand(pool, state); break;
    case S_IPTOL: iptolCommand(pool, state); break;
    case S_TERS: state->OPTIONCOPIES.OUTLEVEL = 1; break;
    case S_VERB: state->OPTIONCOPIES.OUTLEVEL = 0; break;
    case S_BAT:
        // From 0 the mode goes to 1, and from 1 back to 0, so the command works as a switch
        // between the two.
        state->BATCHMODE = state->BATCHMODE <= 0 ? 1 - state->BATCHMODE : state->BATCHMODE - 1;
        break;
    case S_MEM: MEMSTATS(state); break;
    case S_CLRMEM: INTMEM(pool, state); break;
    case S_PAUS: pauseCommand(pool, state); break;
    case S_TIME: timeCommand(state); break;
    case S_BIP: BIPCMD(state); break;
    case S_WIDTH: widthCommand(pool, state); break;
    case S_SET: SETCMD(pool, state); break;
    case S_FREEZE: freezeCommand(pool, state); break;
    case S_DBUID: databaseLoginCommand(state, false); break;
    case S_DBPWD: databaseLoginCommand(state, true); break;
    case S_VERSION:
        writeBlank(state, state->CUROUTPUT);
        BANNER(pool, state);
        break;
    case S_SOLVERLOG: {
        std::int32_t append = -1;
        CMDSOLVERLOG(pool, state, &append);
        break;
    }
    case S_SOLVERPAR: CMDSOLVERPAR(pool, state); break;
    case S_RMPS: return loadModelFile(pool, state, MPFILE_MPS, 1);
    case S_FRMPS: return loadModelFile(pool, state, MPFILE_MPS, 0);
    case S_RMPI: return loadModelFile(pool, state, MPFILE_MPI, 1);
    case S_RLPF: return loadModelFile(pool, state, MPFILE_LP, 1);
    case S_SMPS: return writeModelFile(pool, state, 3);
    case S_SMPI:
    case S_SLPF: return writeModelFile(pool, state, 7);
    case S_APISET: APISETCMD(pool, state); break;
    case S_PICTURE: PICTURECMD(pool, state); break;
    case S_DEBUG: {
        const std::int32_t fromCommand = 0, count = 0;
        std::int32_t none = 0;
        DODEBUG(pool, state, &fromCommand, &count, &none);
        break;
    }
    case S_VECTOR:
        if (!requireModel(pool, state)) return CommandStatus::Failed;
        return (VECTORCMD(pool, state) & 1) != 0 ? CommandStatus::Done : CommandStatus::Failed;
    case S_DUAL:
    case S_XDETEQ:
    case S_SCENE:
        if (!requireModel(pool, state)) return CommandStatus::Failed;
        return derivedModelCommand(pool, state, slot);
    default:
        // Covers INT, GIN, FREE, SLB and SUB, slots 53 to 57. Slots not handled by then go to
        // runUnbuiltCommand, which supplies the status.
        if (slot >= S_INT && slot <= S_SUB) return oldSyntaxLineCommand(pool, state, slot);
        return runUnbuiltCommand(pool, state, slot);
    }
    return CommandStatus::Done;
}

void reportBadCommand(std::int32_t* pool, KSMTYPE* state, std::int32_t error) {
    // The typed text from the cursor, at most 64 characters, goes into the message.
    std::memset(state->ERRFILE, ' ', KSM_TEXTLEN);
    state->ERRFILE[KSM_TEXTLEN] = '\0';
    // A cursor of 0 is read as position 1. When it stands past the end of the line, n becomes 0
    // and the message field stays blank.
    const std::int32_t from = std::max(state->CMDCURSOR, 1);
    const std::int32_t n = std::clamp(lineLength(state) - from + 1, 0, 64);
    std::memcpy(state->ERRFILE, state->CMDLINE + from - 1, static_cast<std::size_t>(n));
    printError(pool, state, error);
}

// A help text on the screen and, while output is diverted, in the divert file too.
void showHelp(std::int32_t* pool, KSMTYPE* state, std::int32_t command) {
    OUTCHANNEL screen = state->SCREENCHANNEL;
    HELPCMD(pool, state, &command, &screen);
    if (state->CUROUTPUT != state->SCREENCHANNEL) {
        OUTCHANNEL current = state->CUROUTPUT;
        HELPCMD(pool, state, &command, &current);
    }
}

// The word after HELP; the cursor is left on it. False when nothing follows.
bool stepToHelpWord(KSMTYPE* state) {
    const std::int32_t after = CMDSKIPWORD(state, 0);
    // A '!' starts a comment, so "HELP ! note" counts as HELP without a word. The cursor moves
    // only on success, because the loop then matches the word at that place as a command name.
    std::int32_t p = after;
    while (p <= lineLength(state) && lineChar(state, p) == ' ') ++p;
    if (p > lineLength(state) || lineChar(state, p) == '!') return false;
    state->CMDCURSOR = p;
    return true;
}

// Reads the next command line, echoing it here rather than in the line reader so that
// the argument of a password command never reaches any output.
void readCommandLine(KSMTYPE* state, CommandMatch* match) {
    bool echo = false;
    {
        // The scope ends before the line is echoed below, so the echo settings are restored by
        // then. Whether echoing was on must be asked inside, while the guard still exists.
        EchoOff quiet(state);
        echo = quiet.wasOn();
        state->CMDREQUEST = 1;
        NEXTCMDCHR(state);
        state->CMDREQUEST = 0;
    }
    // The length is cut to the buffer size and stored, since it is used directly for the views
    // over CMDLINE here and in the loop.
    state->CMDLEN = lineLength(state);
    *match = {0, 0};
    if (state->CMDLEN == 0) return;
    const std::string_view line(state->CMDLINE, static_cast<std::size_t>(state->CMDLEN));
    *match = matchCommand(line, state->CMDCURSOR);
    // The word has to be matched before the echo, as only the slot tells whether the argument must
    // be masked. Abbreviations resolve to the same slot, so "DBP abc" is masked too.
    if (echo) echoCommandLine(state, match->slot == S_DBPWD || match->slot == S_HIDE);
}

enum class LoopEnd { Quit, GiveUp };

LoopEnd commandLoop(std::int32_t* pool, KSMTYPE* state) {
    int badInRow = 0;
    for (;;) {
        // Each round starts from an empty line, so nothing left over from the previous command is
        // taken for the next one.
        state->CMDLEN = 0;
        state->CMDCURSOR = 0;
        state->MORECOUNT = 0;
        PRINTB();
        std::int32_t idle = 0;
        SETSTABILITY(state, &idle);
        std::int64_t freeWords = -state->FREEWORDS;
        std::int64_t totalWords = state->POOLWORDS;
        STSMEM(&freeWords, &totalWords);
        bool helpFlag = false;
        // While the command line is read, the continuation prompt is the command prompt, which
        // echoCommandLine also uses. Once a line has arrived it changes to the model prompt for
        // whatever the command reads itself.
        std::memcpy(state->PROMPTCONT, state->PROMPTCMD, 2);
        state->DIALOGPROMPT = 0;

        CommandMatch match{};
        readCommandLine(state, &match);
        // Empty lines are passed over and neither raise nor reset the count of bad commands.
        if (state->CMDLEN == 0) continue;
        std::memcpy(state->PROMPTCONT, state->PROMPTMODEL, 2);

        // The match is replaced by that of the word after HELP, and the flag records that its text
        // is wanted, not its execution. An unknown word there is reported and counted like any
        // other bad command.
        if (match.slot == S_HELP && match.error == 0 && stepToHelpWord(state)) {
            helpFlag = true;
            const std::string_view line(state->CMDLINE, static_cast<std::size_t>(state->CMDLEN));
            match = matchCommand(line, state->CMDCURSOR);
        }
        // EDIT is no command here, but HELP EDIT still shows its text.
        if (!helpFlag && match.error == 0 && match.slot == S_EDIT) match = {0, 117};
        if (match.error != 0) {
            reportBadCommand(pool, state, match.error);
            // The first five errors in a row are only reported. The sixth ends a batch run;
            // otherwise the count starts again, and any command file is closed, so that a file of
            // unsuitable text does not produce errors to its last line.
            if (++badInRow < 6) continue;
            if (state->BATCHMODE > 0) {
                writeLine(state, state->SCREENCHANNEL,
                          "  Too many consecutive command errors.  Batch run ended.");
                return LoopEnd::GiveUp;
            }
            badInRow = 0;
            if (state->CMDINPUT != state->CONSOLECHANNEL) {
                printError(pool, state, 8);
                CLOSETAKES(state);
            }
            continue;
        }
        // Reached by a recognised name even if the command is refused below for a hidden model, so
        // such a refusal does not add to the count.
        badInRow = 0;
        if (helpFlag) {
            showHelp(pool, state, match.slot);
            continue;
        }
        // The slot is at least 1 here, as a match without error on a line with text always names
        // one. Help texts were dealt with above and remain available for commands that are
        // refused.
        if (state->MODELHIDDEN > 0 && CMDTABLE.HIDDENOK[match.slot] == 0) {
            printError(pool, state, 111);
            continue;
        }
        state->MORECOUNT = 0;
        std::int32_t busy = -1;
        SETSTABILITY(state, &busy);
        PRINTB();
        // Only HELP without a following word arrives here, and slot 0 asks for the general text.
        // "HELP HELP" was answered above with slot 21.
        if (match.slot == S_HELP) {
            showHelp(pool, state, 0);
            continue;
        }
        const CommandStatus done = runCommand(pool, state, match.slot);
        // An interrupt ends the command it stopped, not the ones after it: the engine's
        // status and the host's flag are cleared with it.
        if (state->INTERRUPTSTATUS > 0 || USERINTERRUPT() > 0) {
            RESETINTERRUPT(state);
            std::int32_t code = 0, value = 0;
            STATUPD(&state->ENVSLOT, &code, &value);
        }
        // Done and Failed both lead back to the prompt: a failed command does not end the session.
        if (done == CommandStatus::Quit) return LoopEnd::Quit;
    }
}
}  // namespace

extern "C" void COMMND(std::int32_t* pool, KSMTYPE* state, std::int64_t* envHandle) {
    // Put back at the end, so a change made to the limit during the session does not reach the
    // caller.
    const std::int32_t linecap = state->LINECAP;
    state->OLDSYNTAX = 0;
    state->ENVSLOT = *envHandle;
    try {
        // The reason for the end is not used: QUIT, a batch run that gave up and an exception all
        // continue with the same closing steps.
        commandLoop(pool, state);
    } catch (...) {
        // Nothing may cross into the caller; the session ends as after QUIT.
    }
    // The R session ends with the run; the library, and R in it, stay loaded.
    if (state->RSESSION != 0) {
        RLINKDELETE(&state->RMODULE, &state->RSESSION);
        state->RSESSION = 0;
    }
    // An exception out of the line reader would leave this request flag at 1, since the statement
    // that clears it is then skipped.
    state->CMDREQUEST = 0;
    state->LINECAP = linecap;
    PRINTB();
    std::int32_t idle = 0;
    // QUIT and an exception can leave the loop with the flag still at its busy value of -1, as
    // only the start of the next round would have reset it.
    SETSTABILITY(state, &idle);
}
