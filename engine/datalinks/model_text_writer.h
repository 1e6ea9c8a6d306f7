// The model held by the solver library written back as model text: line-wrapped text kept
// in two pool blocks, the names it uses, and the writer itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/ksmtype.h"

// Generated text. The blocks belong to the caller of the writer; the line being built sits
// in the state's command-line buffer until it is stored.
struct GENTEXT {
    std::int32_t LINES;    // lines stored
    std::int32_t ENDBLK;   // int32 block: entry k, the position of line k's last character
    std::int32_t ENDCAP;   // entries the line-end block holds
    std::int32_t CHARBLK;  // character block, the lines back to back
    std::int32_t CHARCAP;  // characters it holds
    std::int32_t USED;     // characters stored
    std::int32_t LINELEN;  // characters of the line being built
};

// Names packed back to back: name k is characters ENDS(k-1)+1 .. ENDS(k) of CHARS.
struct NAMELIST {
    std::int32_t COUNT;
    std::int32_t ENDS;   // int32 block of COUNT entries
    std::int32_t CHARS;  // character block
};

extern "C" {
// Stores the line being built (one blank first when *leadingBlank is true) once it is not
// empty and *room more characters would reach LINLEN - 1; *lineLen is reset then. Grows the
// blocks as needed: status 0, 1 when one cannot grow.
void ADDTEXTLINE(std::int32_t* pool, KSMTYPE* state, const std::int32_t* room,
                 std::int32_t* lineLen, std::int32_t* charBlk, std::int32_t* used,
                 std::int32_t* charCap, std::int32_t* endBlk, std::int32_t* endCap,
                 std::int32_t* lines, const std::int32_t* leadingBlank, std::int32_t* status);

// Writes a blank and name k of the list, asking for its room first (a flushed line gets the
// leading blank). Status as ADDTEXTLINE.
void ADDNAMETOTEXT(std::int32_t* pool, KSMTYPE* state, GENTEXT* text, const NAMELIST* names,
                   const std::int32_t* k, std::int32_t* status);

// The model in the solver library as model text. *lines, *endBlk and *charBlk receive the
// text (the caller releases the blocks, or hands them to STOREMODELTEXT). Status 0 written;
// 1 error 175; 2 error 181; 3 error 327; 5 error 0; 6 error 191; 7 error 85 (each printed).
void GENEQUIVMODEL(std::int32_t* pool, KSMTYPE* state, std::int32_t* lines,
                   std::int32_t* endBlk, std::int32_t* charBlk,
                   const std::int32_t* reportPatched, const std::int32_t* scenario,
                   std::int32_t* status);

// Renumbers the scenario suffixes of *count names (0-based to 1-based, *width digits).
// A name that does not have the form leaves the list as it was; -1 when renamed, else 0.
std::int32_t FIXSOLVERNAMES(std::int32_t* pool, KSMTYPE* state, NAMELIST* names,
                            const std::int32_t* width);

// Makes text[0 .. *length) a legal name in place: leading blanks dropped, at most 64
// characters, '_' before a leading digit when *prefix is true, upper case, '_' for every
// other character outside A-Z, 0-9 and '_'. *newLength is the result's length; *unchanged
// is true (-1) only when nothing changed.
void MAKEVALIDNAME(char* text, const std::int32_t* length, std::int32_t* newLength,
                   const std::int32_t* prefix, std::int32_t* unchanged);
}

// Appends characters to the line being built (never past the command-line buffer).
void appendToLine(KSMTYPE* state, GENTEXT& text, std::string_view piece);
// ADDTEXTLINE on a GENTEXT; the status.
std::int32_t askRoom(std::int32_t* pool, KSMTYPE* state, GENTEXT& text, std::int32_t room,
                     bool leadingBlank);
// Name k of a list (empty outside 1..COUNT); valid until the next allocation.
std::string_view nameOf(std::int32_t* pool, const KSMTYPE* state, const NAMELIST& names,
                        std::int32_t k);
