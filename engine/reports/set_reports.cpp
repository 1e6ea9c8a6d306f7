/*
 * Writes lists and tables of sets, attributes, variables and rows, and hands back the line numbers
 * at which their headers stand. SETLISTREPORT picks a list writer by kind, while SETTABLEREPORT
 * and ATTRTABLEREPORT lay out members or attribute values through formatTable. In these three,
 * *count comes in as the capacity of the line array and goes out as the number stored, with
 * HeaderLines keeping the bound. Line numbers are worked out from what each writer reports as
 * written, so a change to the blank or header lines must be matched in that arithmetic.
 */
#include "engine/reports/set_reports.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/datalinks/value_stores.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/reports/attribute_table.h"
#include "engine/reports/data_exports.h"
#include "engine/reports/solution_values.h"
#include "engine/reports/tabular_report.h"

namespace {

constexpr std::int32_t kTitleWidth = 32;
constexpr std::int32_t kMaxTableDims = 16;
constexpr std::int32_t kNameRoom = 800;

// The header-line numbers handed back, never beyond the caller's capacity.
class HeaderLines {
public:
    HeaderLines(std::int32_t* lines, std::int32_t capacity) : lines_(lines), capacity_(capacity) {}
    // Numbers beyond the capacity are dropped while the report itself is still written in full; a
    // capacity of 0 stores nothing.
    void add(std::int32_t line) {
        if (stored_ < capacity_) lines_[stored_++] = line;
    }
    std::int32_t stored() const { return stored_; }

private:
    std::int32_t* lines_;
    std::int32_t capacity_;
    std::int32_t stored_ = 0;
};

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) { ERRMSH(pool, state, &number); }

void putLine(KSMTYPE* state, OUTCHANNEL* channel, const std::string& line) {
    PUTLINE(state, channel, line.c_str(), static_cast<std::int32_t>(line.size()));
}

void blankLine(KSMTYPE* state) {
    std::int32_t one = 1;
    PUTBLANKS(state, &state->SCREENCHANNEL, &one);
}

// FINDNAME is given a key of exactly NAMEWIDTH characters: shorter names are filled with blanks
// and longer ones cut.
std::string padded(std::string_view name) {
    std::string key(name.substr(0, std::min<std::size_t>(name.size(), NAMEWIDTH)));
    key.resize(NAMEWIDTH, ' ');
    return key;
}

// The name up to its first blank or NUL (64 characters at most), as given.
std::string plainName(const char* name) {
    std::size_t n = 0;
    while (name != nullptr && n < NAMEWIDTH && name[n] != '\0' && name[n] != ' ') ++n;
    return std::string(name != nullptr ? name : "", n);
}

// Returns the symbol kind and puts the index in *index. An empty name gives 0 for both without a
// search.
std::int32_t lookUp(std::int32_t* pool, KSMTYPE* state, std::string_view name, std::int32_t* index) {
    std::int32_t kind = 0;
    *index = 0;
    if (name.empty()) return 0;
    const std::string key = padded(name);
    FINDNAME(pool, state, key.c_str(), &kind, index);
    return kind;
}

// Objects for the tabular report builder: names packed end to end with their ends.
struct Objects {
    std::string names;
    // Each end is the total length so far: "AB" and "C" are packed as "ABC" with ends 2 and 3.
    std::vector<std::int32_t> ends;
    std::vector<std::int32_t> types;
    void add(std::string_view name, std::int32_t type) {
        names += name;
        ends.push_back(static_cast<std::int32_t>(names.size()));
        types.push_back(type);
    }
};

std::string titleFields(std::initializer_list<std::string_view> titles) {
    std::string out;
    for (std::string_view t : titles) {
        std::string field(t);
        // resize cuts as well as pads, so a title longer than kTitleWidth cannot shift the ones
        // after it.
        field.resize(kTitleWidth, ' ');
        out += field;
    }
    return out;
}

