/*
 * Reports how far objective coefficients and right-hand sides may move before the basis changes,
 * as a printed table or as one value for a caller. DORANGE checks that ranges make sense for the
 * model, fetches them if needed and calls SENSREPORT to print; VARRANGES and ROWRANGES answer for
 * a single variable or row. Both routes rely on readLoaded, which ties model numbers to the
 * solver's columns and constraints and reads the current coefficients and nonlinear marks. The
 * ranges themselves stay in four pool blocks: the A blocks hold decreases, the B blocks increases.
 */
#include "engine/core/sensitivity_report.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/small_reports.h"
#include "engine/generate/range_fetch.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/reports/alter_and_values.h"
#include "engine/solver/result_summary.h"
#include "engine/solver/solver_call_layer.h"

namespace {

// Also stands in for a range element that is not there, so a missing range prints as INFINITY.
constexpr double kInfinite = 1e30;

// Reads a word with handle and index checked. Whatever lies outside gives 0, which the callers
// take as no variable, no row or an empty set.
std::int32_t wordAt(std::int32_t* pool, const KSMTYPE* s, std::int32_t h, std::int64_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || s->BLKSIZE[h] < i) return 0;
    return blockPtr<std::int32_t>(pool, s, h)[i - 1];
}

double realAt(std::int32_t* pool, const KSMTYPE* s, std::int32_t h, std::int64_t i) {
    // BLKSIZE counts 4-byte words and a double takes two. A block of 6 words holds elements 1 to
    // 3; element 4 would need 8 words and gives kInfinite.
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || s->BLKSIZE[h] < 2 * i) return kInfinite;
    return blockPtr<double>(pool, s, h)[i - 1];
}

void message(std::int32_t* pool, KSMTYPE* s, std::int32_t n) { ERRMSH(pool, s, &n); }

// Model rows are numbered up to the row tables' capacity.
std::int32_t rowBound(const KSMTYPE* s) { return std::max({s->LASTROW, s->ROWCAP, 0}); }

// The generated model as the solver library holds it: which model variable is column j and
// which model row is constraint i (both 1-based), and their current coefficients.
struct LoadedModel {
    std::vector<std::int32_t> columnOfVar;  // model variable -> column, 0 none
    std::vector<std::int32_t> constraintOfRow;  // model row -> constraint, 0 none
    std::vector<double> cost, rhs;
    // 1 for a column that occurs nonlinearly anywhere and a nonlinear constraint (0-based).
    std::vector<char> nonlinearColumn, nonlinearRow;

    // Takes the 1-based column although the marks are stored from 0. With no marks at all, as for
    // a linear model, each column counts as linear.
    bool nonlinearVar(std::int32_t j) const {
        return j >= 1 && j <= static_cast<std::int32_t>(nonlinearColumn.size()) && nonlinearColumn[static_cast<std::size_t>(j - 1)] != 0;
    }
    bool nonlinearConstraint(std::int32_t i) const {
        return i >= 1 && i <= static_cast<std::int32_t>(nonlinearRow.size()) && nonlinearRow[static_cast<std::size_t>(i - 1)] != 0;
    }
};

