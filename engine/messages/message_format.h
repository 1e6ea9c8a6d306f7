// Display names of sets, variables and rows, and the number forms that messages and
// reports print.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/ksmtype.h"

extern "C" {
// Dimension of set q (1 to 48), or -1 when q is not a set number.
std::int32_t SETDIM(std::int32_t* pool, KSMTYPE* state, std::int32_t* q);
// Member positions of member k of set q, one per index position, each counted within the
// parent set of that position; dim = -1 when the set's dimension is not 1 to 48.
void SETTUPLE(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* k,
              std::int32_t* dim, std::int32_t* tuple);
// NAME( M1, M2) of scalar variable v; len in: room of text, out: characters written; the
// rest of the room is blank.
void VARNAME(std::int32_t* pool, KSMTYPE* state, std::int32_t* v, char* text, std::int32_t* len);
// NAME( M1, M2) of row r, or its number when it has no name; len as for VARNAME.
void ROWNAME(std::int32_t* pool, KSMTYPE* state, std::int32_t* r, char* text, std::int32_t* len);
// |x| as "%.16g" right-justified in text(1..24); len = its number of characters.
void NUMTEXT(KSMTYPE* state, double* x, char* text, std::int32_t* len);
}

namespace msgfmt {

// An integer right-justified in `width` characters; asterisks when it does not fit.
std::string fixedInt(std::int64_t value, int width);
// The 24-character real of message lines: 15 significant digits in fixed notation for
// 0.1 <= |x| < 1e15 (19 characters and 5 blanks), else d.ddddddddddddddddE+ddd.
std::string freeReal(double x);
// "%.16g" with negative zero as 0.
std::string realG16(double x);
// 0.dddd with a signed exponent in 12 characters (the letter E is dropped for a
// three-digit exponent).
std::string realE12_4(double x);

// A name slot of a 64-character name table block, trailing blanks cut; empty when the
// table or the slot does not exist.
std::string tableName(std::int32_t* pool, const KSMTYPE* state, std::int32_t block,
                      std::int32_t count, std::int32_t n);
// The name of entry n of a symbol table kind (1 sets, 2 named rows, 4 attributes, ...).
std::string symbolName(std::int32_t* pool, const KSMTYPE* state, std::int32_t kind, std::int32_t n);
// VARNAME and ROWNAME into a string, with `room` characters at most.
std::string variableName(std::int32_t* pool, KSMTYPE* state, std::int32_t v, std::int32_t room);
std::string rowName(std::int32_t* pool, KSMTYPE* state, std::int32_t r, std::int32_t room);

// |x| as NUMTEXT writes it, without the leading blanks.
std::string numberText(double x);
// ATTRNAME(first attribute of `set` + attrPos - 1), followed, when `values` is not empty,
// by the subscripts "(v1,v2,...)" in "%.16g" form, one per dimension of the set; empty
// when `set` is not a set number.
std::string attributeReference(std::int32_t* pool, KSMTYPE* state, std::int32_t set,
                               std::int32_t attrPos, std::span<const double> values);

// A value for a placeholder that only the caller knows.
struct NamedValue {
    std::string_view name;
    std::string_view text;
};
// One message line with its {...} placeholders filled in from the state block's message
// arguments (and from `extra` for the names it gives). Trailing blanks are cut.
std::string fillLine(std::int32_t* pool, KSMTYPE* state, std::string_view line,
                     std::span<const NamedValue> extra = {});

}  // namespace msgfmt