// One list of objects through the report builder: its lines written.
std::int32_t buildReport(std::int32_t* pool, KSMTYPE* state, const Objects& o, std::int32_t header,
                         const std::string& titles) {
    std::int32_t n = static_cast<std::int32_t>(o.types.size()), lines = 0, messages = -1,
                 status = 0;
    const char separator = '\0';
    BUILDREPORT(pool, state, "", &n, o.names.c_str(), o.ends.data(), o.types.data(), " ", &header,
                titles.c_str(), &lines, &messages, &separator, &status);
    return lines;
}

std::string setName(std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    return msgfmt::symbolName(pool, state, SYMKIND_SET, q);
}

void setLists(std::int32_t* pool, KSMTYPE* state, std::int32_t first, std::int32_t last,
              bool withAttributes, HeaderLines& out) {
    const std::string titles = titleFields({"VARIABLE"});
    std::int32_t offset = 0;
    for (std::int32_t q = first; q <= last; ++q) {
        // A new object list for each set, so each set gets a report of its own with its attributes
        // below it.
        Objects o;
        o.add(setName(pool, state, q), OBJ_SET);
        if (withAttributes) {
            const std::int32_t a0 = settab::get(pool, state, &KSMTYPE::SETATTRSTART, q);
            const std::int32_t na = settab::attributes(pool, state, q);
            // The attributes of a set are numbered consecutively: a start of 4 with two attributes
            // covers 4 and 5.
            for (std::int32_t a = a0; a < a0 + na; ++a)
                o.add(msgfmt::symbolName(pool, state, SYMKIND_ATTR, a), OBJ_ATTR);
        }
        const std::int32_t lines = buildReport(pool, state, o, 1, titles);
        blankLine(state);
        if (lines > 0) out.add(offset + 1);
        offset += lines + 1;
    }
}

// The list of scalar variables or of one attribute's elements, laid out in fixed columns:
// the name, then 16-character values each after one blank.
struct VariableList {
    std::vector<std::int32_t> variables;
    // Adds the dual, bound, type and class columns to the name and primal value.
    bool full = false;
};

double realAt(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int32_t i) {
    // Block sizes are in 32-bit words and a double takes two, so a block of 10 words serves i =
    // 1..5. The product is 64-bit so that a large i cannot overflow; anything outside reads as 0.
    if (!settab::holds(state, h) || i < 1 || std::int64_t{i} * 2 > state->BLKSIZE[h]) return 0.0;
    return blockPtr<double>(pool, state, h)[i - 1];
}

