/*
 * Prints the result of the last solve as a table of variables and a table of rows, and for a
 * stochastic model adds the stage, distribution and scenario reports after them. OUTSOL builds one
 * Report, which carries the selection, the column widths and the progress count through the run,
 * and report() sets the widths before a table line is written. Values come from GETVARVALS and
 * GETROWVALS, and lines go to the current output unit held in the state. An interrupt during the
 * variable listing sets a flag in Report, and the row and scenario sections are then skipped.
 */
#include "engine/reports/solution_report.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/calc/stochastic_declarations.h"
#include "engine/compiler/model_statistics.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/small_reports.h"
#include "engine/core/symbol_tables.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/reports/alter_and_values.h"
#include "engine/reports/solution_values.h"
#include "engine/reports/stochastic_reports.h"
#include "engine/solver/result_summary.h"
#include "engine/solver/session_commands.h"

namespace {

// Report::put cuts a longer line here; nothing is wrapped.
constexpr std::int32_t kLineCap = 800;

// Entry i, counted from 1, of a block of 32-bit words. A handle or index outside the pool tables
// gives 0, so an absent entry and a stored 0, such as stage 0, look the same to the caller.
std::int32_t wordAt(std::int32_t* pool, const KSMTYPE* s, std::int32_t h, std::int32_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || s->BLKSIZE[h] < i) return 0;
    return blockPtr<std::int32_t>(pool, s, h)[i - 1];
}

// One report run: the widths, the selection and the switches every line needs.
struct Report {
    std::int32_t* pool;
    KSMTYPE* s;
    std::string_view selection;
    // When false, variables at zero and rows with a nonzero slack are left out.
    bool all;
    bool show;
    // Adds reduced costs and dual prices. It has to be settled before namew, because the name
    // column gives up the room for them.
    bool twoColumns = false;
    std::int32_t namew = 0;
    std::int32_t numw = 0;
    bool headerPrinted = false;
    // Cleared when the caller supplies a heading; variable lines then carry numbers only.
    bool namesShown = true;
    bool interrupted = false;
    bool stageZeroOnly = false;  // the stochastic layout lists stage 0 only
    bool wholeBlock = false;     // the selection named the attribute being listed
    std::int32_t progress = 0;

    void message(std::int32_t n) { ERRMSH(pool, s, &n); }
    // For messages that depend on the caller's show switch. message() prints regardless of it, as
    // for a line too narrow to hold names.
    void warn(std::int32_t n) {
        if (show) message(n);
    }
    void put(std::string_view line) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(line.size(), kLineCap));
        PUTLINE(s, &s->CUROUTPUT, line.data(), n);
    }
    void blank() {
        std::int32_t one = 1;
        PUTBLANKS(s, &s->CUROUTPUT, &one);
    }
    std::string number(double v) const {
        std::string f(static_cast<std::size_t>(numw), ' ');
        std::int32_t w = numw;
        bool align = true;
        FMTNUMFIELD(s, &v, f.data(), &w, &align);
        return f;
    }
    // Cuts first, then pads: with namew 10, a 12-character name loses its last two characters and
    // "X" gets nine blanks in front. Without the cut, the unsigned subtraction would wrap to a
    // huge count.
    std::string rightName(std::string name) const {
        if (static_cast<std::int32_t>(name.size()) > namew) name.resize(static_cast<std::size_t>(namew));
        return std::string(static_cast<std::size_t>(namew) - name.size(), ' ') + name;
    }
    bool selected(std::string_view name) const {
        std::int32_t match = 0;
        NAMEINLIST(selection, name, &match);
        return match != 0;
    }
    // Variables and rows share one count, to go with the combined total that report() posts.
    void step() {
        ++progress;
        KSBUPDT(&progress);
    }
};

// Blanks around the star do not matter: "  * " selects everything, while "X *" does not.
bool selectsAll(std::string_view sel) {
    const auto a = sel.find_first_not_of(' ');
    if (a == std::string_view::npos) return true;
    const auto b = sel.find_last_not_of(' ');
    return sel.substr(a, b - a + 1) == "*";
}

// Counts stars per blank-separated pattern: "A* B*" passes, but "*A*" has two in one pattern, and
// report() then refuses the selection.
bool tooManyStars(std::string_view sel) {
    std::size_t at = 0;
    while (at < sel.size()) {
        while (at < sel.size() && sel[at] == ' ') ++at;
        int stars = 0;
        while (at < sel.size() && sel[at] != ' ') stars += sel[at++] == '*';
        if (stars > 1) return true;
    }
    return false;
}

