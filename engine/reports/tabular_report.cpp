/*
 * Gathers values or member names of named model objects into columns, then prints them side by
 * side. BUILDREPORT wraps writeReport, which has reportData fill a Table by calling gatherObject
 * once per object, then lays out the cells and sends the lines through a Writer. Gathering ends
 * before the output file is opened, so a wrong name or unequal lengths leaves an existing file as
 * it was. The shared KSMTYPE state supplies formats and solver results, and also receives the
 * texts (CMDLINE, ERRTEXT, ERRFILE) that must be in place before ERRMSH prints.
 */
#include "engine/reports/tabular_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/host.h"
#include "engine/core/model_arrays.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/sensitivity_report.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/core/value_transfer.h"
#include "engine/datalinks/value_stores.h"
#include "engine/eval/value_services.h"
#include "engine/generate/range_fetch.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/reports/alter_and_values.h"
#include "engine/reports/data_exports.h"
#include "engine/reports/solution_values.h"
#include "engine/solver/result_summary.h"
#include "engine/solver/solver_call_layer.h"

namespace tabrep {
namespace {


// Type codes come in bands of four, so 6 falls in the attribute band 4 to 7. Codes outside the
// bands give 0, which gatherObject treats like a name that was not found.
std::int32_t kindOfType(std::int32_t type) {
    if (type >= OBJ_SCALAR && type < OBJ_ATTR) return SYMKIND_SCALAR;
    if (type >= OBJ_ATTR && type < OBJ_ROW) return SYMKIND_ATTR;
    if (type >= OBJ_ROW && type < OBJ_SET) return SYMKIND_ROW;
    if (type == OBJ_SET) return SYMKIND_SET;
    return 0;
}

// The value of a variable (row = false) or scalar row chosen by the type's offset.
std::int32_t valueOf(std::int32_t* pool, KSMTYPE* s, bool row, std::int32_t n,
                     std::int32_t offset, double& out) {
    std::int32_t tol = 1;
    double primal = 0, dual = 0;
    // Offset 0 needs no check, offset 1 needs DUALCO of at least 1, and offsets 2 and 3 need
    // exactly 2. out is set only when REPORT_DONE is returned.
    if (offset == 1 && s->OPTIONCOPIES.DUALCO < 1) return REPORT_NODUAL;
    if (offset >= 2) {
        if (s->OPTIONCOPIES.DUALCO != 2) return REPORT_NORANGE;
        if ((s->VARRANGEA <= 0 || s->ROWRANGEA <= 0) && s->ZSMODELHANDLE != 0) {
            // The range blocks must cover the loaded model, as for the RANGE command.
            std::int32_t nv = 0, nc = 0, d[8] = {};
            if (ZSGETDIMENSIONS(&s->ZSMODELHANDLE, &nv, &nc, &d[0], &d[1], &d[2], &d[3], &d[4],
                                &d[5], &d[6], &d[7]) == 0) {
                // The counts are raised to the size of the loaded model but never lowered, and
                // this comes before GETRANGES runs.
                s->GENVARS = std::max(s->GENVARS, nv);
                s->GENROWS = std::max(s->GENROWS, nc);
            }
            std::int32_t st = 0;
            GETRANGES(pool, s, &st);
        }
        // Success of GETRANGES is judged by whether both range blocks now exist, not by st.
        if (s->VARRANGEA <= 0 || s->ROWRANGEA <= 0) return REPORT_NORANGE;
        std::int32_t options = 2;
        double value = 0, up = 0, down = 0;
        const std::int32_t r = row ? ROWRANGES(pool, s, &n, &options, &value, &up, &down)
                                   : VARRANGES(pool, s, &n, &options, &value, &up, &down);
        // A result of 2 is a failure for a row, while a variable then reports zero in both
        // directions.
        if (r == 2) {
            if (row) return REPORT_SUBSTITUTED;
            up = down = 0;
        }
        out = offset == 2 ? up : down;
        return REPORT_DONE;
    }
    if (row) GETROWVALS(pool, s, &n, &primal, &dual, &tol);
    else GETVARVALS(pool, s, &n, &primal, &dual, &tol);
    out = offset == 0 ? primal : dual;
    return REPORT_DONE;
}

// k counts from 1 within the set, but names are indexed across sets, hence the set's start plus k
// - 1: with a start of 41, member 3 is entry 43.
std::string memberName(std::int32_t* pool, KSMTYPE* s, std::int32_t set, std::int32_t k) {
    return std::string(settab::memberName(
        pool, s, settab::get(pool, s, &KSMTYPE::SETMEMBERSTART, set) + k - 1));
}

// Puts the object's name where message 102 looks for it.
void nameToCommandLine(KSMTYPE* s, std::string_view name) {
    // A longer name is cut, and the rest of the line is blanked so that no earlier command text
    // remains behind it.
    const std::size_t n = std::min<std::size_t>(name.size(), KSM_TEXTLEN);
    std::memset(s->CMDLINE, ' ', KSM_TEXTLEN);
    std::memcpy(s->CMDLINE, name.data(), n);
    s->CMDLINE[KSM_TEXTLEN] = '\0';
    s->CMDLEN = static_cast<std::int32_t>(n);
    s->CMDCURSOR = 1;
}

// Appends the columns of one object to cols. length gets its number of rows, or stays -1 for a
// literal text, which fits any number of rows. The first value that cannot be had ends the
// gathering with its status, before cols is extended.
std::int32_t gatherObject(std::int32_t* pool, KSMTYPE* s, const Object& o,
                          std::vector<Column>& cols, std::int32_t& length) {
    length = -1;
    if (o.type == OBJ_TEXT) {
        Column c;
        c.text = c.literal = true;
        c.texts.push_back(o.name);
        cols.push_back(std::move(c));
        return REPORT_DONE;
    }
    nameToCommandLine(s, o.name);
    char key[NAMEWIDTH + 1];
    // The lookup key has a fixed width: short names are padded with blanks and longer ones cut to
    // NAMEWIDTH.
    std::memset(key, ' ', NAMEWIDTH);
    std::memcpy(key, o.name.data(), std::min<std::size_t>(o.name.size(), NAMEWIDTH));
    key[NAMEWIDTH] = '\0';
    std::int32_t kind = 0, index = 0;
    FINDNAME(pool, s, key, &kind, &index);
    // The name must also be of the kind its type code claims: a set name passed with type 4 is
    // refused just like an unknown name.
    if (kind == 0 || kind != kindOfType(o.type)) return REPORT_NONAME;
    // This is the remainder of a division by four: type 6 gives 6 - 4 = 2, the upper range of an
    // attribute.
    const std::int32_t offset = o.type - (o.type / 4) * 4;
    switch (kind) {
    case SYMKIND_SCALAR: {
        Column c;
        double v = 0;
        if (const std::int32_t st = valueOf(pool, s, false, index, offset, v); st != 0) return st;
        c.numbers.push_back(v);
        cols.push_back(std::move(c));
        length = 1;
        return REPORT_DONE;
    }
    case SYMKIND_ATTR: {
        std::int32_t first = 0, attrs = 0;
        std::int32_t q = attributeSet(pool, s, index, &first, &attrs);
        if (q == 0) return REPORT_NONAME;
        std::int32_t st = 0;
        // The set's members, and after them the variable layout, must be settled before the count
        // and SETVARBASE are read, because the loop below turns both into variable numbers.
        if (settab::get(pool, s, &KSMTYPE::SETREADY, q) < 1) RESOLVEOBJ(pool, s, &q, &st);
        if (st != 0) return REPORT_NOMEMORY;
        if (s->GROWNCOUNT > 0) {
            std::int32_t request = 0;
            FIXVARLAYOUT(pool, s, &request, &st);
            if (st != 0) return REPORT_NOMEMORY;
        }
        const std::int32_t n = settab::count(pool, s, q);
        // Variables lie member by member, with the attributes of one member together. For a set
        // base of 10, three attributes and the second one wanted, base is 11 and the members are
        // at 11, 14 and 17.
        const std::int32_t base = settab::get(pool, s, &KSMTYPE::SETVARBASE, q) + (index - first);
        Column c;
        for (std::int32_t m = 1; m <= n; ++m) {
            double v = 0;
            if (const std::int32_t vs = valueOf(pool, s, false, base + (m - 1) * attrs, offset, v);
                vs != 0)
                return vs;
            c.numbers.push_back(v);
        }
        cols.push_back(std::move(c));
        length = n;
        return REPORT_DONE;
    }
    case SYMKIND_ROW: {
        std::vector<std::int32_t> rows;
        // One row name can stand for several rows. Each gives a cell, so the length is the number
        // of rows found.
        if (dataexp::namedRows(pool, s, index, rows) != 0) return REPORT_NOROWS;
        Column c;
        for (std::int32_t r : rows) {
            double v = 0;
            if (const std::int32_t rs = valueOf(pool, s, true, r, offset, v); rs != 0) return rs;
            c.numbers.push_back(v);
        }
        cols.push_back(std::move(c));
        length = static_cast<std::int32_t>(rows.size());
        return REPORT_DONE;
    }
    case SYMKIND_SET: {
        std::int32_t q = index, st = 0;
        if (settab::get(pool, s, &KSMTYPE::SETREADY, q) < 1) RESOLVEOBJ(pool, s, &q, &st);
        if (st != 0) return REPORT_NOMEMORY;
        const std::int32_t n = settab::count(pool, s, q);
        const std::int32_t d = settab::dimension(pool, s, q);
        // A set gives one text column per dimension. Member (2,5) of a two-dimensional set puts
        // name 2 of the first position's set in one column and name 5 of the second position's set
        // in the next.
        std::vector<Column> parts(static_cast<std::size_t>(d));
        std::vector<std::int32_t> tuple(static_cast<std::size_t>(settab::MAXDIM));
        for (std::int32_t k = 1; k <= n; ++k) {
            settab::memberTuple(pool, s, q, k, tuple.data());
            for (std::int32_t j = 1; j <= d; ++j) {
                Column& c = parts[static_cast<std::size_t>(j - 1)];
                c.text = true;
                c.texts.push_back(memberName(pool, s, settab::positionSet(pool, s, q, j),
                                             tuple[static_cast<std::size_t>(j - 1)]));
            }
        }
        for (Column& c : parts) {
            // This matters for an empty set: the loop above did not run, and the columns would
            // otherwise count as numeric.
            c.text = true;
            cols.push_back(std::move(c));
        }
        length = n;
        return REPORT_DONE;
    }
    default:
        return REPORT_NONAME;
    }
}

}  // namespace

std::int32_t reportData(std::int32_t* pool, KSMTYPE* state, std::span<const Object> objects,
                        Table& table) {
    table = Table{};
    std::int32_t rows = -1;
    std::string lengths;
    bool mismatch = false;
    // The first object that is not a literal text sets the row count and later ones are compared
    // with it. A mismatch is only noted here, so that the message can list all the lengths, as in
    // COST(3) SHIP(4).
    for (const Object& o : objects) {
        std::vector<Column> cols;
        std::int32_t length = -1;
        if (const std::int32_t st = gatherObject(pool, state, o, cols, length); st != 0) return st;
        if (length >= 0) {
            lengths += o.name + "(" + std::to_string(length) + ") ";
            if (rows < 0) rows = length;
            else if (length != rows) mismatch = true;
        }
        // One entry is pushed per object, which keeps table.objects parallel to objects; the
        // header code uses one index for both.
        table.objects.push_back(std::move(cols));
    }
    if (mismatch) {
        const std::size_t n = std::min<std::size_t>(lengths.size(), KSM_TEXTLEN);
        std::memcpy(state->ERRTEXT, lengths.data(), n);
        state->ERRTEXT[n] = '\0';
        table = Table{};
        return REPORT_LENGTHS;
    }
    // With nothing but literal texts rows is still -1 and becomes 0, so no data lines are printed.
    table.rows = std::max(rows, 0);
    for (auto& cols : table.objects) {
        for (Column& c : cols) {
            // A literal text is repeated for each row, so the printing loop can index it like a
            // column of member names.
            if (c.literal) c.texts.resize(static_cast<std::size_t>(table.rows), c.texts.front());
            if (!c.text) continue;
            for (const std::string& t : c.texts)
                c.width = std::max(c.width, static_cast<std::int32_t>(t.size()));
        }
    }
    return REPORT_DONE;
}

}  // namespace tabrep