// Never reports failure. Without a loaded model, or when its dimensions cannot be had, both maps
// are all 0 and the coefficient vectors are empty, so users must check for 0 and compare with the
// vector size.
LoadedModel readLoaded(std::int32_t* pool, KSMTYPE* s) {
    LoadedModel m;
    m.columnOfVar.assign(static_cast<std::size_t>(std::max(s->VARCOUNT, 0)) + 1, 0);
    m.constraintOfRow.assign(static_cast<std::size_t>(rowBound(s)) + 1, 0);
    std::int32_t nv = 0, nc = 0, d[8] = {};
    if (s->ZSMODELHANDLE == 0 ||
        ZSGETDIMENSIONS(&s->ZSMODELHANDLE, &nv, &nc, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                        &d[6], &d[7]) != 0)
        return m;
    // A dummy row shifts the numbering. With SCDUMMYROW 1, the last column belongs to no model
    // variable and is left out, and k starts at 1, so the first model row becomes constraint 2.
    const std::int32_t dummy = s->SCDUMMYROW;
    for (std::int32_t j = 1; j <= nv - dummy; ++j) {
        // Positions of the generated model start after GENBASE. COLVARMAP turns a position into a
        // variable number; without a map, or beyond NUMVARSTOTAL, the position is the number
        // itself.
        std::int32_t v = s->GENBASE + j;
        if (v <= s->NUMVARSTOTAL && s->COLVARMAP > 0) v = wordAt(pool, s, s->COLVARMAP, v);
        if (v >= 1 && v <= s->VARCOUNT) m.columnOfVar[static_cast<std::size_t>(v)] = j;
    }
    std::int32_t k = dummy;
    // The objective takes a position in the row order but no constraint number, hence the extra
    // step and the skip before k is raised. With 3 constraints, no dummy and the objective in row
    // 1, positions 1 to 4 give rows 2, 3 and 4 the constraints 1, 2 and 3.
    const std::int32_t positions = nc + (s->OBJROW != 0 ? 1 : 0) - dummy;
    for (std::int32_t i = 1; i <= positions; ++i) {
        std::int32_t r = s->GENBASE + i;
        if (r <= s->LASTGENROW && s->ROWORDER > 0) r = wordAt(pool, s, s->ROWORDER, r);
        if (s->OBJROW != 0 && r == s->OBJROW) continue;
        ++k;
        if (r >= 1 && r <= rowBound(s)) m.constraintOfRow[static_cast<std::size_t>(r)] = k;
    }
    m.cost.assign(static_cast<std::size_t>(std::max(nv, 1)), 0.0);
    m.rhs.assign(static_cast<std::size_t>(std::max(nc, 1)), 0.0);
    std::int32_t sense = 0;
    double constant = 0;
    // After a failed call the vector may be partly filled, so it is set to zeros as a whole.
    if (ZSGETLPDATA2(&s->ZSMODELHANDLE, &sense, &constant, m.cost.data()) != 0)
        std::fill(m.cost.begin(), m.cost.end(), 0.0);
    if (ZSGETLPDATA4(&s->ZSMODELHANDLE, m.rhs.data()) != 0)
        std::fill(m.rhs.begin(), m.rhs.end(), 0.0);
    // Nonlinear and quadratic occurrences; quadratic terms make both their columns and
    // their row nonlinear.
    const std::int32_t nlPairs = d[2], nlObjCols = d[3], quadTerms = d[4];
    if (nlPairs > 0 || nlObjCols > 0 || quadTerms > 0) {
        m.nonlinearColumn.assign(static_cast<std::size_t>(std::max(nv, 1)), 0);
        m.nonlinearRow.assign(static_cast<std::size_t>(std::max(nc, 1)), 0);
        // One element more than asked, and never a negative size, so each buffer has a valid
        // address even for a count of 0.
        const auto count = [](std::int32_t n) { return static_cast<std::size_t>(std::max(n, 0)) + 1; };
        std::vector<std::int32_t> start(count(nv)), length(count(nv)), rows(count(nlPairs)),
            objCols(count(nlObjCols));
        std::int32_t nobj = 0;
        // Only the two mark vectors are used afterwards; the other buffers just receive what the
        // call delivers.
        bool ok = ZSGETNLPDATA(&s->ZSMODELHANDLE, start.data(), length.data(), rows.data(), &nobj,
                               objCols.data(), m.nonlinearRow.data(), m.nonlinearColumn.data()) == 0;
        if (ok && quadTerms > 0) {
            std::vector<std::int32_t> qRow(count(quadTerms)), var1(count(quadTerms)), var2(count(quadTerms));
            std::vector<double> coef(count(quadTerms));
            ok = ZSGETQCDATA(&s->ZSMODELHANDLE, qRow.data(), var1.data(), var2.data(), coef.data()) == 0;
            for (std::int32_t k = 0; ok && k < quadTerms; ++k) {
                const auto t = static_cast<std::size_t>(k);
                // Solver indices in the quadratic data start at 0. A term whose row index is
                // outside 0..nc-1 marks its two columns but no constraint.
                for (const std::int32_t j : {var1[t], var2[t]})
                    if (j >= 0 && j < nv) m.nonlinearColumn[static_cast<std::size_t>(j)] = 1;
                if (qRow[t] >= 0 && qRow[t] < nc) m.nonlinearRow[static_cast<std::size_t>(qRow[t])] = 1;
            }
        }
        // If either call fails, all marks are dropped, and the model is reported as linear rather
        // than half marked.
        if (!ok) {
            m.nonlinearColumn.clear();
            m.nonlinearRow.clear();
        }
    }
    return m;
}

