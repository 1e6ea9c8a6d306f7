// The cipher of hidden-model text: a 16-round Feistel block cipher with key-dependent
// tables (our own initial tables), run in 64-bit cipher feedback, with padding, a
// diffusion pass and hexadecimal text around it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int HIDEKEYMAX = 56;

// The key context: the P array, the four S boxes and the key it was made from.
struct HideKeyContext {
    std::array<std::uint32_t, 18> P{};
    std::array<std::array<std::uint32_t, 256>, 4> S{};
    std::int32_t keyLength = 0;
    std::array<unsigned char, HIDEKEYMAX> key{};
};

using Bytes = std::vector<unsigned char>;

// The system's built-in outer key.
std::string_view hideBuiltinKey();

// Key schedule from 1 to 56 key bytes (more are ignored; none gives the tables unkeyed).
void HIDEKEYINIT(HideKeyContext& ctx, std::span<const unsigned char> key);
std::uint32_t HIDEF(const HideKeyContext& ctx, std::uint32_t x);
void HIDEENCBLOCK(const HideKeyContext& ctx, std::uint32_t& left, std::uint32_t& right);
void HIDEDECBLOCK(const HideKeyContext& ctx, std::uint32_t& left, std::uint32_t& right);
// Cipher feedback with a zero starting value over whole 8-byte blocks, in place.
void HIDEENCBUF(const HideKeyContext& ctx, std::span<unsigned char> buffer);
void HIDEDECBUF(const HideKeyContext& ctx, std::span<unsigned char> buffer);
// Filler (never 0), a NUL, then the text, to a multiple of 8 bytes.
Bytes HIDEPAD(std::span<const unsigned char> text);
// Drops everything up to and including the first NUL; false when there is none.
bool HIDEUNPAD(Bytes& buffer);
void HIDEDIFFUSE(std::span<unsigned char> buffer);
void HIDEUNDIFFUSE(std::span<unsigned char> buffer);
// Upper-case hexadecimal, high nibble first; reading keeps only 0-9 and A-F.
std::string TOHEX(std::span<const unsigned char> bytes);
Bytes FROMHEX(std::string_view hex);

// True for text as the model-text store gives it to HIDEENCODE: lines ended by carriage
// returns, holding printable ASCII, tabs and well-formed UTF-8.
bool isModelText(std::string_view text);

// Results of HIDEENCODE and HIDEDECODE.
inline constexpr std::int32_t HIDE_DONE = 0;
inline constexpr std::int32_t HIDE_NOMEMORY = 1;
inline constexpr std::int32_t HIDE_TOOSMALL = 2;
inline constexpr std::int32_t HIDE_BADLAYOUT = 3;

// Enciphers *textLen bytes of text under the password (*pwdLen bytes, 1 to 56) and the
// outer key into hexadecimal; *outSize holds the output capacity on entry and the length
// written (or needed, with HIDE_TOOSMALL) on return.
std::int32_t HIDEENCODE(const char* text, char* out, const char* password,
                        const std::int32_t* textLen, std::int32_t* outSize,
                        const std::int32_t* pwdLen, std::string_view outerKey);
// Deciphers *hexLen characters of hexadecimal text; the model text goes to `text` and the
// password (up to 56 characters) to `password` with its length. Text that is not model
// text, or a password that is not printable, is HIDE_BADLAYOUT: the file was changed.
std::int32_t HIDEDECODE(const char* hex, std::string& text, char* password,
                        const std::int32_t* hexLen, std::int32_t* textLen,
                        std::int32_t* pwdLen, std::string_view outerKey);