void variableLine(Report& r, std::int32_t v) {
    // In a chance-constrained program every decision is made in stage 0.
    if (const std::int32_t stage = wordAt(r.pool, r.s, r.s->VARSTAGE, v);
        r.stageZeroOnly && stage != 0 && !(r.s->GENSTATE == 0 && stage == SP_NOSTAGE))
        return;
    std::string name = msgfmt::variableName(r.pool, r.s, v, r.namew);
    if (!r.wholeBlock && !r.selected(name)) return;
    double value = 0, reduced = 0;
    std::int32_t tol = 1;
    GETVARVALS(r.pool, r.s, &v, &value, &reduced, &tol);
    // GETVARVALS was called with bit 0 of tol set, so this exact comparison sees the value after
    // ZEROTOL.
    if (value == 0 && !r.all) return;
    // Placed after the filters, so RECVAR receives just the variables that are also printed.
    RECVAR(name.c_str(), &value, &reduced);

    const std::int32_t p = r.s->OPTIONCOPIES.PRECIS;
    // The header waits for the first variable that passes the filters, so an empty listing has
    // none. "Value" takes p + 4 + 5 = p + 9 columns of a field p + 13 wide, which leaves four
    // columns for an exponent such as E+00.
    if (!r.headerPrinted) {
        r.headerPrinted = true;
        std::string h = " " + std::string(static_cast<std::size_t>(std::max(r.namew - 8, 0)), ' ') +
                        "Variable" + std::string(static_cast<std::size_t>(p + 4), ' ') + "Value";
        if (r.twoColumns) h += std::string(static_cast<std::size_t>(p + 1), ' ') + "Reduced Cost";
        r.put(h);
    }
    std::string line = " ";
    if (r.namesShown) line += r.rightName(name);
    line += r.number(value);
    if (r.twoColumns) line += r.number(reduced);
    // Four blanks replace four characters, so the columns to the right keep their place.
    for (auto at = line.find("E+00"); at != std::string::npos; at = line.find("E+00", at))
        line.replace(at, 4, "    ");
    r.put(line);
}

// Polls the user's interrupt on every 100th variable.
bool pollInterrupt(Report& r, std::int32_t index) {
    if (index % 100 != 0 || USERINTERRUPT() < 1) return false;
    // The flag outlives the return value: the set loops in variableSection and the later sections
    // in report() test it.
    r.interrupted = true;
    r.blank();
    r.put(" <...truncated...>");
    r.blank();
    r.message(73);
    return true;
}

// SETATTRSTART holds the first attribute number of each set, so neighbouring entries 5 and 8 mean
// 3 attributes. The last set needs an entry at NUMSETS + 1. Callers treat a result of 0 or less as
// a set without attributes.
std::int32_t attributeCount(Report& r, std::int32_t q) {
    return wordAt(r.pool, r.s, r.s->SETATTRSTART, q + 1) - wordAt(r.pool, r.s, r.s->SETATTRSTART, q);
}

// Variables of attribute m (1-based within set q), member by member.
void attributeLines(Report& r, std::int32_t q, std::int32_t m, std::int32_t& counter) {
    const std::int32_t a = attributeCount(r, q);
    const std::int32_t c = wordAt(r.pool, r.s, r.s->SETCOUNT, q);
    const std::int32_t b = wordAt(r.pool, r.s, r.s->SETVARBASE, q);
    if (a <= 0 || b <= 0) return;
    for (std::int32_t j = 1; j <= c && !r.interrupted; ++j) {
        // The attributes of one member lie side by side, so attribute m comes round every a
        // variables. With b = 11, a = 3 and m = 2, the members are variables 12, 15 and 18.
        const std::int32_t v = b + (m - 1) + (j - 1) * a;
        if (v >= 1 && v <= r.s->VARCOUNT) variableLine(r, v);
        r.step();
        // The counter runs on across attributes and sets, so a model of many short attributes
        // still reaches the entries at which the interrupt is polled.
        if (pollInterrupt(r, ++counter)) return;
    }
}

// The set and position of attribute `attr`; false when no set owns it.
bool attributeHome(Report& r, std::int32_t attr, std::int32_t& q, std::int32_t& m) {
    for (q = 1; q <= r.s->NUMSETS; ++q) {
        const std::int32_t first = wordAt(r.pool, r.s, r.s->SETATTRSTART, q);
        const std::int32_t a = attributeCount(r, q);
        if (a > 0 && attr >= first && attr < first + a) {
            // Attribute 6 in a set that starts at 5 is its second: 6 - 5 + 1 = 2. When no set
            // matches, m keeps its old value, so q and m may be used only after a true result.
            m = attr - first + 1;
            return true;
        }
    }
    return false;
}