namespace {

constexpr std::int32_t kEngineVersion = 19;
constexpr std::int32_t kLineWidthCap = 800;

// Every run of E+00 becomes four blanks.
void tidy(std::string& line) {
    // The replacement is as long as the text it replaces, so 1.5E+00 keeps its width and the
    // columns after it do not shift.
    for (std::size_t p = line.find("E+00"); p != std::string::npos; p = line.find("E+00", p))
        line.replace(p, 4, "    ");
}

// Sends finished lines to one channel and counts them for the caller's total. put works on its own
// copy because tidy changes the text, and it cuts the line at 800 characters.
class Writer {
public:
    Writer(KSMTYPE* s, OUTCHANNEL channel) : s_(s), channel_(channel) {}
    void put(std::string line) {
        tidy(line);
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(line.size(), kLineCapacity));
        PUTLINE(s_, &channel_, line.data(), n);
        ++lines;
    }
    std::int32_t lines = 0;

private:
    static constexpr std::size_t kLineCapacity = 800;
    KSMTYPE* s_;
    OUTCHANNEL channel_;
};

// report is true for model objects and false for single values, so an objective at or beyond
// BOUNDLIMIT still prints as a number. The infinity text has 9 characters, so a width of 15 puts
// six blanks before it.
std::string numberCell(KSMTYPE* s, double v, std::int32_t width, bool report) {
    if (report && std::fabs(v) >= s->BOUNDLIMIT) {
        std::string t = v > 0 ? "+INFINITY" : "-INFINITY";
        return std::string(static_cast<std::size_t>(std::max<std::int32_t>(0, width - 9)), ' ') + t;
    }
    std::string f(static_cast<std::size_t>(width), ' ');
    std::int32_t w = width;
    bool align = true;
    if (!FMTNUMFIELD(s, &v, f.data(), &w, &align)) f = msgfmt::realG16(v);
    return f;
}