// The model variables in report order: the scalars, then each set's attributes member by
// member. False when the attribute start table is missing.
bool reportOrder(std::int32_t* pool, KSMTYPE* s, std::vector<std::int32_t>& order) {
    for (std::int32_t v = 1; v <= s->NUMSCALARS && v <= s->VARCOUNT; ++v) order.push_back(v);
    if (s->NUMSETS <= 0) return true;
    if (s->SETATTRSTART <= 0) return false;
    for (std::int32_t k = 1; k <= s->NUMSETS; ++k) {
        // The attribute count is the difference of two neighbouring starts, so the table needs an
        // entry after the last set.
        const std::int32_t a = wordAt(pool, s, s->SETATTRSTART, k + 1) - wordAt(pool, s, s->SETATTRSTART, k);
        const std::int32_t c = wordAt(pool, s, s->SETCOUNT, k);
        const std::int32_t b = wordAt(pool, s, s->SETVARBASE, k);
        if (a <= 0 || b <= 0) continue;
        // Variables lie member by member in storage but are listed attribute by attribute. With
        // base 10, 2 attributes and 3 members, the first attribute gives 10, 12, 14 and the second
        // 11, 13, 15.
        for (std::int32_t m = 1; m <= a; ++m)
            for (std::int32_t j = 1; j <= c; ++j) order.push_back(b + (m - 1) + (j - 1) * a);
    }
    return true;
}

struct Layout {
    std::int32_t c;  // column width
    std::int32_t n;  // name width
    std::int32_t p;  // PRECIS
};

std::string blanks(std::int32_t k) { return std::string(static_cast<std::size_t>(std::max(k, 0)), ' '); }

std::string fieldText(KSMTYPE* s, const Layout& l, double v, bool asWord, std::string_view word) {
    const std::int32_t width = l.p + 10;
    std::string f(static_cast<std::size_t>(width), ' ');
    if (asWord) {
        // The word ends where the figures do; at a low PRECIS, where they end before its
        // length, it ends with the field, as a number in exponent form does.
        const auto w = static_cast<std::int32_t>(word.size());
        // At PRECIS 7 the field is 17 wide and NONLINEAR ends at column 13, starting after 4
        // blanks. At PRECIS 2 the figures would end at 8, too few for its 9 letters, so the word
        // ends at the field's width of 12.
        const std::int32_t end = l.p + 6 >= w ? l.p + 6 : width;
        if (end >= w) f.replace(static_cast<std::size_t>(end - w), word.size(), word);
        return f;
    }
    std::int32_t wd = width;
    bool align = true;
    FMTNUMFIELD(s, &v, f.data(), &wd, &align);
    return f;
}

// The name is cut to the name width and set flush right. A nonlinear entry replaces only its
// current value by a word; the increase and decrease are still printed.
void reportLine(KSMTYPE* s, const Layout& l, std::string name, bool nonlinear, double current,
                double up, double down) {
    if (static_cast<std::int32_t>(name.size()) > l.n) name.resize(static_cast<std::size_t>(l.n));
    std::string line = "  " + blanks(l.n - static_cast<std::int32_t>(name.size())) + name + "    ";
    line += fieldText(s, l, current, nonlinear, "NONLINEAR");
    line += fieldText(s, l, up, up >= kInfinite, "INFINITY");
    line += fieldText(s, l, down, down >= kInfinite, "INFINITY");
    PUTLINE(s, &s->CUROUTPUT, line.data(), static_cast<std::int32_t>(line.size()));
}

void put(KSMTYPE* s, const std::string& t) {
    PUTLINE(s, &s->CUROUTPUT, t.data(), static_cast<std::int32_t>(t.size()));
}

void blank(KSMTYPE* s) {
    std::int32_t one = 1;
    PUTBLANKS(s, &s->CUROUTPUT, &one);
}

// The title is centred over the three number columns. titleLen must equal the length of title,
// since the centring uses it unchecked.
void headers(KSMTYPE* s, const Layout& l, std::string_view title, std::int32_t titleLen,
             std::string_view second) {
    put(s, " " + blanks(l.n + 1 + (3 * l.c - titleLen) / 2) + std::string(title));
    blank(s);
    put(s, " " + blanks(l.n - 5 + l.c) + "Current" + blanks(l.c - 8) + "Allowable" + blanks(l.c - 8) +
               "Allowable");
    put(s, " " + std::string(second));
}