// Text already wider than the field is kept whole here and in leftIn, pushing later columns right
// instead of losing digits.
std::string rightIn(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string leftIn(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

std::string valueField(double v) {
    char field[17];
    std::int32_t len = 0;
    VALTEXT16(field, &v, &len);
    // VALTEXT16 pads with blanks and writes no NUL, so the text is taken by its length.
    return rightIn(std::string(field, static_cast<std::size_t>(len)), 16);
}

std::string boundField(const KSMTYPE* state, double v, char sign) {
    // Seven blanks, the sign and "INFINITY" make the same 16 characters as a number. The sign is
    // that of the column and not of v, as only the magnitude is tested.
    if (std::fabs(v) >= state->BOUNDLIMIT) return std::string(7, ' ') + sign + "INFINITY";
    return valueField(v);
}


std::int32_t writeVariables(std::int32_t* pool, KSMTYPE* state, const VariableList& list) {
    std::vector<std::string> names;
    // The names are gathered before anything is written, because the widest one sets the first
    // column; 8 is the length of "VARIABLE".
    std::size_t u = 8;
    for (std::int32_t v : list.variables) {
        names.push_back(msgfmt::variableName(pool, state, v, kNameRoom));
        u = std::max(u, names.back().size());
    }
    OUTCHANNEL* screen = &state->SCREENCHANNEL;
    // Each title field is 17 wide and ends in a blank, so the last letter of a title stands above
    // the last character of its 16-wide value.
    std::string header = leftIn("VARIABLE ", u + 1) + rightIn("PRIMAL ", 17);
    if (list.full)
        header += rightIn("DUAL ", 17) + rightIn("LOWER ", 17) + rightIn("UPPER ", 17) +
                  rightIn("TYPE ", 5) + rightIn("CLASS ", 6);
    putLine(state, screen, header);
    std::int32_t lines = 1;
    for (std::size_t i = 0; i < list.variables.size(); ++i) {
        std::int32_t v = list.variables[i], tolerance = 1;
        double value = 0, reduced = 0;
        GETVARVALS(pool, state, &v, &value, &reduced, &tolerance);
        std::string line = leftIn(names[i], u + 1) + valueField(value);
        if (list.full) {
            double lower = realAt(pool, state, state->VARLOWERBLK, v);
            double upper = realAt(pool, state, state->VARUPPERBLK, v);
            // A free variable is stored with its upper bound at minus infinity.
            if (upper <= -state->BOUNDLIMIT && lower == 0.0) {
                // Without this the lower column would show 0; the upper one would read +INFINITY
                // anyway, since boundField looks only at the magnitude.
                lower = -state->BOUNDLIMIT;
                upper = state->BOUNDLIMIT;
            }
            line += " " + valueField(reduced) + " " + boundField(state, lower, '-') + " " +
                    boundField(state, upper, '+') + " " +
                    (settab::word(pool, state, state->VARINTBLK, v) == 1 ? "I" : "C") + "    " +
                    variableClass(pool, state, v);
        }
        putLine(state, screen, line);
        ++lines;
    }
    // The header is included, so callers can add this count to a running line number.
    return lines;
}



// The same two passes and column widths as writeVariables, for rows and their slack.
std::int32_t writeRows(std::int32_t* pool, KSMTYPE* state, const std::vector<std::int32_t>& rows,
                       bool full) {
    std::vector<std::string> names;
    std::size_t u = 8;
    for (std::int32_t r : rows) {
        names.push_back(msgfmt::rowName(pool, state, r, kNameRoom));
        u = std::max(u, names.back().size());
    }
    OUTCHANNEL* screen = &state->SCREENCHANNEL;
    std::string header = leftIn("ROW ", u + 1) + rightIn("SLACK ", 17);
    if (full) header += rightIn("DUAL ", 17) + rightIn("TYPE ", 5) + rightIn("CLASS ", 6);
    putLine(state, screen, header);
    std::int32_t lines = 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::int32_t r = rows[i], tolerance = 1;
        double slack = 0, dual = 0;
        GETROWVALS(pool, state, &r, &slack, &dual, &tolerance);
        std::string line = leftIn(names[i], u + 1) + valueField(slack);
        if (full) {
            // The class comes from the row's RBROWNL flag: 1 prints "N", anything else "L".
            const bool nonlinear = settab::word(pool, state, state->RBROWNL, r) == 1;
            line += " " + valueField(dual) + " " + rowType(pool, state, r) + "    " +
                    (nonlinear ? 'N' : 'L');
        }
        putLine(state, screen, line);
        ++lines;
    }
    return lines;
}

// A scalar row given by its number: accepted when it reads as an integer within the rows.
std::int32_t rowNumber(const KSMTYPE* state, const std::string& text) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return 0;
    long long r = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        r = r * 10 + (c - '0');
        // Checked after each digit, so a long string of digits stops early and cannot overflow.
        // With LASTROW 50, "51" gives 0, as does "12A"; "007" gives 7.
        if (r > state->LASTROW) return 0;
    }
    return static_cast<std::int32_t>(r);
}

