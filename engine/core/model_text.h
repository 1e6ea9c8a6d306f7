// The model text store: NUMLINES lines held in two pool blocks, the characters back to
// back in TEXTBLK (no line ends, tabs as blanks) and the line-start table LINETAB, whose
// entry k is where line k starts and entry NUMLINES+1 is the character count + 1.
// Also the text snapshots, the text-item blocks and two small text services.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/ksmtype.h"

extern "C" {
// Replaces the stored text by `text` (NUL-terminated; *n the caller's character count),
// unless it reads the same. A CR, a CR LF, a run of CRs or a bare LF ends a line.
void LOADMODEL(std::int32_t* pool, KSMTYPE* state, const char* text, std::int32_t* n);
// Appends line *k and CR LF to buffer positions *len+1.. and adds their count to *len;
// nothing for a line outside 1..NUMLINES, and nothing while the model is hidden.
void GTLINE(std::int32_t* pool, KSMTYPE* state, std::int32_t* k, std::int32_t* len,
            char* buffer);
}

// 0 when there is a model; else -1, after error 5 when bit 0 of *report is set.
std::int32_t CHKMODELTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* report);
// Deletes lines *first..*last (clipped to 1..NUMLINES) and cuts both blocks to size.
void DELLINES(std::int32_t* pool, KSMTYPE* state, std::int32_t* first, std::int32_t* last);
// Snapshots: a character block holding every line followed by a CR, so that a changed
// line break is a changed text. *len 0 means no snapshot.
// The compile's, the generation's and the solve's snapshots of one text share one block.
void SAVEMODELTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* len);
// Forgets snapshot *h (sets it 0), releasing its block unless another snapshot shares it.
void releaseSnapshot(KSMTYPE* state, std::int32_t* h);
// -1 when the snapshot equals the current text, line for line; else 0.
std::int32_t SAMEMODELTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* h,
                           std::int32_t* len);

// The comparison LOADMODEL makes, as operations of their own. The stored text reads as
// its lines joined by single CRs, then NUL; the caller's text yields one CR per line end
// and NUL at its end. One trailing line end on either side does not count.
void NEXTSTOREDCHR(std::int32_t* pool, KSMTYPE* state, std::int32_t* lineTab,
                   std::int32_t* textBlk, std::int32_t* numLines, std::int32_t* line,
                   std::int32_t* position, char* character);
void NEXTINPUTCHR(const char* text, std::int32_t* n, std::int32_t* position, char* character);
void SAMEASSTORED(std::int32_t* pool, KSMTYPE* state, std::int32_t* lineTab,
                  std::int32_t* textBlk, std::int32_t* numLines, const char* text,
                  std::int32_t* n, std::int32_t* same);

// Text-item blocks: NUL-terminated items back to back in a character block. Status 1 for
// a negative argument, 2 when the block cannot grow.
void APPENDTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* used,
                std::int32_t* capacity, const char* text, std::int32_t* n, std::int32_t* status);
// Copies the item starting at *start, NUL included, at most LINECAP-1 characters of it.
void GETBLKSTR(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* start,
               char* buffer, std::int32_t* length);
void UPCASE(char* out, const char* in);
// |*value| left-justified in 10 blank-padded characters; *length its digit count.
void INTTEXT(std::int32_t* value, char* text, std::int32_t* length);

// What an edit of the stored text came to: done; a limit of the store reached (lines
// below 2147483639, characters below 1073741820); or a block that could not grow.
enum class StoreStatus { Done, TooManyLines, TooManyChars, NoLineRoom, NoTextRoom };

// Direct access for the other routines of the engine.
std::int32_t modelTextChars(std::int32_t* pool, const KSMTYPE* state);
std::string modelLine(std::int32_t* pool, const KSMTYPE* state, std::int32_t k);
// Every line followed by `lineEnd`.
std::string modelTextWithEnds(std::int32_t* pool, const KSMTYPE* state, std::string_view lineEnd);
// An empty store with room for 512 characters and 32 lines.
StoreStatus startModelText(std::int32_t* pool, KSMTYPE* state);
StoreStatus appendModelLine(std::int32_t* pool, KSMTYPE* state, std::string_view line);
// Inserts the text as line k (1..NUMLINES+1), moving the later lines down.
StoreStatus insertModelLine(std::int32_t* pool, KSMTYPE* state, std::int32_t k,
                            std::string_view line);
// Cuts both blocks to what the text uses.
void trimModelText(std::int32_t* pool, KSMTYPE* state);