// Tries the first word of the selection as a plain name. A scalar prints one line and an attribute
// prints its members; otherwise the whole model is scanned and variableLine filters each name.
void variableSection(Report& r) {
    std::int32_t kind = 0, index = 0;
    // This test also keeps a blank selection out of the branch, where find_first_not_of would
    // return npos and substr would throw.
    if (!selectsAll(r.selection)) {
        std::string first(r.selection.substr(r.selection.find_first_not_of(' ')));
        first = first.substr(0, first.find(' '));
        for (char& ch : first) ch = UPCASE2(ch);
        if (first.size() <= 64) FINDNAME(r.pool, r.s, first.c_str(), &kind, &index);
    }
    std::int32_t counter = 0;
    if (kind == SYMKIND_SCALAR && index >= 1) {
        KSBREMV();
        variableLine(r, index);
        r.step();
        return;
    }
    std::int32_t q = 0, m = 0;
    if (kind == SYMKIND_ATTR && attributeHome(r, index, q, m)) {
        KSBREMV();
        // "SOLU X" lists every member of X, whose names are X( A) and so on.
        r.wholeBlock = true;
        attributeLines(r, q, m, counter);
        r.wholeBlock = false;
        return;
    }
    for (std::int32_t v = 1; v <= r.s->NUMSCALARS && v <= r.s->VARCOUNT; ++v) {
        variableLine(r, v);
        r.step();
        if (pollInterrupt(r, v)) return;
    }
    // Goes through the sets by attribute and then by member, so the values of one attribute stand
    // together although they are numbered member by member.
    for (q = 1; q <= r.s->NUMSETS && !r.interrupted; ++q)
        for (m = 1; m <= attributeCount(r, q) && !r.interrupted; ++m) attributeLines(r, q, m, counter);
}

void rowSection(Report& r, bool stochastic) {
    const std::int32_t p = r.s->OPTIONCOPIES.PRECIS;
    bool header = false;
    for (std::int32_t row = 1; row <= r.s->LASTROW; ++row) {
        // wordAt gives 0 for a row without a stage entry, so such a row counts as stage 0 and
        // stays in the list.
        if (stochastic && (row == r.s->OBJROW || wordAt(r.pool, r.s, r.s->ROWSTAGE, row) != 0))
            continue;
        double slack = 0, dual = 0;
        std::int32_t tol = 1;
        GETROWVALS(r.pool, r.s, &row, &slack, &dual, &tol);
        r.step();
        if (!r.all && slack != 0) continue;
        std::string name = msgfmt::rowName(r.pool, r.s, row, r.namew);
        if (!r.selected(name)) continue;
        if (!header) {
            header = true;
            r.blank();
            std::string h = " " + std::string(static_cast<std::size_t>(std::max(r.namew - 3, 0)), ' ') +
                            "Row" + std::string(static_cast<std::size_t>(std::max(p - 3, 1)), ' ') +
                            "Slack or Surplus";
            if (r.twoColumns) h += std::string(static_cast<std::size_t>(std::max(p - 1, 0)), ' ') + "Dual Price";
            r.put(h);
        }
        RECVAR(name.c_str(), &slack, &dual);
        std::string line = " " + r.rightName(name) + r.number(slack);
        if (r.twoColumns) line += r.number(dual);
        r.put(line);
    }
}

