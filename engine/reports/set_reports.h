// Reports of one model object for the front end's outline view: lists with one line per
// member and two-dimensional tables, each returning the line numbers of its header lines.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ksmtype.h"

// Letters of the list reports: a variable's class (F fixed, N nonlinear, L linear) and a
// row's type (L, G, E; N for the objective).
char variableClass(std::int32_t* pool, const KSMTYPE* state, std::int32_t v);
char rowType(std::int32_t* pool, const KSMTYPE* state, std::int32_t r);
// The variables of attribute a in member order.
std::vector<std::int32_t> attributeVariables(std::int32_t* pool, const KSMTYPE* state, std::int32_t a);

extern "C" {
// Kinds 1, 2, 10, 11 sets; 3, 4 an attribute; 5, 6 a named row or a row number; 14, 15
// every named row; 7, 8 a scalar variable; 16, 17 every scalar variable. *count: capacity
// of lines in, header lines stored out. The text's length argument is not read.
void SETLISTREPORT(std::int32_t* pool, KSMTYPE* state, std::int32_t* kind, std::int32_t* record,
                   std::int32_t* lines, std::int32_t* count, const char* name, std::int32_t len);
// The membership table of one set, or of every set for a name beginning "SETS:".
void SETTABLEREPORT(std::int32_t* pool, KSMTYPE* state, const char* name, std::int32_t* count,
                    std::int32_t* lines, std::int32_t len);
// The values of one attribute as a two-dimensional table.
void ATTRTABLEREPORT(std::int32_t* pool, KSMTYPE* state, const char* name, std::int32_t* count,
                     std::int32_t* lines, std::int32_t len);
// Upper case, up to the first character that is no letter, digit or "_", at most 64
// characters, into cleaned (64 characters, blank-filled); the set's index, 0 when none.
std::int32_t FINDSETNAME(std::int32_t* pool, KSMTYPE* state, const char* name, char* cleaned,
                         std::int32_t* cleanedLen);
// value in a general real edit without blanks at the start of text[0..15], the rest
// blank; the characters kept.
std::int32_t VALTEXT16(char* text, double* value, std::int32_t* length);
}