void rowLists(std::int32_t* pool, KSMTYPE* state, std::int32_t kind, const std::string& name,
              HeaderLines& out) {
    const bool full = kind == 6 || kind == 15;
    std::vector<std::vector<std::int32_t>> objects;
    // Kinds 5 and 6 list one object, tried first as a row name and then as a row number. Otherwise
    // each row name is listed.
    if (kind == 5 || kind == 6) {
        std::int32_t q = 0;
        if (lookUp(pool, state, name, &q) == SYMKIND_ROW && q >= 1) {
            std::vector<std::int32_t> rows;
            // Rows that cannot be found end a single-object request with nothing written; in the
            // loop over all names below, such a name is just skipped.
            if (dataexp::namedRows(pool, state, q, rows) != 0) return;
            objects.push_back(std::move(rows));
        } else if (const std::int32_t r = rowNumber(state, name); r >= 1) {
            objects.push_back({r});
        } else {
            return;
        }
    } else {
        for (std::int32_t q = 1; q <= symbolCount(*state, SYMKIND_ROW); ++q) {
            std::vector<std::int32_t> rows;
            if (dataexp::namedRows(pool, state, q, rows) == 0) objects.push_back(std::move(rows));
        }
    }
    std::int32_t offset = 0;
    for (const auto& rows : objects) {
        const std::int32_t lines = writeRows(pool, state, rows, full);
        blankLine(state);
        // As in setLists, the header follows the lines and closing blanks of the objects before
        // it.
        out.add(offset + 1);
        offset += lines + 1;
    }
}

void variableLists(std::int32_t* pool, KSMTYPE* state, std::int32_t kind, std::int32_t record,
                   const std::string& name, HeaderLines& out) {
    VariableList list;
    list.full = kind == 4 || kind == 8 || kind == 17;
    if (kind == 16 || kind == 17) {
        for (std::int32_t v = 1; v <= state->NUMSCALARS; ++v) list.variables.push_back(v);
        writeVariables(pool, state, list);
        // A negative record leaves the header line unreported, though the list is still written.
        // Only the list of all scalars looks at record.
        if (record >= 0) out.add(1);
        return;
    }
    std::int32_t index = 0;
    const std::int32_t k = lookUp(pool, state, name, &index);
    if (index < 1) return;
    // The kind of the name must suit the kind of list: an attribute for 3 and 4, a scalar for 7
    // and 8. A mismatch writes nothing and leaves the count at 0.
    if ((kind == 3 || kind == 4) && k == SYMKIND_ATTR) list.variables = attributeVariables(pool, state, index);
    else if ((kind == 7 || kind == 8) && k == SYMKIND_SCALAR) list.variables.push_back(index);
    else return;
    writeVariables(pool, state, list);
    out.add(1);
}

std::string tableHeader(const KSMTYPE* state, std::string text) {
    // The colon is added after the cut, so with LINLEN 80 the header has at most 57 characters;
    // with LINLEN 24 or less only the colon is left.
    const std::int32_t room = std::max(0, state->OPTIONCOPIES.LINLEN - 24);
    if (static_cast<std::int32_t>(text.size()) > room) text.resize(static_cast<std::size_t>(room));
    return text + ":";
}

// FMTATTR with the natural order of positions; false after its message when it failed.
bool formatTable(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int32_t r,
                 std::int32_t dims, std::int32_t* lines) {
    std::vector<std::int32_t> order(static_cast<std::size_t>(dims));
    // Positions count from 1, so three dimensions give the order 1, 2, 3.
    for (std::int32_t i = 0; i < dims; ++i) order[static_cast<std::size_t>(i)] = i + 1;
    // One index position runs across the page once there are two or more; a one-dimensional table
    // is purely vertical.
    std::int32_t across = dims >= 2 ? 1 : 0, status = 0;
    FMTATTR(pool, state, &q, &r, order.data(), &across, &state->SCREENCHANNEL, lines, &status);
    if (status == ATTRTABLE_TOODEEP) {
        message(pool, state, 238);
        return false;
    }
    if (status == ATTRTABLE_TOOWIDE) {
        message(pool, state, 239);
        return false;
    }
    return true;
}

// Called before the header is written, so a set with too many dimensions leaves only the message.
// ERRINT1 carries the limit for that message.
bool tooDeep(std::int32_t* pool, KSMTYPE* state, std::int32_t dims) {
    if (dims <= kMaxTableDims) return false;
    state->ERRINT1 = kMaxTableDims;
    message(pool, state, 238);
    return true;
}

}  // namespace

