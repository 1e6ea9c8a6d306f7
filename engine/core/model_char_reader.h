// The model-text character reader: the character stream the scanner fills its token
// buffer from. Comments become one blank, every change of source line is announced by a
// line marker, and "@FILE(name)" is replaced by the next "~"-separated section of that
// file. Positions are 1-based and name the last character already read; a text buffer's
// position i is its element i - 1.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// A line marker in the stream: NUL, the line number in 4 bytes low byte first, NUL.
inline constexpr std::int32_t LINEMARKLEN = 6;
// Longest include-file name accepted in "@FILE(" (characters, without the terminator).
inline constexpr std::int32_t INCLUDENAMEMAX = 511;

// Reader statuses; the statement compiler adds 35 to make them its own.
inline constexpr std::int32_t READER_OK = 0;
inline constexpr std::int32_t READER_BADNAME = 1;   // malformed or over-long "@FILE(" name
inline constexpr std::int32_t READER_NOUNIT = 2;    // no free unit, or no memory to suspend
inline constexpr std::int32_t READER_NOOPEN = 3;    // the include file cannot be opened
inline constexpr std::int32_t READER_READERR = 4;   // read error on the include file

// The model text as the reader holds it across calls that may allocate.
struct ModelTextRef {
    const char* chars;   // address of the first character
    std::int32_t block;  // the pool block that holds it (its address is taken anew), or 0
};
// `chars` as a reference: the block is TEXTBLK when `chars` is that block's address.
ModelTextRef modelTextRef(std::int32_t* pool, const KSMTYPE* state, const char* chars);
// The characters after *modptr that readModelChar would deliver one by one: up to `room`
// of them, the text's own and the markers of line changes to lines that begin plainly,
// stopping before the end of the text and before anything its rules act on (a comment, a
// quote, "@", pushed-back characters, an include section). *modptr and READLINE move past
// them; the count.
std::int32_t readPlainChars(std::int32_t* pool, KSMTYPE* state, char comment,
                            const ModelTextRef& text, std::int32_t* modptr, std::int32_t end,
                            char* out, std::int32_t room);
// NEXTCHR on a text reference, which follows the block when the reader allocates.
void readModelChar(std::int32_t* pool, KSMTYPE* state, char comment, ModelTextRef& text,
                   std::int32_t* modptr, std::int32_t end, std::int32_t* more, char* character,
                   std::int32_t* endFlag, std::int32_t* status);

extern "C" {
// Delivers the next character of the stream. *more is the number of pushed-back
// characters still to come (a caller must not stop before they are taken), *endFlag is
// -1 at the end of the model text, else 0. A non-zero *status leaves the include file's
// name in ERRFILE. `chars` is the model text's character block (TEXTBLK); suspending an
// include section allocates a pool block, so callers take its address anew afterwards.
void NEXTCHR(std::int32_t* pool, KSMTYPE* state, const char* comment, const char* chars,
             std::int32_t* modptr, std::int32_t* end, std::int32_t* more, char* character,
             std::int32_t* endFlag, std::int32_t* status);
// Next character of a character block after *pos, a blank past *end. Blanks are returned
// only when *keepBlanks is non-zero; a comment from *comment to ";" is skipped outside
// quotes (and not at all in the older syntax). *quote follows the quotes passed.
void GETKX3(KSMTYPE* state, const char* comment, char* quote, const char* chars,
            std::int32_t* pos, std::int32_t* end, std::int32_t* keepBlanks, char* character);
// Next non-blank character of an include-file line: *pos is the next position to read
// and *length the line's length. Comments from *comment to ";" are skipped and may go on
// into the next line through *inComment. A blank when the line is used up. *recordLine
// is accepted for symmetry with the marked-buffer readers; include lines hold no markers.
void INCNEXTCHR(KSMTYPE* state, const char* comment, const char* line, std::int32_t* pos,
                std::int32_t* length, std::int32_t* recordLine, std::int32_t* inComment,
                char* character);
}