void writeReport(std::int32_t* pool, KSMTYPE* s, std::int32_t& progress) {
    const std::int32_t p = s->OPTIONCOPIES.PRECIS;
    Layout l{std::max(p + 9, 12), 0, p};
    // The name gets what the numbers leave. With LINLEN 80 and PRECIS 7, a column is 16 and the
    // name 23; the printed line is then 2 + 23 + 4 + 3 * 17 = 80 characters.
    l.n = s->OPTIONCOPIES.LINLEN - 3 * l.c - 9;
    if (l.n < 1) {
        message(pool, s, 239);
        return;
    }
    const LoadedModel m = readLoaded(pool, s);
    blank(s);
    put(s, " Ranges in which the basis is unchanged:");
    blank(s);
    headers(s, l, "Objective Coefficient Ranges:", 29,
            blanks(std::max(l.n - 7, 0)) + "Variable" + blanks(l.c - 10) + "Coefficient" +
                blanks(l.c - 7) + "Increase" + blanks(l.c - 7) + "Decrease");
    std::vector<std::int32_t> order;
    // When the attribute table is missing, the scalars collected so far are still printed; message
    // 88 then takes the place of the row table.
    const bool complete = reportOrder(pool, s, order);
    for (std::int32_t v : order) {
        // Numbers computed from the set tables are not checked in reportOrder, and this one is
        // about to index columnOfVar.
        if (v < 1 || v > s->VARCOUNT) continue;
        const std::int32_t j = m.columnOfVar[static_cast<std::size_t>(v)];
        // A variable without a column in the loaded model is left out without a message.
        if (j < 1 || j > s->GENVARS) continue;
        const double current = j <= static_cast<std::int32_t>(m.cost.size()) ? m.cost[static_cast<std::size_t>(j - 1)] : 0.0;
        reportLine(s, l, msgfmt::variableName(pool, s, v, l.n), m.nonlinearVar(j), current,
                   realAt(pool, s, s->VARRANGEB, j), realAt(pool, s, s->VARRANGEA, j));
        ++progress;
        KSBUPDT(&progress);
    }
    if (!complete) {
        message(pool, s, 88);
        return;
    }
    if (s->GENROWS > 0) {
        blank(s);
        headers(s, l, "Righthand Side Ranges:", 22,
                blanks(std::max(l.n - 2, 0)) + "Row" + blanks(l.c - 2) + "RHS" + blanks(l.c - 7) +
                    "Increase" + blanks(l.c - 7) + "Decrease");
        // Constraint i is element i + 1 of the row range blocks: element 1 is the objective.
        for (std::int32_t r = 1; r <= rowBound(s); ++r) {
            // Rows are printed in the order of their model numbers, not of the constraints. The
            // objective row has no constraint number and drops out here.
            const std::int32_t i = m.constraintOfRow[static_cast<std::size_t>(r)];
            if (i < 1 || i > s->GENROWS) continue;
            double current = i <= static_cast<std::int32_t>(m.rhs.size()) ? m.rhs[static_cast<std::size_t>(i - 1)] : 0.0;
            double up = realAt(pool, s, s->ROWRANGEB, i + 1);
            double down = realAt(pool, s, s->ROWRANGEA, i + 1);
            // Row figures pass through ZEROTOL before printing; the column figures above are
            // printed as read.
            ZEROTOL(s, &current);
            ZEROTOL(s, &up);
            ZEROTOL(s, &down);
            reportLine(s, l, msgfmt::rowName(pool, s, r, l.n), m.nonlinearConstraint(i), current, up, down);
            ++progress;
            KSBUPDT(&progress);
        }
    }
    blank(s);
}

// The ranges of the loaded model, asked of the library when they are not at hand; the
// range blocks are sized to cover every column and row that the library holds. The
// status of GETRANGES, 0 when they were at hand.
std::int32_t fetchRanges(std::int32_t* pool, KSMTYPE* s) {
    // A result of 0 also covers the case of no loaded model, so callers have to test the range
    // handles and not the status alone.
    if ((s->VARRANGEA > 0 && s->ROWRANGEA > 0) || s->ZSMODELHANDLE == 0) return 0;
    std::int32_t nv = 0, nc = 0, d[8] = {};
    if (ZSGETDIMENSIONS(&s->ZSMODELHANDLE, &nv, &nc, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                        &d[6], &d[7]) == 0) {
        // The counts are only raised, never lowered, and this must come before GETRANGES, which
        // sizes the range blocks by them.
        s->GENVARS = std::max(s->GENVARS, nv);
        s->GENROWS = std::max(s->GENROWS, nc);
    }
    std::int32_t status = 0;
    GETRANGES(pool, s, &status);
    return status;
}

