#include "engine/reports/stochastic_reports.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/eval/row_solving.h"
#include "engine/messages/message_format.h"
#include "engine/reports/alter_and_values.h"
#include "engine/reports/solution_values.h"
#include "engine/solver/result_summary.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/stochastic_report.h"

namespace {

void put(KSMTYPE* s, std::string_view line) {
    const auto n = static_cast<std::int32_t>(std::min<std::size_t>(line.size(), 800));
    PUTLINE(s, &s->CUROUTPUT, line.data(), n);
}

void blank(KSMTYPE* s) {
    std::int32_t one = 1;
    PUTBLANKS(s, &s->CUROUTPUT, &one);
}

std::string field(KSMTYPE* s, double v, std::int32_t width) {
    std::string f(static_cast<std::size_t>(width), ' ');
    bool align = true;
    FMTNUMFIELD(s, &v, f.data(), &width, &align);
    return f;
}

std::string spaces(std::int32_t n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

std::string rightName(std::string name, std::int32_t w) {
    if (static_cast<std::int32_t>(name.size()) > w) name.resize(static_cast<std::size_t>(std::max(w, 0)));
    return spaces(w - static_cast<std::int32_t>(name.size())) + name;
}

// Left-justified in 24 columns, trailing blanks dropped.
std::string heading(KSMTYPE* s, double v) {
    std::string f = field(s, v, 24);
    const auto a = f.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    f = f.substr(a);
    return f.substr(0, f.find_last_not_of(' ') + 1);
}

std::string withoutZeroExponent(std::string line) {
    for (auto at = line.find("E+00"); at != std::string::npos; at = line.find("E+00", at))
        line.replace(at, 4, "    ");
    return line;
}

bool selected(std::string_view selection, std::string_view name) {
    std::int32_t match = 0;
    NAMEINLIST(selection, name, &match);
    return match != 0;
}

std::int32_t wordAt(std::int32_t* pool, const KSMTYPE* s, std::int32_t h, std::int32_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || s->BLKSIZE[h] < i) return 0;
    return blockPtr<std::int32_t>(pool, s, h)[i - 1];
}

}  // namespace

extern "C" double SPROWSLACK(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, std::int32_t* status) {
    double v = 0, extra = 0;
    std::int32_t rc = 0;
    ROWVALUE(pool, state, row, &v, &rc, &extra);
    if (rc > 0) {
        *status = 1;
        return -1e307;
    }
    *status = 0;
    const std::int32_t sense = wordAt(pool, state, state->ROWTYPECODES, *row);
    if (*row == state->OBJROW) return v;
    if (sense == 1 || sense == -1) return -v;
    if (sense == 0) return v > 0 ? -v : v;
    return v;
}

