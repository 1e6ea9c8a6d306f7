/*
 * Turns text into enciphered hexadecimal and back under two keys, a password and an outer key.
 * HIDEENCODE enciphers the padded text under the password and the password under the outer key,
 * then places the second inside the first at a position taken from the data. That whole is padded,
 * diffused and enciphered again under the outer key. HIDEDECODE undoes the steps in reverse order.
 * HIDEKEYINIT must fill a HideKeyContext before a block or buffer call, and both directions refill
 * theirs when they change keys.
 */
#include "engine/core/hide_cipher.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The tables every key schedule starts from: 18 + 1024 words drawn from a fixed
// generator, so that they are the same in every build.
struct InitialTables {
    std::array<std::uint32_t, 18> P{};
    std::array<std::uint32_t, 1024> S{};
};

constexpr std::uint64_t splitmix(std::uint64_t& s) {
    s += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr InitialTables makeInitialTables() {
    InitialTables t;
    // P is drawn before S from the same running seed. Another seed, order or shift would give
    // other tables, and text enciphered with the present ones could no longer be read.
    std::uint64_t seed = 0x4B45534D4F48444BULL;
    for (auto& w : t.P) w = static_cast<std::uint32_t>(splitmix(seed) >> 32);
    for (auto& w : t.S) w = static_cast<std::uint32_t>(splitmix(seed) >> 32);
    return t;
}

constexpr InitialTables kInitial = makeInitialTables();

constexpr std::string_view kBuiltinKey = ";ml}C|8_k;j0@Nlq_QxEN[xHz`ZPQ>%&0QXJU0fH0Qq-i=)+At]>aeD#";
static_assert(kBuiltinKey.size() == HIDEKEYMAX);

// Filler bytes: a linear congruential generator, never giving 0.
class Filler {
public:
    explicit Filler(std::uint32_t seed) : x_(seed) {}
    unsigned char next() {
        x_ = x_ * 1103515245U + 12345U;
        const auto b = static_cast<unsigned char>((x_ >> 16) & 0xFFU);
        // A 0 becomes 1 because HIDEUNPAD takes the first NUL as the end of the filler.
        return b == 0 ? 1 : b;
    }

private:
    std::uint32_t x_;
};

constexpr std::uint32_t kPasswordFillerSeed = 0x4B53U;

std::uint32_t readHalf(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

void writeHalf(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

std::span<const unsigned char> bytesOf(std::string_view s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Keystream of cipher feedback: the enciphered previous ciphertext block.
void keystream(const HideKeyContext& ctx, const unsigned char* previous, unsigned char* out) {
    std::uint32_t l = previous ? readHalf(previous) : 0;
    std::uint32_t r = previous ? readHalf(previous + 4) : 0;
    // Both directions need the same keystream, so this calls HIDEENCBLOCK for deciphering too.
    HIDEENCBLOCK(ctx, l, r);
    writeHalf(out, l);
    writeHalf(out + 4, r);
}

}  // namespace

std::string_view hideBuiltinKey() { return kBuiltinKey; }

// The key is read again after ctx.key has been cleared and refilled, so it must not point into
// ctx.
void HIDEKEYINIT(HideKeyContext& ctx, std::span<const unsigned char> key) {
    ctx.P = kInitial.P;
    for (std::size_t box = 0; box < 4; ++box)
        std::copy_n(kInitial.S.begin() + static_cast<std::ptrdiff_t>(256 * box), 256, ctx.S[box].begin());
    const std::size_t n = std::min<std::size_t>(key.size(), HIDEKEYMAX);
    ctx.keyLength = static_cast<std::int32_t>(n);
    ctx.key.fill(0);
    std::copy_n(key.begin(), n, ctx.key.begin());
    // The key bytes are used cyclically until all 18 words of P are covered: the key ABC gives
    // ABCA, BCAB, CABC and so on. An empty key skips this, which also avoids a remainder by zero.
    if (n > 0) {
        std::size_t j = 0;
        for (auto& p : ctx.P) {
            std::uint32_t word = 0;
            for (int k = 0; k < 4; ++k) {
                word = (word << 8) | key[j];
                j = (j + 1) % n;
            }
            p ^= word;
        }
    }
    // The tables are replaced while in use: each call enciphers the previous result with the words
    // already replaced. Nine calls fill P and 512 fill the S boxes, and their order is part of the
    // format.
    std::uint32_t l = 0, r = 0;
    for (std::size_t i = 0; i < ctx.P.size(); i += 2) {
        HIDEENCBLOCK(ctx, l, r);
        ctx.P[i] = l;
        ctx.P[i + 1] = r;
    }
    for (auto& box : ctx.S) {
        for (std::size_t i = 0; i < box.size(); i += 2) {
            HIDEENCBLOCK(ctx, l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

std::uint32_t HIDEF(const HideKeyContext& ctx, std::uint32_t x) {
    const std::uint32_t a = x >> 24, b = (x >> 16) & 0xFFU, c = (x >> 8) & 0xFFU, d = x & 0xFFU;
    return ((ctx.S[0][a] + ctx.S[1][b]) ^ ctx.S[2][c]) + ctx.S[3][d];
}

void HIDEENCBLOCK(const HideKeyContext& ctx, std::uint32_t& left, std::uint32_t& right) {
    std::uint32_t l = left, r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= ctx.P[static_cast<std::size_t>(i)];
        r ^= HIDEF(ctx, l);
        std::swap(l, r);
    }
    // Undoes the swap of the last round, so that HIDEDECBLOCK can run the same steps with P taken
    // from 17 down to 0.
    std::swap(l, r);
    right = r ^ ctx.P[16];
    left = l ^ ctx.P[17];
}

void HIDEDECBLOCK(const HideKeyContext& ctx, std::uint32_t& left, std::uint32_t& right) {
    std::uint32_t l = left, r = right;
    for (int i = 17; i > 1; --i) {
        l ^= ctx.P[static_cast<std::size_t>(i)];
        r ^= HIDEF(ctx, l);
        std::swap(l, r);
    }
    std::swap(l, r);
    right = r ^ ctx.P[1];
    left = l ^ ctx.P[0];
}

void HIDEENCBUF(const HideKeyContext& ctx, std::span<unsigned char> buffer) {
    unsigned char ks[8];
    const unsigned char* previous = nullptr;
    // Each keystream comes from the ciphertext block just written, so blocks must go in ascending
    // order. A tail shorter than 8 bytes is left as it is; the callers here pass 56 bytes or a
    // multiple of 8 from HIDEPAD.
    for (std::size_t at = 0; at + 8 <= buffer.size(); at += 8) {
        keystream(ctx, previous, ks);
        for (std::size_t i = 0; i < 8; ++i) buffer[at + i] ^= ks[i];
        previous = buffer.data() + at;
    }
}

void HIDEDECBUF(const HideKeyContext& ctx, std::span<unsigned char> buffer) {
    unsigned char ks[8];
    unsigned char previous[8];
    unsigned char current[8];
    bool first = true;
    for (std::size_t at = 0; at + 8 <= buffer.size(); at += 8) {
        keystream(ctx, first ? nullptr : previous, ks);
        // The ciphertext must be saved before the exclusive or overwrites it, since it makes the
        // next block's keystream.
        std::memcpy(current, buffer.data() + at, 8);
        for (std::size_t i = 0; i < 8; ++i) buffer[at + i] ^= ks[i];
        std::memcpy(previous, current, 8);
        first = false;
    }
}

Bytes HIDEPAD(std::span<const unsigned char> text) {
    // Room for the text and its NUL, rounded up to 8: 10 bytes of text give 16, made of 5 filler
    // bytes, the NUL and the text; 7 bytes give 8 with no filler.
    const std::size_t total = (text.size() + 1 + 7) / 8 * 8;
    const std::uint32_t seed = (text.size() > 0 ? text[0] : 0U) |
                               ((text.size() > 1 ? std::uint32_t{text[1]} : 0U) << 8);
    Filler filler(seed);
    Bytes out;
    out.reserve(total);
    for (std::size_t i = 0; i < total - text.size() - 1; ++i) out.push_back(filler.next());
    out.push_back(0);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

bool HIDEUNPAD(Bytes& buffer) {
    // The filler holds no 0, so the first one is the separator even when the text itself contains
    // zeros.
    const auto nul = std::find(buffer.begin(), buffer.end(), 0);
    if (nul == buffer.end()) return false;
    buffer.erase(buffer.begin(), nul + 1);
    return true;
}

void HIDEDIFFUSE(std::span<unsigned char> b) {
    const std::size_t n = b.size();
    if (n < 2) return;
    // Running sums modulo 256, first upward, then downward over the result: 1 2 3 becomes 1 3 6
    // and then 10 9 6.
    for (std::size_t i = 1; i < n; ++i) b[i] = static_cast<unsigned char>(b[i] + b[i - 1]);
    for (std::size_t i = n - 1; i-- > 0;) b[i] = static_cast<unsigned char>(b[i] + b[i + 1]);
}

void HIDEUNDIFFUSE(std::span<unsigned char> b) {
    const std::size_t n = b.size();
    if (n < 2) return;
    // Undoes the downward pass first. Going up, b[i + 1] still has its diffused value when it is
    // subtracted; the second loop goes down for the same reason. So 10 9 6 gives 1 3 6 and then 1
    // 2 3.
    for (std::size_t i = 0; i + 1 < n; ++i) b[i] = static_cast<unsigned char>(b[i] - b[i + 1]);
    for (std::size_t i = n - 1; i >= 1; --i) b[i] = static_cast<unsigned char>(b[i] - b[i - 1]);
}

std::string TOHEX(std::span<const unsigned char> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(2 * bytes.size());
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

Bytes FROMHEX(std::string_view hex) {
    Bytes out;
    out.reserve(hex.size() / 2);
    // Reading stops at the first pair with an invalid character, lower-case letters included, and
    // a last single digit is dropped: 1F2 gives the one byte 1F.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]);
        const int lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) break;
        out.push_back(static_cast<unsigned char>(16 * hi + lo));
    }
    return out;
}

std::int32_t HIDEENCODE(const char* text, char* out, const char* password,
                        const std::int32_t* textLen, std::int32_t* outSize,
                        const std::int32_t* pwdLen, std::string_view outerKey) {
    // An empty password is refused here because HIDEDECODE takes one for a bad layout.
    if (*pwdLen < 1 || *pwdLen > HIDEKEYMAX || *textLen < 0 || outerKey.empty())
        return HIDE_BADLAYOUT;
    try {
        const auto pwd = bytesOf({password, static_cast<std::size_t>(*pwdLen)});
        HideKeyContext ctx;
        HIDEKEYINIT(ctx, pwd);
        Bytes c1 = HIDEPAD(bytesOf({text, static_cast<std::size_t>(*textLen)}));
        HIDEENCBUF(ctx, c1);

        HIDEKEYINIT(ctx, bytesOf(outerKey));
        std::array<unsigned char, HIDEKEYMAX> block{};
        std::copy(pwd.begin(), pwd.end(), block.begin());
        // The block starts as zeros, so the byte after a short password stays 0 and ends it; the
        // filler begins one later. A password of 56 bytes fills the block and has no NUL.
        if (pwd.size() < HIDEKEYMAX) {
            Filler filler(kPasswordFillerSeed);
            for (std::size_t i = pwd.size() + 1; i < HIDEKEYMAX; ++i) block[i] = filler.next();
        }
        HIDEENCBUF(ctx, block);

        const std::size_t n = c1.size();
        // v lies between 0 and 65535, so d lies between 0 and n - 1 and at least one byte of c1
        // comes before the block. With n = 16 and v = 32768, d is 15 * 32768 / 65535 = 7:
        // c1[0..7], the 56 block bytes, c1[8..15], then d.
        const std::uint64_t v = 256U * c1[0] + block[0];
        const auto d = static_cast<std::uint32_t>((n - 1) * v / 65535U);
        Bytes inner;
        inner.reserve(n + 60);
        inner.insert(inner.end(), c1.begin(), c1.begin() + d + 1);
        inner.insert(inner.end(), block.begin(), block.end());
        inner.insert(inner.end(), c1.begin() + d + 1, c1.end());
        // d goes last, low byte first, since HIDEDECODE must find it before it knows where the
        // block sits.
        for (int i = 0; i < 4; ++i) inner.push_back(static_cast<unsigned char>(d >> (8 * i)));
        std::fill(block.begin(), block.end(), 0);

        Bytes outer = HIDEPAD(inner);
        HIDEDIFFUSE(outer);
        HIDEENCBUF(ctx, outer);
        const auto need = static_cast<std::int64_t>(2 * outer.size());
        if (need > *outSize) {
            *outSize = static_cast<std::int32_t>(std::min<std::int64_t>(need, INT32_MAX));
            return HIDE_TOOSMALL;
        }
        const std::string hex = TOHEX(outer);
        // No NUL is written, so the caller must go by the length in *outSize.
        std::memcpy(out, hex.data(), hex.size());
        *outSize = static_cast<std::int32_t>(hex.size());
        return HIDE_DONE;
    } catch (const std::bad_alloc&) {
        return HIDE_NOMEMORY;
    }
}

namespace {

bool isPasswordText(std::string_view pwd) {
    return std::all_of(pwd.begin(), pwd.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7f;
    });
}

}  // namespace

bool isModelText(std::string_view text) {
    // Lines, each ended by a carriage return: blanks, tabs, printable ASCII and UTF-8.
    if (text.empty() || text.back() != '\r') return false;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\t' || c == '\r' || (c >= 0x20 && c < 0x7f)) {
            ++i;
            continue;
        }
        // The lead byte tells how many continuation bytes follow: C3 A9 has one, so i moves on by
        // 2. Line feeds and other control characters end in the last branch and are refused.
        std::size_t more = 0;
        if (c >= 0xc2 && c <= 0xdf) more = 1;
        else if (c >= 0xe0 && c <= 0xef) more = 2;
        else if (c >= 0xf0 && c <= 0xf4) more = 3;
        else return false;
        if (i + more >= text.size()) return false;
        for (std::size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

std::int32_t HIDEDECODE(const char* hex, std::string& text, char* password,
                        const std::int32_t* hexLen, std::int32_t* textLen,
                        std::int32_t* pwdLen, std::string_view outerKey) {
    *textLen = 0;
    *pwdLen = 0;
    text.clear();
    if (outerKey.empty() || *hexLen < 0) return HIDE_BADLAYOUT;
    try {
        HideKeyContext ctx;
        HIDEKEYINIT(ctx, bytesOf(outerKey));
        Bytes bytes = FROMHEX({hex, static_cast<std::size_t>(*hexLen)});
        if (bytes.empty() || bytes.size() % 8 != 0) return HIDE_BADLAYOUT;
        HIDEDECBUF(ctx, bytes);
        HIDEUNDIFFUSE(bytes);
        if (!HIDEUNPAD(bytes)) return HIDE_BADLAYOUT;

        const std::size_t m = bytes.size();
        if (m < 61) return HIDE_BADLAYOUT;
        const std::uint64_t d = std::uint64_t{bytes[m - 4]} | (std::uint64_t{bytes[m - 3]} << 8) |
                                (std::uint64_t{bytes[m - 2]} << 16) |
                                (std::uint64_t{bytes[m - 1]} << 24);
        // In 64 bits d + 61 cannot wrap, whatever the four bytes hold. Without the 56 block bytes
        // and the 4 of d, whole cipher blocks must remain: m = 76 leaves 16, and d may then be at
        // most 15.
        if (m < d + 61 || (m - 60) % 8 != 0) return HIDE_BADLAYOUT;

        std::array<unsigned char, HIDEKEYMAX> block{};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(d + 1), HIDEKEYMAX, block.begin());
        // Must come before ctx is refilled with the password, since the block is enciphered under
        // the outer key.
        HIDEDECBUF(ctx, block);
        const auto end = std::find(block.begin(), block.end(), 0);
        const auto n = static_cast<std::size_t>(end - block.begin());
        if (n == 0) return HIDE_BADLAYOUT;

        Bytes c1;
        c1.reserve(m - 60);
        c1.insert(c1.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(d + 1));
        c1.insert(c1.end(), bytes.begin() + static_cast<std::ptrdiff_t>(d + 1 + HIDEKEYMAX),
                  bytes.end() - 4);
        HIDEKEYINIT(ctx, {block.data(), n});
        HIDEDECBUF(ctx, c1);
        if (!HIDEUNPAD(c1)) return HIDE_BADLAYOUT;

        // The format holds no check value: what was deciphered must at least be a
        // password and model text, or the file was changed.
        const std::string_view pwd(reinterpret_cast<const char*>(block.data()), n);
        const std::string_view body(reinterpret_cast<const char*>(c1.data()), c1.size());
        if (!isPasswordText(pwd) || !isModelText(body)) {
            std::fill(block.begin(), block.end(), 0);
            std::fill(c1.begin(), c1.end(), 0);
            return HIDE_BADLAYOUT;
        }
        std::memcpy(password, block.data(), n);
        // The caller's buffer must hold 56 characters: the rest is filled with blanks and no NUL
        // is written.
        std::memset(password + n, ' ', HIDEKEYMAX - n);
        std::fill(block.begin(), block.end(), 0);
        *pwdLen = static_cast<std::int32_t>(n);
        text.assign(c1.begin(), c1.end());
        *textLen = static_cast<std::int32_t>(text.size());
        return HIDE_DONE;
    } catch (const std::bad_alloc&) {
        return HIDE_NOMEMORY;
    }
}