void report(Report& r, std::string_view heading, bool stochastic, bool firstPassEmpty) {
    KSMTYPE* s = r.s;
    if (selectsAll(r.selection)) LINEARSTATS(r.pool, s, &s->CUROUTPUT);
    if (tooManyStars(r.selection)) {
        r.message(328);
        return;
    }
    const std::int32_t p = s->OPTIONCOPIES.PRECIS;
    const bool dualsWanted = s->OPTIONCOPIES.DUALCO >= 1;
    // Both layouts need an objective row, a DUALCO request and dual values that are present. The
    // stochastic one also rules out integer variables and GENSTATE 0, the chance-constrained case.
    if (stochastic)
        r.twoColumns = s->OBJROW > 0 && dualsWanted && s->INTVARCOUNT <= 0 && s->GENSTATE >= 1 &&
                       s->DUALSOK > 0;
    else
        r.twoColumns = s->OBJROW > 0 && dualsWanted && s->KBESTSTORED <= 0 && s->DUALSOK > 0;
    const std::int32_t line = s->OPTIONCOPIES.LINLEN;
    // With a line of 80 and p = 7, names get 80 - 14 - 32 = 34 columns beside two numbers, or 80 -
    // 7 - 19 = 54 beside one. Either way the leading blank, the name and fields of 20 add up to
    // 75.
    r.namew = std::max(0, r.twoColumns ? line - 2 * p - 32 : line - p - 19);
    r.numw = p + 13;
    if (r.namew < 1) {
        r.message(239);
        return;
    }
    if (s->SOLUTIONOK <= 0) {
        r.warn(193);
        return;
    }
    // Missing dual values cost only their columns: the report warns and goes on with the values
    // alone.
    if (dualsWanted && s->DUALSOK <= 0) {
        r.twoColumns = false;
        r.namew = std::max(0, line - p - 19);
        r.warn(196);
    }
    if (s->SOLSTATUS == 12 && s->VARCOUNT <= 0) return;
    std::int32_t ok = 0;
    TSTOPT(r.pool, s, &ok);
    if ((ok & 1) == 0)
        r.warn(92);
    else if (s->NONUNIQUECOUNT > 0)
        r.warn(66);
    // The callable build shows no status text for this report.
    if (ISAPIBUILD() == 0) {
        std::int32_t total = s->VARCOUNT + s->LASTROW;
        KSBPOST(s, &total, " Building solution report ...");
    }
    if (heading.empty()) {
        r.blank();
        if (s->TITLELEN > 0) {
            std::int32_t mode = TITLE_REPORT;
            SHOWTITLE(r.pool, s, &s->CUROUTPUT, &mode);
        }
    } else {
        // A caller's heading takes the place of the title and of the column header, which is why
        // the header is marked as printed already.
        r.put(" " + std::string(heading));
        r.headerPrinted = true;
        r.namesShown = false;
    }
    if (s->GENSTATE == 0 && s->SYMTABS[SYMKIND_SPCCP].COUNT > 0 && r.all &&
        (r.selection.empty() || r.selection == "*"))
        SPCCPREPORT(r.pool, s);
    if (stochastic) {
        r.put(" Stage 0 Solution");
        r.put(" ----------------");
        r.blank();
        r.stageZeroOnly = true;
        // With this switch set, the stage 0 part goes straight to its rows.
        if (!firstPassEmpty) variableSection(r);
    } else {
        variableSection(r);
    }
    if (!r.interrupted) rowSection(r, stochastic);
    PRINTB();
    KSBREMV();
    if (stochastic && !r.interrupted) {
        std::int32_t all = r.all ? 1 : 0, len = static_cast<std::int32_t>(r.selection.size()), st = 0;
        // The staging and distribution tables take no selection, so they appear only when the
        // caller has not narrowed the report.
        if (r.selection.empty() || (r.selection == "*" && r.all)) {
            SPSTAGEREPORT(r.pool, s);
            SPRANDVARREPORT(r.pool, s);
        }
        SPSCENREPORTS(r.pool, s, &all, r.selection.data(), &len, &st);
    }
}

}  // namespace

extern "C" void OUTSOL(std::int32_t* pool, KSMTYPE* state, std::int32_t* all, const char* heading,
                       std::int32_t* headingLen, const char* selection,
                       std::int32_t* selectionLen, std::int32_t* show,
                       std::int32_t* stochasticOption) {
    // Both settings are put back after the catch block, so the caller finds them unchanged even
    // when the report ends in an exception.
    const std::int32_t savedWidth = state->OPTIONCOPIES.LINLEN;
    const std::int32_t savedInterrupt = state->INTERRUPTSTATUS;
    state->INTERRUPTSTATUS = 0;
    try {
        const auto len = [](const char* t, std::int32_t* n) {
            // A null pointer or a length below 1 becomes an empty view, which means everything as
            // a selection and no heading as a heading.
            return t == nullptr || n == nullptr || *n < 1 ? std::string_view{}
                                                         : std::string_view(t, static_cast<std::size_t>(*n));
        };
        Report r{pool, state, len(selection, selectionLen), (*all & 1) != 0, (*show & 1) != 0};
        // A negative GENSTATE gives the plain layout, 0 the chance-constrained one, and 1 or more
        // a program with stages after stage 0.
        const bool stochastic = state->GENSTATE >= 0;
        report(r, len(heading, headingLen), stochastic, (*stochasticOption & 1) != 0);
    } catch (...) {
        // No exception may leave through the C interface. A throw can jump over the KSBREMV call
        // in report(), so it is made here.
        KSBREMV();
    }
    state->OPTIONCOPIES.LINLEN = savedWidth;
    state->INTERRUPTSTATUS = savedInterrupt;
}