extern "C" void SPSCENARIOREPORT(std::int32_t* pool, KSMTYPE* state, std::int32_t* scenario,
                                 std::int32_t* all, const char* selection, std::int32_t* selectionLen,
                                 std::int32_t* status) {
    *status = 0;
    if (state->GENSTATE < 0) return;
    KSMTYPE* s = state;
    const std::string_view sel = selection == nullptr || *selectionLen < 1
                                     ? std::string_view{}
                                     : std::string_view(selection, static_cast<std::size_t>(*selectionLen));
    const std::int32_t savedPrecis = s->OPTIONCOPIES.PRECIS;
    // Scenario loads bring no dual prices, so the narrow layout serves every scenario alike.
    const bool dualLayout = false;
    std::int32_t avail = 3;
    SPGETSCENSOL(pool, state, scenario, &avail, status);
    if (*status != 0) return;
    // Row values of this scenario come from the rows themselves.
    for (std::int32_t r = 1; r <= s->LASTROW; ++r) {
        std::int32_t row = r, st = 0;
        const double v = SPROWSLACK(pool, state, &row, &st);
        if (st != 0) {
            s->ERRINT1 = r;
            *status = 3;
            return;
        }
        if (s->ROWSLACKS > 0 && s->BLKSIZE[s->ROWSLACKS] >= r) blockPtr<double>(pool, s, s->ROWSLACKS)[r - 1] = v;
        if (r == s->OBJROW) s->LASTOBJECTIVE = v;
    }
    const std::string number = std::to_string(*scenario);
    double prob = -1;
    {
        const std::int32_t q = *scenario - 1;
        std::vector<double> outcomes(static_cast<std::size_t>(std::max(s->RNDVARCOUNT, 1)));
        if (ZSGETSTOCPAROUTCOMES(&s->ZSMODELHANDLE, &q, outcomes.data(), &prob) != 0) prob = -1;
    }
    const std::int32_t linlen = s->OPTIONCOPIES.LINLEN;
    std::string p = heading(s, prob), line, under;
    blank(s);
    if (avail != 0 || s->GENSTATE < 1) {
        line = " Scenario: " + number + "   Probability: " + p;
        under = " " + std::string(number.size() + p.size() + 26, '-');
    } else {
        std::string o = heading(s, s->LASTOBJECTIVE);
        const auto need = static_cast<std::int32_t>(number.size() + p.size() + o.size() + 42);
        if (linlen < need) {
            std::int32_t x = need - linlen;
            x += x & 1;
            s->OPTIONCOPIES.PRECIS -= x / 2;
            if (s->OPTIONCOPIES.PRECIS < 3) {
                s->OPTIONCOPIES.PRECIS = savedPrecis;
                put(s, " <WARNING: Output field width too small>");
                return;
            }
            p = heading(s, prob);
            o = heading(s, s->LASTOBJECTIVE);
        }
        line = " Scenario: " + number + "   Probability: " + p + "   Objective: " + o;
        under = " " + std::string(number.size() + p.size() + o.size() + 40, '-');
    }
    s->OPTIONCOPIES.PRECIS = savedPrecis;
    put(s, line);
    put(s, under);
    if (avail > 0) put(s, " <WARNING: All or part of scenario's solution not available>");
    blank(s);
    const std::int32_t P = s->OPTIONCOPIES.PRECIS;
    const std::int32_t W = std::max(0, dualLayout ? linlen - 2 * P - 32 : linlen - P - 19);
    const std::int32_t ncore = s->COLCOUNT - s->RNDVARCOUNT;
    const std::int32_t* colvar = s->COLVARMAP > 0 ? blockPtr<std::int32_t>(pool, s, s->COLVARMAP) : nullptr;
    auto variableLines = [&](std::int32_t from, std::int32_t to, std::string_view title, bool zeros) {
        bool header = false;
        for (std::int32_t t = from; t <= to && colvar != nullptr; ++t) {
            std::int32_t v = colvar[s->GENBASE + t - 1];
            if (v < 1 || v > s->VARCOUNT) continue;
            std::string name = msgfmt::variableName(pool, s, v, W);
            if (!selected(sel, name)) continue;
            double value = 0, reduced = 0;
            std::int32_t tol = 1;
            GETVARVALS(pool, s, &v, &value, &reduced, &tol);
            if (!zeros && value == 0) continue;
            std::string rec = name + "[" + number + "]";
            RECVAR(rec.c_str(), &value, &reduced);
            if (!header) {
                header = true;
                put(s, " " + rightName(std::string(title), W) + spaces(P + 4) + "Value");
            }
            put(s, withoutZeroExponent(" " + rightName(name, W) + field(s, value, P + 13)));
            colvar = blockPtr<std::int32_t>(pool, s, s->COLVARMAP);
        }
    };
    if (avail != 1 && avail != 3) {
        variableLines(ncore + 1, s->COLCOUNT, "Random Variable", true);
        blank(s);
    }
    if (avail < 2) variableLines(1, ncore, "Variable", (*all & 1) != 0);
    if (avail <= 1) {
        bool header = false;
        for (std::int32_t r = 1; r <= s->LASTROW; ++r) {
            double slack = 0, dual = 0;
            std::int32_t row = r, tol = 1;
            GETROWVALS(pool, s, &row, &slack, &dual, &tol);
            if ((*all & 1) == 0 && slack != 0) continue;
            std::string name = msgfmt::rowName(pool, s, r, W);
            if (!selected(sel, name)) continue;
            std::string rec = name + "[" + number + "]";
            double zero = 0;
            RECVAR(rec.c_str(), &slack, &zero);
            if (r == s->OBJROW) continue;
            if (!header) {
                header = true;
                blank(s);
                put(s, " " + spaces(W - 3) + "Row" + spaces(P + 4) + "Value");
            }
            put(s, withoutZeroExponent(" " + rightName(name, W) + "    " + field(s, slack, P + 9)));
        }
    }
}

extern "C" void SPSCENREPORTS(std::int32_t* pool, KSMTYPE* state, std::int32_t* all, const char* selection,
                              std::int32_t* selectionLen, std::int32_t* status) {
    *status = 0;
    if (state->GENSTATE < 0 || state->OPTIONCOPIES.SPSCEN <= 0) return;
    const std::int64_t* model = &state->ZSMODELHANDLE;
    std::int32_t item = 13221, index = 0;
    double count = 0;
    if (std::int32_t rc = ZSGETSTOCINFO(model, &item, &index, &count); rc != 0) {
        *status = rc;
        return;
    }
    const auto n = static_cast<std::int32_t>(count);
    if (ISAPIBUILD() == 0) {
        std::int32_t total = n;
        KSBPOST(state, &total, " Processing scenarios ...");
    }
    for (std::int32_t i = 1; i <= n; ++i) {
        SPSCENARIOREPORT(pool, state, &i, all, selection, selectionLen, status);
        if (*status != 0) break;
        std::int32_t done = i;
        KSBUPDT(&done);
    }
    KSBREMV();
}
