// The model-text scanner: a token buffer (SYMBUFF) filled from the character reader, and
// GETSYM, which matches the next symbol against a list of admissible tokens. A token text
// beginning with "!" names a class: "!1" real number, "!2" name, "!3" quoted or unquoted
// text, "!4" quoted text, "!5" unsigned integer.
// Positions are 1-based and name the last character already read; buffer position i is
// element i - 1 of the array passed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/ksmtype.h"

// The buffer is refilled when at most this many characters remain unread (a text is at
// most LINECAP = 800 characters, so a symbol then lies wholly in the buffer).
inline constexpr std::int32_t SCANNER_REFILLAT = 809;
// GETSYM flag bit 0: numbers are not admissible.
inline constexpr std::int32_t GETSYM_NONUMBERS = 1;

// Whether the next GETSYM refills SYMBUFF before it reads its symbol.
bool scannerWouldRefill(const KSMTYPE* state, std::int32_t modptr, std::int32_t end);
// The number (class "!1") that begins at SYMBUFF position `start`, read as GETSYM reads
// it; on success BUFFPTR stands on its last character. False, BUFFPTR unchanged, when
// there is none or it had to be cut to the bound.
bool scannerReadNumber(KSMTYPE* state, std::int32_t start, double* value);

// The positions of an admissible list (1-based, in the list's order) whose token may begin
// with each character: a literal token with that first character, and every class, blank
// or empty token. A long list read for many symbols is searched through this instead of
// token by token; the token that matches is the same.
class TokenDispatch {
public:
    TokenDispatch(const char* tokenText, const std::int32_t* tokenStart,
                  std::span<const std::int32_t> admissible);
    std::span<const std::int32_t> candidates(char first) const {
        const auto c = static_cast<unsigned char>(first);
        return std::span<const std::int32_t>(positions_).subspan(
            static_cast<std::size_t>(from_[c]), static_cast<std::size_t>(from_[c + 1] - from_[c]));
    }

private:
    std::array<std::int32_t, 257> from_{};
    std::vector<std::int32_t> positions_;
};

// GETSYM over a list with its dispatch (made from the same token store and list).
void scanSymbol(std::int32_t* pool, KSMTYPE* state, const char* chars, std::int32_t* modptr,
                std::int32_t* end, const char* tokenText, const std::int32_t* tokenStart,
                std::span<const std::int32_t> admissible, const TokenDispatch* dispatch,
                std::int32_t* result, std::int32_t* integer, double* real, char* name,
                std::int32_t* nameLen, char* text, std::int32_t* textLen, std::int32_t* spare,
                std::int32_t* special, std::int32_t* symbolStart, std::int32_t* flags,
                std::int32_t* status);

extern "C" {
// Moves the unread rest of SYMBUFF to its front behind a line marker and refills it from
// NEXTCHR. *status is the reader's status (0 = no error).
void FILBUF(std::int32_t* pool, KSMTYPE* state, const char* chars, std::int32_t* modptr,
            std::int32_t* end, std::int32_t* status);
// Matches the next symbol. Token k of the text store is tokenText(start(k)..start(k+1)-1),
// start being the 1-based table `tokenStart` (element k - 1). *result is the matched
// token's position in `admissible` (1-based), 0 when none matched, -1 at the end of the
// text; BUFFPTR then stands on the symbol's last character (before the symbol when none
// matched). Outputs by class: *real ("!1"), *integer ("!5"), name (64 characters,
// blank-padded) and *nameLen ("!2"), text (LINECAP characters at most) and *textLen
// ("!3", "!4"); each is written only when its class matched. *special is the token that
// must be followed by a separator (END), -1 for none. *status is the reader's status.
// The reader may allocate (an include section is kept in a pool block), so a caller takes
// the address of the model text anew before each call.
void GETSYM(std::int32_t* pool, KSMTYPE* state, const char* chars, std::int32_t* modptr,
            std::int32_t* end, const char* tokenText, const std::int32_t* tokenStart,
            const std::int32_t* admissible, std::int32_t* count, std::int32_t* result,
            std::int32_t* integer, double* real, char* name, std::int32_t* nameLen, char* text,
            std::int32_t* textLen, std::int32_t* spare, std::int32_t* special,
            std::int32_t* symbolStart, std::int32_t* flags, std::int32_t* status);
// One text argument (class "!3") from the model text in character block *textBlock;
// *textLen = 0 when there is none or the reader failed.
void GETSYM1(std::int32_t* pool, KSMTYPE* state, std::int32_t* textBlock, std::int32_t* modptr,
             std::int32_t* end, char* text, std::int32_t* textLen);
// Next non-blank character of a marked buffer after *pos (a blank past *end). A comment
// from *comment to ";" is skipped unless *comment is a blank; a line marker sets SRCLINE.
void GETKX2(KSMTYPE* state, const char* comment, const char* buffer, std::int32_t* pos,
            std::int32_t* end, std::int32_t* spare, char* character);
// Refills SYMBUFF when needed, then moves BUFFPTR onto the blank that ends the current
// word. *result: a positive reader status, else 0 (blank found) or 1 (buffer ended).
void LPNEXTWORD(std::int32_t* pool, KSMTYPE* state, const char* chars, std::int32_t* modptr,
                std::int32_t* end, std::int32_t* recordLine, std::int32_t* result);
// Passes the characters after *pos up to a blank: *result 0 with *pos on the blank, or 1
// with *pos unchanged when the buffer ends first. Markers set SRCLINE when *recordLine >= 0.
void SKIPTOBLANK(std::int32_t* pool, KSMTYPE* state, const char* comment, const char* buffer,
                 std::int32_t* pos, std::int32_t* end, std::int32_t* recordLine,
                 std::int32_t* result);
// Next byte of a marked buffer; a marker is one NUL (SRCLINE set from it when
// *recordLine >= 0); NUL past *end.
void LPNEXTCHR(KSMTYPE* state, const char* buffer, std::int32_t* pos, std::int32_t* end,
               std::int32_t* recordLine, char* character);
}
