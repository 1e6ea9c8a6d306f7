/*
 * Turns variable, row and set numbers into printable names, formats numbers, and fills the
 * placeholders of message lines. fillLine cuts a line into literal text and {...} tokens; expand
 * resolves each token from the caller's values, the state block's message fields or a name
 * function. The name functions walk index blocks in the pool through wordAt and wordOr0 and end in
 * tableName, which copies the name itself. Variables, rows, sets, members and block entries are
 * all counted from 1. VARNAME and ROWNAME deliver the same names into fixed character buffers.
 */
#include "engine/messages/message_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"

namespace {

// Sizes the tuple and stride arrays. SETTUPLE refuses a larger dimension before it writes, so a
// caller's tuple array needs room for this many entries.
constexpr std::int32_t kMaxSetDim = 48;

// Checked reads of pool blocks: a name routine must never fault on a model that is only
// half built, so a missing block or an entry beyond a block reads as absent.
bool blockExists(const std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
    return pool != nullptr && h > 0 && h <= KSM_MAXHANDLES && state->BLKSIZE[h] > 0;
}

std::optional<std::int32_t> wordAt(std::int32_t* pool, const KSMTYPE* state, std::int32_t h,
                                   std::int64_t i) {
    // The index is 64 bits wide so that a product of member number and dimension can be
    // range-checked before it is used.
    if (!blockExists(pool, state, h) || i < 1 || i > state->BLKSIZE[h]) return std::nullopt;
    return blockPtr<std::int32_t>(pool, state, h)[i - 1];
}

// Zero works as "absent" because valid numbers and handles start at 1: a zero handle fails
// blockExists and a zero entry number gives an empty name in tableName.
std::int32_t wordOr0(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int64_t i) {
    return wordAt(pool, state, h, i).value_or(0);
}

std::string_view rtrim(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

// "_C" or "_R" and the number with leading zeros to the whole width.
std::string defaultName(char kind, std::int64_t number, std::int32_t width) {
    std::string digits = std::to_string(number);
    std::string name = {'_', kind};
    // Number 12 at width 8 becomes "_C000012". A number with more than width - 2 digits is kept
    // whole, so the name may exceed the width.
    if (width > 2 && static_cast<std::size_t>(width - 2) > digits.size())
        name.append(static_cast<std::size_t>(width - 2) - digits.size(), '0');
    return name + digits;
}

std::int32_t setCount(std::int32_t* pool, const KSMTYPE* state, std::int32_t q) {
    return wordOr0(pool, state, state->SETCOUNT, q);
}

// Number of attributes defined on set q: the gap to the next set's attribute start.
std::int32_t setAttributeCount(std::int32_t* pool, const KSMTYPE* state, std::int32_t q) {
    // Attributes of one set are numbered consecutively: starts 5 and 8 mean attributes 5, 6 and 7.
    // Where there is no next entry, the end of the whole attribute table closes the range.
    const std::int32_t first = wordOr0(pool, state, state->SETATTRSTART, q);
    std::optional<std::int32_t> next = wordAt(pool, state, state->SETATTRSTART, q + 1);
    if (q + 1 > state->SETCAP || !next) next = state->SYMTABS[SYMKIND_ATTR].COUNT + 1;
    return std::max(0, *next - first);
}

// Number of parents of set q (0 for a primitive set).
std::int32_t setParentCount(std::int32_t* pool, const KSMTYPE* state, std::int32_t q) {
    const std::int32_t start = wordOr0(pool, state, state->SETPARENTSTART, q);
    const std::optional<std::int32_t> next =
        q + 1 <= state->SETCAP ? wordAt(pool, state, state->SETPARENTSTART, q + 1) : std::nullopt;
    // Without a following start entry the length of the parent list is unknown, and the set is
    // treated as primitive.
    if (!next) return 0;
    return std::max(0, *next - start);
}

std::int32_t setParent(std::int32_t* pool, const KSMTYPE* state, std::int32_t q, std::int32_t j) {
    const std::int32_t start = wordOr0(pool, state, state->SETPARENTSTART, q);
    return wordOr0(pool, state, state->SETPARENTS, std::int64_t{start} + j - 1);
}

std::string memberName(std::int32_t* pool, const KSMTYPE* state, std::int32_t n) {
    return msgfmt::tableName(pool, state, state->MEMBERNAMES, state->MEMBERCOUNT, n);
}

// Writes as much of `name` as the room allows, blank-fills the rest, sets len.
void deliver(std::string_view name, char* text, std::int32_t* len) {
    // len carries the room in and the used length out, so it must be set before each call. No NUL
    // is appended.
    const std::int32_t room = std::max(0, *len);
    const auto n = static_cast<std::int32_t>(std::min<std::size_t>(name.size(), room));
    std::memset(text, ' ', static_cast<std::size_t>(room));
    std::memcpy(text, name.data(), static_cast<std::size_t>(n));
    *len = n;
}

std::string displayVariableName(std::int32_t* pool, KSMTYPE* state, std::int32_t v) {
    // Numbers run through the scalars first, then the variables of sets, then unnamed ones. With 3
    // scalars and 10 set variables, v = 15 is the second unnamed variable and gets number 2.
    const std::int32_t named = state->NUMSCALARS + state->NUMVECVARS;
    if (v > named) return defaultName('C', std::int64_t{v} - named, state->VARNAMEWIDTH);
    if (v <= 0) return {};
    if (v <= state->NUMSCALARS) return msgfmt::symbolName(pool, state, SYMKIND_SCALAR, v);

    for (std::int32_t q = 1; q <= state->NUMSETS; ++q) {
        const std::int32_t first = wordOr0(pool, state, state->SETVARBASE, q);
        const std::int32_t attrs = setAttributeCount(pool, state, q);
        const std::int64_t members = setCount(pool, state, q);
        // Skips sets without variables and sets whose range of attrs * members numbers does not
        // contain v.
        if (first <= 0 || attrs <= 0 || v < first || v >= first + attrs * members) continue;

        // The attributes of one member lie next to each other, member after member. With first =
        // 11, attrs = 3 and v = 18 the offset is 7, which gives the set's second attribute (7 % 3
        // = 1) and member k = 7 / 3 + 1 = 3.
        const std::int32_t offset = v - first;
        const std::int32_t attribute =
            wordOr0(pool, state, state->SETATTRSTART, q) + offset % attrs;
        std::int32_t k = offset / attrs + 1;

        std::string name = msgfmt::symbolName(pool, state, SYMKIND_ATTR, attribute) + "( ";
        if (setParentCount(pool, state, q) == 0) {
            name += memberName(pool, state, wordOr0(pool, state, state->SETMEMBERSTART, q) + k - 1);
        } else {
            std::int32_t dim = 0;
            std::int32_t tuple[kMaxSetDim + 1] = {};
            // A derived set has no member names of its own here: SETTUPLE gives a position within
            // each parent, and the parent's SETMEMBERSTART turns it into an entry of the common
            // member name table. If SETTUPLE answers dim = -1, the loop adds nothing and the
            // parentheses stay empty.
            SETTUPLE(pool, state, &q, &k, &dim, tuple);
            for (std::int32_t j = 1; j <= dim; ++j) {
                if (j > 1) name += ", ";
                const std::int32_t parent = setParent(pool, state, q, j);
                name += memberName(
                    pool, state,
                    wordOr0(pool, state, state->SETMEMBERSTART, parent) + tuple[j - 1] - 1);
            }
        }
        return name + ")";
    }
    return {};
}

std::string displayRowName(std::int32_t* pool, KSMTYPE* state, std::int32_t r) {
    if (r <= 0) return {};
    if (r > state->LASTROW)
        return defaultName('R', std::int64_t{r} - state->LASTROW, state->ROWNAMEWIDTH);
    // An entry of 0 marks a row without a name, which is shown by its number.
    const std::int32_t label = wordOr0(pool, state, state->ROWNAMEDROW, r);
    if (label == 0) return msgfmt::numberText(r);
    std::string name = msgfmt::symbolName(pool, state, SYMKIND_ROW, label);
    const std::int32_t start = wordOr0(pool, state, state->ROWINDEXSTART, r);
    // A row's index list holds all its set numbers, then as many member positions. From 21 to 27
    // there are 3 pairs: sets at 21 to 23, positions at 24 to 26. A missing next entry reads as 0,
    // so pairs is not positive and the bare name is returned.
    const std::int32_t pairs = (wordOr0(pool, state, state->ROWINDEXSTART, r + 1) - start) / 2;
    if (pairs <= 0) return name;
    name += "( ";
    for (std::int32_t i = 1; i <= pairs; ++i) {
        if (i > 1) name += ", ";
        const std::int32_t set =
            wordOr0(pool, state, state->ROWINDEXLIST, std::int64_t{start} + i - 1);
        const std::int32_t pos =
            wordOr0(pool, state, state->ROWINDEXLIST, std::int64_t{start} + pairs + i - 1);
        name += memberName(pool, state, wordOr0(pool, state, state->SETMEMBERSTART, set) + pos - 1);
    }
    return name + ")";
}

// ---- placeholders --------------------------------------------------------------------

std::optional<std::int64_t> parseInt(std::string_view s) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be a number. Empty text and forms such as "G16" or "%d" therefore count
    // as having no width.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// These names serve three purposes in expand: a value to print, the width of a text argument, and
// the argument of a name function.
std::optional<std::int32_t> intField(const KSMTYPE* state, std::string_view name) {
    if (name == "ERRINT1") return state->ERRINT1;
    if (name == "ERRINT2") return state->ERRINT2;
    if (name == "ERRINT3") return state->ERRINT3;
    if (name == "ERRINT4") return state->ERRINT4;
    if (name == "NLINES") return state->NUMLINES;
    if (name == "LINECAP") return state->LINECAP;
    if (name == "LINEMARK") return state->LINEMARK;
    if (name == "ROOTPAIRS") return state->NONUNIQUECOUNT;
    if (name == "BIGNUMCOUNT") return state->BIGNUMCOUNT;
    return std::nullopt;
}

std::optional<double> realField(const KSMTYPE* state, std::string_view name) {
    if (name == "ERRREAL1") return state->ERRREAL1;
    if (name == "ERRREAL2") return state->ERRREAL2;
    if (name == "ERRREAL3") return state->ERRREAL3;
    if (name == "ERRREAL4") return state->ERRREAL4;
    if (name == "ERRREAL5") return state->ERRREAL5;
    if (name == "BOUNDLIMIT") return state->BOUNDLIMIT;
    return std::nullopt;
}

// An 800-character text argument up to its first NUL.
std::string_view textField(const KSMTYPE* state, std::string_view name) {
    // Any name other than ERRTEXT selects ERRFILE, so the caller must check the name first. The
    // bounded length covers a field that is filled to the end without a NUL.
    const char* field = name == "ERRTEXT" ? state->ERRTEXT : state->ERRFILE;
    return {field, strnlen(field, KSM_TEXTLEN)};
}

std::string cutOrPad(std::string_view text, std::int64_t width) {
    const auto w = static_cast<std::size_t>(std::clamp<std::int64_t>(width, 0, KSM_TEXTLEN));
    std::string out(text.substr(0, w));
    out.resize(w, ' ');
    return out;
}

std::string expand(std::int32_t* pool, KSMTYPE* state, std::string_view token,
                   std::span<const msgfmt::NamedValue> extra) {
    // A token is HEAD or HEAD:FORM. A numeric form is a width: limited only cuts a text to it,
    // while the integer forms also pad.
    const std::size_t colon = token.find(':');
    const std::string_view head = token.substr(0, colon);
    const std::string_view form = colon == std::string_view::npos ? "" : token.substr(colon + 1);
    const std::optional<std::int64_t> width = parseInt(form);
    const auto limited = [&](std::string s) {
        if (width && *width >= 0 && s.size() > static_cast<std::size_t>(*width))
            s.resize(static_cast<std::size_t>(*width));
        return s;
    };

    // The caller's values come first, so they override a state field of the same name.
    for (const msgfmt::NamedValue& v : extra)
        if (v.name == head) return limited(std::string(v.text));

    if (head == "ERRTEXT" || head == "ERRFILE") {
        const std::string_view text = textField(state, head);
        if (form.empty()) return std::string(text);
        // The width may itself be a field: ERRTEXT:ERRINT2 with ERRINT2 = 8 gives exactly eight
        // characters. A form that is neither a field nor a number gives empty text.
        if (const std::optional<std::int32_t> n = intField(state, form)) return cutOrPad(text, *n);
        return cutOrPad(text, width.value_or(0));
    }
    if (form == "%d") {
        if (const std::optional<std::int32_t> n = intField(state, head)) return std::to_string(*n);
    }
    // With NUMLINES = 42, NLINES:%d has given "42" above; here NLINES:5 gives three blanks and 42,
    // and plain NLINES gives ten blanks and 42.
    if (const std::optional<std::int32_t> n = intField(state, head))
        return msgfmt::fixedInt(*n, static_cast<int>(width.value_or(12)));
    // A literal number can stand as the head: 7:5 prints 7 right-justified in five characters.
    if (const std::optional<std::int64_t> n = parseInt(head))
        return msgfmt::fixedInt(*n, static_cast<int>(width.value_or(12)));
    if (const std::optional<double> x = realField(state, head)) {
        if (form == "G16") return msgfmt::realG16(*x);
        if (form == "E12.4") return msgfmt::realE12_4(*x);
        if (form == "%.3g") {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.3g", *x);
            return buf;
        }
        return msgfmt::freeReal(*x);
    }

    // Name forms: FUNC(FIELD).
    const std::size_t open = head.find('(');
    // An unknown head resolves to empty text, so its placeholder vanishes from the line. The
    // argument in parentheses must be an integer field name; a literal number is not accepted
    // there.
    if (open == std::string_view::npos || head.back() != ')') return {};
    const std::string_view func = head.substr(0, open);
    const std::optional<std::int32_t> arg =
        intField(state, head.substr(open + 1, head.size() - open - 2));
    if (!arg) return {};
    // Names of variables and rows can grow with the set's dimension, so they are held to the line
    // length, or to KSM_TEXTLEN when LINLEN is not positive.
    const std::int32_t room =
        state->OPTIONCOPIES.LINLEN > 0 ? state->OPTIONCOPIES.LINLEN : KSM_TEXTLEN;
    if (func == "VARNAME") return limited(msgfmt::variableName(pool, state, *arg, room));
    if (func == "ROWNAME") return limited(msgfmt::rowName(pool, state, *arg, room));
    if (func == "SETNAME") return limited(msgfmt::symbolName(pool, state, SYMKIND_SET, *arg));
    if (func == "ATTRNAME") return limited(msgfmt::symbolName(pool, state, SYMKIND_ATTR, *arg));
    if (func == "ROWLABEL") return limited(msgfmt::symbolName(pool, state, SYMKIND_ROW, *arg));
    if (func == "SOSLABEL") return limited(msgfmt::symbolName(pool, state, 7, *arg));
    if (func == "CCSETNAME") return limited(msgfmt::symbolName(pool, state, 10, *arg));
    if (func == "MEMBERNAME") return limited(memberName(pool, state, *arg));
    return {};
}

}  // namespace

namespace msgfmt {

std::string fixedInt(std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (width <= 0) return {};
    // The minus sign counts toward the width: -1234 fits in 5 characters, -12345 becomes five
    // asterisks.
    if (digits.size() > static_cast<std::size_t>(width))
        return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

std::string freeReal(double x) {
    constexpr std::size_t kWidth = 24;
    char buf[64];
    if (std::isnan(x)) {
        std::snprintf(buf, sizeof buf, "%24s", "NaN");
        return buf;
    }
    if (std::isinf(x)) {
        std::snprintf(buf, sizeof buf, "%24s", x < 0 ? "-Infinity" : "Infinity");
        return buf;
    }
    if (x == 0) x = 0;  // no sign on negative zero
    // The decimal exponent after rounding to 15 significant digits decides the form.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    // Taken from the rounded text because rounding can carry: 999999999999999.9 rounds to
    // 1.00000000000000e+15 and so takes the exponent form.
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    std::string out;
    if (x != 0 && exponent >= -1 && exponent <= 14) {
        // Decimals fall as the exponent rises, keeping 15 significant digits: 123.456 has exponent
        // 2 and prints 12 decimals. Zero does not come here; it takes the exponent form below.
        std::snprintf(buf, sizeof buf, "%#19.*f", 14 - exponent, x);  // the point always shows
        out = std::string(buf) + "     ";
    } else {
        // The exponent is rewritten to three digits at least, so that widths agree: 1.5e20 becomes
        // 1.500000000000000E+020, which is 22 characters and gets two leading blanks.
        std::snprintf(buf, sizeof buf, "%.15e", x);
        char* e = std::strchr(buf, 'e');
        const int ex = std::atoi(e + 1);
        *e = '\0';
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%03d", ex < 0 ? '-' : '+', std::abs(ex));
        out = std::string(buf) + tail;
    }
    if (out.size() < kWidth) out.insert(0, kWidth - out.size(), ' ');
    return out;
}

std::string realG16(double x) {
    if (x == 0) x = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16g", x);
    return buf;
}

std::string realE12_4(double x) {
    constexpr std::size_t kWidth = 12;
    if (!std::isfinite(x)) return std::string(kWidth, '*');
    std::string out;
    if (x == 0) {
        out = "0.0000E+00";
    } else {
        char buf[64];
        // Moving the point one place left raises the exponent by one: 1234.56 prints as 1.235e+03
        // and becomes 0.1235E+04. buf[1] is the point and is skipped.
        std::snprintf(buf, sizeof buf, "%.3e", std::fabs(x));  // d.ddde+XX
        const int exponent = std::atoi(std::strchr(buf, 'e') + 1) + 1;
        const std::string digits = {buf[0], buf[2], buf[3], buf[4]};
        char tail[16];
        // Dropping the E keeps the length the same: 1e150 becomes 0.1000+151. The test uses the
        // raised exponent, so 1e99 already takes the three-digit form.
        if (std::abs(exponent) <= 99)
            std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+',
                          std::abs(exponent));
        else
            std::snprintf(tail, sizeof tail, "%c%03d", exponent < 0 ? '-' : '+',
                          std::abs(exponent));
        out = std::string(x < 0 ? "-" : "") + "0." + digits + tail;
    }
    if (out.size() > kWidth) return std::string(kWidth, '*');
    return std::string(kWidth - out.size(), ' ') + out;
}

std::string tableName(std::int32_t* pool, const KSMTYPE* state, std::int32_t block,
                      std::int32_t count, std::int32_t n) {
    if (n < 1 || n > count || !blockExists(pool, state, block)) return {};
    const std::int64_t offset = std::int64_t{NAMEWIDTH} * (n - 1);
    // Block sizes count 4-byte words, and the slot must lie wholly inside: with 64-character
    // slots, entry 3 needs bytes 128 to 191, a block of 48 words.
    if (offset + NAMEWIDTH > 4 * state->BLKSIZE[block]) return {};
    const char* slot = blockPtr<char>(pool, state, block) + offset;
    // A slot need not end in NUL, so its full width is passed and the trailing blanks and NULs are
    // cut.
    return std::string(rtrim({slot, static_cast<std::size_t>(NAMEWIDTH)}));
}

std::string symbolName(std::int32_t* pool, const KSMTYPE* state, std::int32_t kind,
                       std::int32_t n) {
    if (kind < 1 || kind > KSM_NUMSYMKINDS || kind == SYMKIND_LOOPVAR) return {};
    // Sets and scalars are counted by their own state fields, not by the symbol table's COUNT.
    std::int32_t count = state->SYMTABS[kind].COUNT;
    if (kind == SYMKIND_SET) count = state->NUMSETS;
    if (kind == SYMKIND_SCALAR) count = state->NUMSCALARS;
    return tableName(pool, state, state->SYMTABS[kind].NAMEBLK, count, n);
}

std::string variableName(std::int32_t* pool, KSMTYPE* state, std::int32_t v, std::int32_t room) {
    std::string name = displayVariableName(pool, state, v);
    if (name.size() > static_cast<std::size_t>(std::max(0, room)))
        name.resize(static_cast<std::size_t>(std::max(0, room)));
    return name;
}

std::string rowName(std::int32_t* pool, KSMTYPE* state, std::int32_t r, std::int32_t room) {
    std::string name = displayRowName(pool, state, r);
    if (name.size() > static_cast<std::size_t>(std::max(0, room)))
        name.resize(static_cast<std::size_t>(std::max(0, room)));
    return name;
}

std::string numberText(double x) {
    char text[24];
    std::int32_t len = 0;
    // NUMTEXT does not use its state argument, so null is fine. It fills from the right: 17 gives
    // len = 2 and the text starts at offset 22.
    NUMTEXT(nullptr, &x, text, &len);
    return std::string(text + 24 - len, static_cast<std::size_t>(len));
}

std::string attributeReference(std::int32_t* pool, KSMTYPE* state, std::int32_t set,
                               std::int32_t attrPos, std::span<const double> values) {
    if (set < 1 || set > state->NUMSETS) return {};
    const std::int32_t first = wordOr0(pool, state, state->SETATTRSTART, set);
    std::string ref = symbolName(pool, state, SYMKIND_ATTR, first + attrPos - 1);
    if (values.empty() || ref.empty()) return ref;
    // SETDIM cannot return -1 here because the set number was checked above; otherwise the cast
    // would produce a huge dimension. Fewer values than dimensions give fewer subscripts.
    const std::size_t dim =
        std::min<std::size_t>(static_cast<std::size_t>(SETDIM(pool, state, &set)), values.size());
    std::string subscripts = "(";
    for (std::size_t i = 0; i < dim; ++i) {
        if (i > 0) subscripts += ",";
        subscripts += realG16(values[i]);
    }
    subscripts += ")";
    // The whole reference must stay within one text item.
    if (ref.size() + subscripts.size() >= static_cast<std::size_t>(KSM_TEXTLEN)) return ref;
    return ref + subscripts;
}

std::string fillLine(std::int32_t* pool, KSMTYPE* state, std::string_view line,
                     std::span<const NamedValue> extra) {
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t open = line.find('{', i);
        // An opening brace without a closing one is not a placeholder; the rest of the line is
        // copied as it stands.
        if (open == std::string_view::npos) {
            out.append(line.substr(i));
            break;
        }
        const std::size_t close = line.find('}', open);
        if (close == std::string_view::npos) {
            out.append(line.substr(i));
            break;
        }
        out.append(line.substr(i, open - i));
        // Filled-in text goes straight to the output and is not scanned again, so braces inside a
        // name or a file argument stay literal.
        out += expand(pool, state, line.substr(open + 1, close - open - 1), extra);
        i = close + 1;
    }
    // This also removes the padding of a last value, such as the five blanks that freeReal adds
    // after a fixed-notation number.
    out.resize(rtrim(out).size());
    return out;
}

}  // namespace msgfmt