char variableClass(std::int32_t* pool, const KSMTYPE* state, std::int32_t v) {
    // Tested first, so a variable with status 4 or more is "F" even when its column is flagged
    // nonlinear.
    if (settab::word(pool, state, state->VARSTATUS, v) >= 4) return 'F';
    const std::int32_t pos = settab::word(pool, state, state->VARCOLPOS, v);
    // Turns the column position into the 1-based index of RBVARNL, past any placeholder: position
    // 12 with GENBASE 10 and SCDUMMYROW 0 is column 2. Positions up to GENBASE have no such column
    // and give "L".
    const std::int32_t column = pos - state->GENBASE + state->SCDUMMYROW;
    if (pos > state->GENBASE && settab::word(pool, state, state->RBVARNL, column) == 1) return 'N';
    return 'L';
}

std::vector<std::int32_t> attributeVariables(std::int32_t* pool, const KSMTYPE* state, std::int32_t a) {
    std::vector<std::int32_t> out;
    std::int32_t first = 0, attrs = 0;
    const std::int32_t q = attributeSet(pool, state, a, &first, &attrs);
    if (q == 0) return out;
    // The variables of a set lie member by member, with all attributes of one member together.
    // With base 100, three attributes and the second one wanted, the members' variables are 101,
    // 104, 107.
    const std::int32_t base = settab::get(pool, state, &KSMTYPE::SETVARBASE, q) + (a - first);
    const std::int32_t n = settab::count(pool, state, q);
    for (std::int32_t m = 1; m <= n; ++m) out.push_back(base + (m - 1) * attrs);
    return out;
}

char rowType(std::int32_t* pool, const KSMTYPE* state, std::int32_t r) {
    const std::int32_t t = settab::word(pool, state, state->ROWTYPECODES, r);
    // The sign does not matter for 2: both forms are "N". Of the rest, 1 is "L", -1 is "G", and 0
    // or any other code is "E".
    if (t == 2 || t == -2) return 'N';
    return t == 1 ? 'L' : t == -1 ? 'G' : 'E';
}

extern "C" {

// Fills exactly 16 characters, left-justified and without a NUL; the length is both stored and
// returned.
std::int32_t VALTEXT16(char* text, double* value, std::int32_t* length) {
    char edit[40];
    // Negative zero compares equal to 0.0 and so prints as "0" rather than "-0". Nine digits fit
    // the field even at worst: "-1.23456789E-100" is 16 characters.
    std::snprintf(edit, sizeof edit, "%16.9G", *value == 0.0 ? 0.0 : *value);
    std::int32_t n = 0;
    for (const char* p = edit; *p != '\0' && n < 16; ++p)
        if (*p != ' ') text[n++] = *p;
    std::memset(text + n, ' ', static_cast<std::size_t>(16 - n));
    *length = n;
    return n;
}

// The name ends at the first character that is not a letter, digit or underscore, and is put in
// capitals: "cars(1)" looks up "CARS" with length 4. cleaned may be null, otherwise it receives
// NAMEWIDTH blank-padded characters without a NUL; cleanedLen is required.
std::int32_t FINDSETNAME(std::int32_t* pool, KSMTYPE* state, const char* name, char* cleaned,
                         std::int32_t* cleanedLen) {
    std::string clean;
    for (std::size_t i = 0; name != nullptr && name[i] != '\0' && clean.size() < NAMEWIDTH; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '_') break;
        clean += static_cast<char>(std::toupper(c));
    }
    const std::string key = padded(clean);
    if (cleaned != nullptr) std::memcpy(cleaned, key.data(), NAMEWIDTH);
    *cleanedLen = static_cast<std::int32_t>(clean.size());
    std::int32_t q = 0;
    // A name that exists but belongs to something other than a set also gives 0.
    return lookUp(pool, state, clean, &q) == SYMKIND_SET ? q : 0;
}

