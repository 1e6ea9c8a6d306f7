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
#include <string_view>
#include <utility>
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

// An admissible list prepared for reading many symbols: its literal tokens in a tree of
// their characters, and the tokens that must be tried in turn (the classes, and literals
// with blanks or too long for the tree). A symbol's literals are then found by one walk
// along its characters, which stops at the first character no literal continues with,
// instead of comparing it with every token; the token that matches is the same as trying
// the list token by token.
class TokenDispatch {
public:
    TokenDispatch(const char* tokenText, const std::int32_t* tokenStart,
                  std::span<const std::int32_t> admissible);
    // The dispatch of the list `head` followed by the list `tail` was made for: the same
    // as one made for the whole list, without building the tail's tree again.
    TokenDispatch(const char* tokenText, const std::int32_t* tokenStart,
                  std::span<const std::int32_t> head, const TokenDispatch& tail);

    // The longest literal text kept in the tree.
    static constexpr std::int32_t kMaxLiteral = 31;
    struct Tried {
        std::int32_t position;  // in the list, 1-based
        std::int32_t token;
        unsigned char first;    // the only first character it can match, 0 for any
        char kind;              // the class digit, 0 for a literal
        std::string_view text;  // in the token store
    };
    struct Literal {
        std::int32_t position = 0;  // in the list, 1-based
        std::int32_t token = 0;
        std::int32_t length = 0;
        std::int32_t sameFrom = 0;  // later tokens of the same text: same_[sameFrom..)
        std::int32_t sameCount = 0;
    };
    // The node of the one-character text `c`, or -1 when no literal begins with it.
    std::int32_t first(char c) const { return firstChild_[static_cast<unsigned char>(c)]; }
    // The node of the text of `node` followed by `c`, or -1 when no literal begins so.
    std::int32_t child(std::int32_t node, char c) const {
        const std::uint32_t key = (static_cast<std::uint32_t>(node) << 8) | static_cast<unsigned char>(c);
        for (std::uint32_t j = slotOf(key);; j = (j + 1) & edgeMask_) {
            const Edge& e = edges_[j];
            if (e.key == key) return e.node;
            if (e.key == kNoEdge) return -1;
        }
    }
    // The first literal of the list whose text is that of `node`, or nullptr.
    const Literal* literalAt(std::int32_t node) const {
        const std::int32_t i = nodes_[static_cast<std::size_t>(node)].literal;
        return i < 0 ? nullptr : &literals_[static_cast<std::size_t>(i)];
    }
    // Whether some literal continues the text of `node`.
    bool continued(std::int32_t node) const { return nodes_[static_cast<std::size_t>(node)].continued; }
    std::span<const Tried> tried() const { return tried_; }
    std::span<const Literal> same(const Literal& l) const {
        return std::span<const Literal>(same_).subspan(static_cast<std::size_t>(l.sameFrom),
                                                       static_cast<std::size_t>(l.sameCount));
    }

private:
    struct Edge {
        std::uint32_t key;  // parent node * 256 + character (the root's edges are firstChild_)
        std::int32_t node;
    };
    static constexpr std::uint32_t kNoEdge = 0xFFFFFFFFu;
    std::uint32_t slotOf(std::uint32_t key) const { return (key * 0x9E3779B1u) >> edgeShift_; }
    // Enters a literal in the tree; one whose text is there already goes to `later` with
    // the index of the first.
    void insert(const Literal& literal, std::string_view text,
                std::vector<std::pair<std::int32_t, Literal>>& later);
    // Gives each literal the later literals of its text.
    void groupSame(std::vector<std::pair<std::int32_t, Literal>>& later);

    std::vector<Tried> tried_;
    std::array<std::int32_t, 256> firstChild_;  // the root's edges, by character
    std::vector<Edge> edges_;
    std::uint32_t edgeMask_ = 0;
    std::uint32_t edgeShift_ = 31;
    std::size_t edgeCount_ = 0;
    struct Node {
        std::int32_t literal = -1;  // index in literals_, -1 for none
        bool continued = false;
    };
    std::vector<Node> nodes_;
    std::vector<Literal> literals_;
    std::vector<Literal> same_;
};

// Where a symbol's value goes, by class; each is written only when its class matched.
struct SymbolOut {
    std::int32_t* integer;  // "!5"
    double* real;           // "!1"
    char* name;             // "!2", NAMEWIDTH characters, blank-padded
    std::int32_t* nameLen;
    char* text;             // "!3", "!4"
    std::int32_t* textLen;
    std::int32_t* spare;
};

// What every read of one statement shares, set once for all its symbols: the reader's
// state and position, the token store, the value outputs and the token that needs a
// separator (END; -1 for none).
struct ScanFields {
    std::int32_t* pool;
    KSMTYPE* state;
    std::int32_t* modptr;
    const std::int32_t* end;
    const char* tokenText;
    const std::int32_t* tokenStart;
    SymbolOut out;
    std::int32_t special;
};

// GETSYM over a list with its dispatch (made from the same token store and list, or
// nullptr), the model text taken from TEXTBLK at each call; returns GETSYM's *result.
std::int32_t scanNext(const ScanFields& fields, std::span<const std::int32_t> admissible,
                      const TokenDispatch* dispatch, std::int32_t flags,
                      std::int32_t* symbolStart, std::int32_t* status);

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