extern "C" {

std::int32_t SETDIM(std::int32_t* pool, KSMTYPE* state, std::int32_t* q) {
    if (*q <= 0 || *q > state->NUMSETS) return -1;
    // A primitive set has no parents but still one index position. The upper limit on the
    // dimension is checked in SETTUPLE.
    return std::max(1, setParentCount(pool, state, *q));
}

void SETTUPLE(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* k,
              std::int32_t* dim, std::int32_t* tuple) {
    const std::int32_t d = SETDIM(pool, state, q);
    // On this path tuple is left untouched, so callers must look at dim before reading it.
    if (d < 1 || d > kMaxSetDim) {
        *dim = -1;
        return;
    }
    *dim = d;
    // A kind of 0 or more has its tuples stored, d words per member: with d = 3, member 5 is in
    // words 13 to 15. Negative kinds are worked out below.
    if (wordOr0(pool, state, state->SETKIND, *q) >= 0) {
        const std::int32_t block = wordOr0(pool, state, state->SETTUPLEBLK, *q);
        for (std::int32_t i = 1; i <= d; ++i)
            tuple[i - 1] = wordOr0(pool, state, block, std::int64_t{*k - 1} * d + i);
        return;
    }
    if (setParentCount(pool, state, *q) == 0) {
        tuple[0] = *k;
        return;
    }
    // Every combination of the parents' members, the last position varying fastest.
    std::int64_t stride[kMaxSetDim + 1];
    // stride[i] is the number of combinations of the positions after i. Parents of 2, 3 and 4
    // members give strides 12, 4 and 1, and k = 18 resolves to (2, 2, 2). An empty parent counts
    // as 1 so that the division below never meets a zero stride.
    stride[d] = 1;
    for (std::int32_t i = d - 1; i >= 1; --i)
        stride[i] =
            stride[i + 1] * std::max(1, setCount(pool, state, setParent(pool, state, *q, i + 1)));
    std::int64_t m = *k;
    for (std::int32_t i = 1; i <= d; ++i) {
        tuple[i - 1] = static_cast<std::int32_t>((m - 1) / stride[i] + 1);
        m = (m - 1) % stride[i] + 1;
    }
}

void VARNAME(std::int32_t* pool, KSMTYPE* state, std::int32_t* v, char* text, std::int32_t* len) {
    try {
        deliver(displayVariableName(pool, state, *v), text, len);
    } catch (...) {
        // An exception comes from building the name, before deliver has changed len, so len still
        // holds the room and the whole buffer is blanked.
        deliver({}, text, len);
    }
}

void ROWNAME(std::int32_t* pool, KSMTYPE* state, std::int32_t* r, char* text, std::int32_t* len) {
    try {
        deliver(displayRowName(pool, state, *r), text, len);
    } catch (...) {
        deliver({}, text, len);
    }
}

void NUMTEXT(KSMTYPE*, double* x, char* text, std::int32_t* len) {
    char buf[64];
    // The sign is dropped, so a caller that needs it must write it separately. text must have room
    // for 24 characters and receives no NUL.
    const int n = std::snprintf(buf, sizeof buf, "%.16g", *x == 0 ? 0.0 : std::fabs(*x));
    const int used = std::clamp(n, 0, 24);
    std::memset(text, ' ', 24);
    std::memcpy(text + 24 - used, buf, static_cast<std::size_t>(used));
    *len = used;
}
}
