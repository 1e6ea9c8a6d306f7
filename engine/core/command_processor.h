// The command processor: the command table, the command loop and the readers that take
// words and numbers from the command line.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/ksmtype.h"

inline constexpr int KSM_NUMCOMMANDS = 71;
inline constexpr int KSM_NUMCATEGORIES = 9;

// Command names back to back; name k runs from ENDS[k-1]+1 to ENDS[k] (ENDS[0] = 0).
// CATEGORY 0 keeps a command out of the CAT and COM listings; HIDDENOK 1 lets it run
// while the model is hidden.
struct CommandTable {
    char NAMES[300];
    std::int32_t ENDS[KSM_NUMCOMMANDS + 1];
    std::int32_t COUNT;
    std::int32_t CATEGORY[KSM_NUMCOMMANDS + 1];
    std::int32_t HIDDENOK[KSM_NUMCOMMANDS + 1];
};

// Category names in 4-character units; category i runs from unit ENDS[i-1]+1 to ENDS[i].
struct CategoryTable {
    char NAMES[4 * 26];
    std::int32_t ENDS[KSM_NUMCATEGORIES + 1];
    std::int32_t COUNT;
};

extern const CommandTable CMDTABLE;
extern const CategoryTable CMDCATEGORIES;

// The name of a command slot (empty for an out-of-range slot).
std::string_view commandName(std::int32_t slot);

// Result of matching the word that starts at position `cursor` (1-based) of `line`:
// slot > 0 when matched; otherwise error is 117 (unrecognised) or 118 (ambiguous).
struct CommandMatch {
    std::int32_t slot;
    std::int32_t error;
};
CommandMatch matchCommand(std::string_view line, std::int32_t cursor);

// What a command handler reports back to the command loop.
enum class CommandStatus { Done, Failed, Quit };

extern "C" {
// Runs the command loop until QUIT, the host closing or batch mode giving up.
void COMMND(std::int32_t* pool, KSMTYPE* state, std::int64_t* envHandle);
// direction 1 stores the user id and password (at most DBFIELDMAX characters each);
// any other direction copies the stored values, NUL-terminated, into the buffers.
void DBUSER(KSMTYPE* state, std::int32_t* direction, char* userId, char* password);
void SETSTABILITY(KSMTYPE* state, std::int32_t* flag);
void FREELIBRARY(KSMTYPE* state);
void BLANKTEXT(char* text, std::int32_t* length, std::int32_t* count, std::int32_t* width);
}

// Command-line readers. They work on CMDLINE with CMDCURSOR (the last character consumed)
// and CMDLEN; text outputs must hold LINECAP characters.
std::int32_t CMDSKIPWORD(KSMTYPE* state, std::int32_t flag);
void CMDWORD(KSMTYPE* state, char* text, std::int32_t* length);
void CMDWORDPAREN(KSMTYPE* state, char* text, std::int32_t* length);
void CMDQUOTED(KSMTYPE* state, char* text, std::int32_t* length);
void CMDNUMBER(KSMTYPE* state, std::int32_t* status, double* value);
void CMDSIGN(KSMTYPE* state, double* sign);
void CMDLINENUM(KSMTYPE* state, std::int32_t* line);
void CMDNEXTCHR(KSMTYPE* state, char* character);
void NEXTNBCHR(const char* text, std::int32_t* length, std::int32_t* position, std::int32_t* end,
               char* character);
void UPCASECOPY(char* text, std::int32_t* length, std::int32_t* count, char* copy);
std::int32_t STRAPPEND(char* text, const char* addition);