// Returns 0 for a linear entry, 1 for a nonlinear one and 2 when no range can be given. With 2,
// increase and decrease are left at 1e30 and *value is not set.
std::int32_t ranges(std::int32_t* pool, KSMTYPE* s, bool variable, std::int32_t number,
                    std::int32_t options, double* value, double* up, double* down) {
    *up = *down = kInfinite;
    // Fetched on first use, by whichever statement asks first.
    fetchRanges(pool, s);
    if (s->VARRANGEA <= 0 || s->ROWRANGEA <= 0) return 2;
    // The whole model is read again for each single query, so the coefficients are the current
    // ones, at a cost that grows with the model's size.
    const LoadedModel m = readLoaded(pool, s);
    std::int32_t k = 0;
    if (variable && number >= 1 && number <= s->VARCOUNT)
        k = m.columnOfVar[static_cast<std::size_t>(number)];
    if (!variable && number >= 1 && number <= rowBound(s))
        k = m.constraintOfRow[static_cast<std::size_t>(number)];
    if (k < 1 || k > (variable ? s->GENVARS : s->GENROWS)) return 2;
    if (variable) {
        *value = k <= static_cast<std::int32_t>(m.cost.size()) ? m.cost[static_cast<std::size_t>(k - 1)] : 0.0;
        *up = realAt(pool, s, s->VARRANGEB, k);
        *down = realAt(pool, s, s->VARRANGEA, k);
    } else {
        *value = k <= static_cast<std::int32_t>(m.rhs.size()) ? m.rhs[static_cast<std::size_t>(k - 1)] : 0.0;
        *up = realAt(pool, s, s->ROWRANGEB, k + 1);
        *down = realAt(pool, s, s->ROWRANGEA, k + 1);
    }
    const bool nonlinear = variable ? m.nonlinearVar(k) : m.nonlinearConstraint(k);
    // The coefficient of a nonlinear entry is given as 0, while its increase and decrease are
    // kept.
    if (nonlinear) *value = 0.0;
    // Only the bit of value 2 is tested: options 2, 3 or 6 apply the zero tolerance, 1 or 4 do
    // not.
    if ((options & 2) != 0) {
        ZEROTOL(s, value);
        ZEROTOL(s, up);
        ZEROTOL(s, down);
    }
    return nonlinear ? 1 : 0;
}

}  // namespace

// Prints only ranges that are already in the pool and fetches none itself. All four blocks must
// exist, otherwise message 237 is the whole output.
extern "C" void SENSREPORT(std::int32_t* pool, KSMTYPE* state) {
    if (state->VARRANGEA <= 0 || state->VARRANGEB <= 0 || state->ROWRANGEA <= 0 ||
        state->ROWRANGEB <= 0) {
        message(pool, state, 237);
        return;
    }
    const bool post = state->HOSTKIND == 13 || state->HOSTKIND == 14;
    if (post) {
        std::int32_t total = state->GENVARS + state->GENROWS;
        KSBPOST(state, &total, " Building sensitivity analysis report ...");
    }
    std::int32_t progress = 0;
    // An exception ends the report where it stands. It is caught here so that the progress display
    // posted above is still removed.
    try {
        writeReport(pool, state, progress);
    } catch (...) {
    }
    if (post) KSBREMV();
}

extern "C" std::int32_t VARRANGES(std::int32_t* pool, KSMTYPE* state, std::int32_t* v,
                                  std::int32_t* options, double* value, double* increase,
                                  double* decrease) {
    // Running out of memory looks to the caller like a variable without ranges.
    try {
        return ranges(pool, state, true, *v, *options, value, increase, decrease);
    } catch (...) {
        return 2;
    }
}

extern "C" std::int32_t ROWRANGES(std::int32_t* pool, KSMTYPE* state, std::int32_t* row,
                                  std::int32_t* options, double* value, double* increase,
                                  double* decrease) {
    try {
        return ranges(pool, state, false, *row, *options, value, increase, decrease);
    } catch (...) {
        return 2;
    }
}

// The first five tests each end the command with their own message, in this order. No model text
// comes first, then nothing generated, integer variables, a model class of 4 to 6, and a DUALCO
// setting other than 2.
extern "C" void DORANGE(std::int32_t* pool, KSMTYPE* state) {
    if (state->NUMLINES <= 0) return message(pool, state, 5);
    if (state->LASTROW <= 0 && state->LASTGENROW <= state->GENBASE) return message(pool, state, 88);
    if (state->INTVARCOUNT > 0 || state->NUMINTVARS > 0) return message(pool, state, 121);
    if (state->MODELCLASS >= 4 && state->MODELCLASS <= 6) return message(pool, state, 232);
    if (state->OPTIONCOPIES.DUALCO != 2) return message(pool, state, 122);
    std::int32_t ok = 0;
    TSTOPT(pool, state, &ok);
    // Unlike the tests above, this one does not end the command: message 92 is printed and the
    // report follows.
    if (ok == 0) message(pool, state, 92);
    // Status 3 adds message 191. SENSREPORT runs in any case and checks the blocks itself.
    if (state->VARRANGEA <= 0 && fetchRanges(pool, state) == 3) message(pool, state, 191);
    SENSREPORT(pool, state);
}
