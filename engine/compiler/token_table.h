// The vocabulary of the modelling language: 363 tokens with the instruction-code
// operation each compiles to, its argument count, whether it may stand in a model
// section, and whether an expression that uses it may be evaluated concurrently.
// Lookups are by token number 1..363.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr std::int32_t NUMTOKENS = 363;
inline constexpr std::int32_t TOKENTEXTLEN = 2877;  // all token texts back to back

inline constexpr std::int32_t TOKEN_NOCODE = -1000;  // compiles to no operation of its own
inline constexpr std::int32_t TOKEN_ANYARGS = -1;    // any number of arguments

// Tokens that are classes of input rather than literal text, and the end of a model.
inline constexpr std::int32_t TOK_REAL = 1;      // "!1"
inline constexpr std::int32_t TOK_NAME = 2;      // "!2"
inline constexpr std::int32_t TOK_TEXT = 3;      // "!3"; also unary minus in expressions
inline constexpr std::int32_t TOK_END = 20;      // "END"
inline constexpr std::int32_t TOK_QUOTED = 306;  // "!4"
inline constexpr std::int32_t TOK_INTEGER = 308; // "!5"

// Token texts; position p of the store is element p - 1.
extern const std::array<char, TOKENTEXTLEN + 1> TOKENTEXT;
// TOKENSTART[t] for t = 1..364: token t is positions TOKENSTART[t]..TOKENSTART[t+1]-1.
extern const std::array<std::int32_t, NUMTOKENS + 2> TOKENSTART;
// Per token, element t. TOKENARGS is used for tokens 44.. only, TOKENPRIO for 3..17.
extern const std::array<std::int32_t, NUMTOKENS + 1> TOKENCODES;
extern const std::array<std::int32_t, NUMTOKENS + 1> TOKENARGS;
extern const std::array<std::int32_t, NUMTOKENS + 1> TOKENMODELOK;
extern const std::array<std::int32_t, NUMTOKENS + 1> TOKENSAFE;
extern const std::array<std::int32_t, NUMTOKENS + 1> TOKENPRIO;

// The text of token t; empty outside 1..363.
std::string_view tokenText(std::int32_t t);
// The start table as the scanner takes it (start(1) is its first element).
inline const std::int32_t* tokenStartTable() { return TOKENSTART.data() + 1; }