// Kinds come in pairs, the higher one giving more detail: 1/2 one set, 10/11 all sets, 3/4 an
// attribute, 7/8 a scalar, 16/17 all scalars, 5/6 one row object, 14/15 all row names. An unknown
// kind writes nothing and returns a count of 0.
void SETLISTREPORT(std::int32_t* pool, KSMTYPE* state, std::int32_t* kind, std::int32_t* record,
                   std::int32_t* lines, std::int32_t* count, const char* name, std::int32_t) {
    HeaderLines out(lines, *count);
    try {
        switch (*kind) {
        case 1:
        case 2: {
            char cleaned[NAMEWIDTH];
            std::int32_t len = 0;
            const std::int32_t q = FINDSETNAME(pool, state, name, cleaned, &len);
            if (q > 0) setLists(pool, state, q, q, *kind == 2, out);
            break;
        }
        case 10:
        case 11: setLists(pool, state, 1, state->NUMSETS, *kind == 11, out); break;
        case 3: case 4: case 7: case 8: case 16: case 17:
            variableLists(pool, state, *kind, *record, plainName(name), out);
            break;
        case 5: case 6: case 14: case 15: rowLists(pool, state, *kind, plainName(name), out); break;
        default: break;
        }
    } catch (const std::bad_alloc&) {
        message(pool, state, 0);
    } catch (...) {
        // No exception may pass to a C caller. After either message, *count still covers the
        // headers stored before the failure.
        message(pool, state, 142);
    }
    *count = out.stored();
}

void SETTABLEREPORT(std::int32_t* pool, KSMTYPE* state, const char* name, std::int32_t* count,
                    std::int32_t* lines, std::int32_t) {
    HeaderLines out(lines, *count);
    try {
        const std::string text = name != nullptr ? std::string(name, strnlen(name, NAMEWIDTH)) : "";
        // True only when the text begins with "SETS:"; the same characters further on do not
        // count.
        const bool every = text.rfind("SETS:", 0) == 0;
        std::int32_t first = 1, last = state->NUMSETS;
        if (!every) {
            char cleaned[NAMEWIDTH];
            std::int32_t len = 0;
            first = last = FINDSETNAME(pool, state, name, cleaned, &len);
            if (first == 0) {
                message(pool, state, 142);
                *count = 0;
                return;
            }
        }
        std::int32_t line = 2;
        for (std::int32_t q = first; q <= last; ++q) {
            const std::int32_t dims = settab::dimension(pool, state, q);
            // Ends the whole report, not just this set; the tables already written keep their
            // header numbers.
            if (tooDeep(pool, state, dims)) break;
            blankLine(state);
            // When all sets are listed the name comes from the symbol table; a single set is
            // headed by the name as the caller typed it.
            const std::string header = every ? setName(pool, state, q) : plainName(name);
            putLine(state, &state->CUROUTPUT, tableHeader(state, header));
            out.add(line);
            std::int32_t written = 0;
            if (!formatTable(pool, state, q, 0, dims, &written)) break;
            line += written + 2;
        }
    } catch (...) {
        message(pool, state, 142);
    }
    *count = out.stored();
}

void ATTRTABLEREPORT(std::int32_t* pool, KSMTYPE* state, const char* name, std::int32_t* count,
                     std::int32_t* lines, std::int32_t) {
    HeaderLines out(lines, *count);
    try {
        const std::string text = plainName(name);
        std::int32_t a = 0;
        // The name must be an attribute; a set or scalar of that name gets the same message as an
        // unknown one.
        if (lookUp(pool, state, text, &a) != SYMKIND_ATTR || a < 1) {
            message(pool, state, 142);
            *count = 0;
            return;
        }
        std::int32_t first = 0;
        const std::int32_t q = attributeSet(pool, state, a, &first);
        const std::int32_t dims = settab::dimension(pool, state, q);
        if (q == 0 || tooDeep(pool, state, dims)) {
            *count = 0;
            return;
        }
        putLine(state, &state->CUROUTPUT, tableHeader(state, text));
        out.add(1);
        std::int32_t written = 0;
        // FMTATTR counts attributes within their set.
        formatTable(pool, state, q, a - first + 1, dims, &written);
    } catch (...) {
        message(pool, state, 142);
    }
    *count = out.stored();
}

}  // extern "C"