// Blanks inside the text go as well as the padding: "A B" becomes "AB".
std::string squeeze(std::string_view t) {
    std::string out;
    for (char c : t)
        if (c != ' ') out.push_back(c);
    return out;
}

}  // namespace

namespace tabrep {

std::int32_t writeReport(std::int32_t* pool, KSMTYPE* s, OUTCHANNEL* target, std::int32_t n,
                         const char* names, const std::int32_t* ends, const std::int32_t* types,
                         const char* file, const char* mode, std::int32_t header,
                         const char* titles, std::int32_t* lines, std::int32_t messageFlags,
                         char separator) {
    const bool messages = (messageFlags & 1) != 0;
    const bool progress = (messageFlags & 2) != 0;
    *lines = 0;
    // Hands the status back in each case, and prints a message only when bit 0 of the flags is set
    // and the error number is not negative.
    auto fail = [&](std::int32_t status, std::int32_t error) {
        if (messages && error >= 0) {
            if (status == REPORT_NOMEMORY) error = 0;
            ERRMSH(pool, s, &error);
        }
        return status;
    };
    tabrep::Table table;
    std::vector<tabrep::Object> objects;
    // A numeric cell is eight characters wider than the precision: PRECIS 7 gives 15.
    const std::int32_t width = s->OPTIONCOPIES.PRECIS + 8;
    if (n >= 1) {
        std::int32_t from = 0;
        for (std::int32_t k = 0; k < n; ++k) {
            // ends holds running totals: for COSTSHIP with ends 4 and 8, the names are characters
            // 0 to 3 and 4 to 7. An end before its start gives an empty name.
            const std::int32_t to = ends[k];
            objects.push_back({std::string(names + from, static_cast<std::size_t>(std::max(0, to - from))),
                               types[k]});
            from = to;
        }
        const std::int32_t st = tabrep::reportData(pool, s, objects, table);
        // Indexed by status: REPORT_NONAME (2) picks message 102 and REPORT_NORANGE (8) picks 184.
        static constexpr std::int32_t kErrors[] = {-1, 48, 102, 0, 140, 141, 142, 143, 184};
        if (st != 0) return fail(st, st <= 8 ? kErrors[st] : 142);
    } else if (n >= -5) {
        double v = 0;
        // A single value becomes a table of one row and one column, so the printing code below
        // serves it too.
        switch (n) {
        case -5: v = kEngineVersion; break;
        case -4: v = s->LASTOBJECTIVE; break;
        case -3: v = runTimeSeconds(s); break;
        case -2: v = s->LASTITERS; break;
        default: {
            std::int32_t code = 0;
            STATUSCODE(s, &code);
            v = code;
        }
        }
        tabrep::Column c;
        c.numbers.push_back(v);
        table.rows = 1;
        table.objects.push_back({c});
        objects.push_back({n == -1 ? "KESMO_STATUS" : "", 0});
    } else {
        // A code below -5 opens and writes nothing, and *lines stays 0.
        return REPORT_DONE;
    }

    // A channel passed in takes precedence over the file name; with neither, the lines go to the
    // current output.
    OUTCHANNEL channel = target != nullptr ? *target : s->CUROUTPUT;
    std::FILE* opened = nullptr;
    if (target == nullptr && file != nullptr && file[0] != '\0') {
        const bool append = mode != nullptr && (mode[0] == 'A' || mode[0] == 'a');
        opened = openTextStream(file, append ? "at" : "wt");
        if (opened == nullptr) {
            // The file name is stored before fail prints message 48, cut if needed to leave room
            // for the NUL.
            const std::size_t len = std::min<std::size_t>(std::strlen(file), sizeof s->ERRFILE - 1);
            std::memcpy(s->ERRFILE, file, len);
            s->ERRFILE[len] = '\0';
            return fail(REPORT_NOFILE, 48);
        }
        channel = streamChannel(opened);
    }
    Writer out(s, channel);
    const std::string gap = s->OPTIONCOPIES.SEPCHR == 0 ? " " : "";
    const bool separated = separator != '\0';
    const std::size_t lineWidth = static_cast<std::size_t>(std::clamp(s->OPTIONCOPIES.LINLEN, 1, kLineWidthCap));

    // Widths of the columns; a title wider than its object widens its last column.
    for (auto& cols : table.objects)
        for (tabrep::Column& c : cols)
            if (!c.text) c.width = width;
    // Single values get no header line, whatever header asks for.
    if (header >= 0 && n >= 1) {
        std::string line;
        for (std::size_t k = 0; k < objects.size(); ++k) {
            std::string title = objects[k].type == OBJ_TEXT ? std::string() : objects[k].name;
            if (header != 1 && titles != nullptr) {
                // Titles lie in slots of 32 characters, so the third starts at offset 64. An
                // all-blank slot becomes an empty title, because npos + 1 is 0.
                title.assign(titles + k * 32, 32);
                title.erase(title.find_last_not_of(' ') + 1);
            }
            auto& cols = table.objects[k];
            if (cols.empty()) continue;
            std::size_t span = 0;
            for (const tabrep::Column& c : cols) span += gap.size() + static_cast<std::size_t>(c.width);
            // Columns of widths 4 and 3 with one-blank gaps span 9. A title of 12 needs 13, so the
            // last column grows by 4 to 7. This has to precede the row loop, which pads its cells
            // to these widths.
            if (title.size() + gap.size() > span)
                cols.back().width += static_cast<std::int32_t>(title.size() + gap.size() - span);
            std::string part = gap + title;
            std::size_t total = span > title.size() + gap.size() ? span : title.size() + gap.size();
            part.resize(total, ' ');
            if (!line.empty() && line.size() + part.size() > lineWidth) {
                out.put(line);
                line.clear();
            }
            line += part;
        }
        out.put(line);
    }

    std::int32_t total = table.rows;
    if (progress) KSBPOST(s, &total, " Building report ...");
    for (std::int32_t r = 0; r < table.rows; ++r) {
        std::string line;
        std::vector<std::string> cells;
        for (const auto& cols : table.objects) {
            for (const tabrep::Column& c : cols) {
                std::string cell;
                if (c.text) {
                    cell = c.texts[static_cast<std::size_t>(r)];
                    if (separated) {
                        // Member names lose their blanks in separated output, while a literal text
                        // is kept as given.
                        if (!c.literal) cell = squeeze(cell);
                    } else {
                        cell.resize(static_cast<std::size_t>(std::max<std::int32_t>(c.width, 0)), ' ');
                    }
                } else {
                    const double v = c.numbers[static_cast<std::size_t>(r)];
                    // Iterations and status are whole numbers and are printed without a decimal
                    // part.
                    if (n <= -1 && n >= -2) {
                        char buf[32];
                        std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(v));
                        cell = buf;
                    } else {
                        cell = numberCell(s, v, width, n >= 1);
                    }
                    // Needed where a title has widened the column; filling on the left keeps
                    // numbers right-aligned.
                    if (static_cast<std::int32_t>(cell.size()) < c.width)
                        cell.insert(0, static_cast<std::size_t>(c.width) - cell.size(), ' ');
                    if (separated) cell = squeeze(cell);
                }
                cells.push_back(std::move(cell));
            }
        }
        for (std::size_t k = 0; k < cells.size(); ++k) {
            std::string piece = separated ? cells[k] : gap + cells[k];
            // The separator belongs to the cell before it, so a line broken for width ends with
            // one.
            if (separated && k + 1 < cells.size()) piece.push_back(separator);
            // With LINLEN 20 and cells of 16 characters including the gap, two cells would need
            // 32, so the second starts a new line and *lines counts both. A cell wider than the
            // limit goes on a line of its own, without an empty line before it.
            if (!line.empty() && line.size() + piece.size() > lineWidth) {
                out.put(line);
                line.clear();
            }
            line += piece;
        }
        out.put(line);
        if (progress) {
            std::int32_t step = r + 1;
            KSBUPDT(&step);
        }
    }
    if (progress) KSBREMV();
    // Only a stream opened here is closed; a caller's channel and the current output stay open.
    if (opened != nullptr) std::fclose(opened);
    *lines = out.lines;
    return REPORT_DONE;
}

}  // namespace tabrep

extern "C" void BUILDREPORT(std::int32_t* pool, KSMTYPE* state, const char* file, std::int32_t* n,
                            const char* names, const std::int32_t* ends, const std::int32_t* types,
                            const char* mode, std::int32_t* header, const char* titles,
                            std::int32_t* lines, std::int32_t* messages, const char* separator,
                            std::int32_t* status) {
    // Exceptions must not cross the C interface, so whatever is thrown becomes REPORT_NOMEMORY,
    // without a message. A null separator means fixed columns.
    try {
        *status = tabrep::writeReport(pool, state, nullptr, *n, names, ends, types, file, mode,
                                      *header, titles, lines, *messages,
                                      separator != nullptr ? *separator : '\0');
    } catch (...) {
        *status = REPORT_NOMEMORY;
    }
}
