// A stochastic program as SMPS files: the core model (the first scenario's data, columns
// and rows ordered by stage), the time file with the first column and row of each stage,
// and the stoch file with every scenario as the entries that set it apart from the one
// before it. All three are written beside their targets and put in place together.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "environment.h"
#include "model_store.h"
#include "solverlib/include/zumra.h"
#include "stoch_files.h"
#include "stochastic.h"
#include "tape.h"

using namespace zumra;

namespace {

// One scenario's linear data: per row (the objective last) its terms by column and bounds.
struct LinearData {
    // Holds numRows + 1 maps, the objective's at index numRows; lower and upper have no such extra
    // place.
    std::vector<std::map<std::int32_t, double>> terms;
    std::vector<double> lower, upper;
    double objConstant = 0.0;
};

// The row's list with its random parameters replaced by the scenario's values.
std::int32_t scenarioRow(const Row& row, const std::vector<double>& numbersIn,
                         const std::vector<double>& outcomes, std::span<const double> point,
                         RowAnalysis& out) {
    // A copy, because the scenario's constants are appended to it. Indices already used by the
    // row's PUSHNUM instructions stay valid, and the model's own pool isn't changed.
    std::vector<double> numbers = numbersIn;
    std::vector<std::int32_t> code;
    const auto words = row.code.words();
    // Steps by whole instructions, so an operand that happens to equal PUSHRNDV isn't taken for a
    // code.
    for (std::size_t w = 0; w < words.size();) {
        const std::int32_t op = words[w];
        // A negative operand count is treated as none, so w moves on by at least one word each
        // time.
        const auto n = static_cast<std::size_t>(std::max(operandWords(op), 0));
        // With 5 numbers in the pool and outcome 7.5 for parameter 2, PUSHRNDV 2 becomes PUSHNUM 5
        // and numbers[5] is 7.5.
        if (op == code::PUSHRNDV && w + 1 < words.size()) {
            const std::int32_t p = words[w + 1];
            if (p < 0 || static_cast<std::size_t>(p) >= outcomes.size()) return ZS_ERR_MALFORMED_INSTRUCTIONS;
            code.push_back(code::PUSHNUM);
            code.push_back(static_cast<std::int32_t>(numbers.size()));
            numbers.push_back(outcomes[static_cast<std::size_t>(p)]);
        } else {
            for (std::size_t k = 0; k <= n && w + k < words.size(); ++k) code.push_back(words[w + k]);
        }
        w += 1 + n;
    }
    const std::int32_t rc = analyseRow(code, numbers, point, out);
    if (rc != 0) return rc;
    // Tested after the outcomes are filled in: a product of a random parameter and a column counts
    // as affine here, while a row that is nonlinear in the columns has no matrix entries to write.
    if (out.kind != RowKind::Constant && out.kind != RowKind::Affine) return ZS_ERR_FORMAT_NOT_AVAILABLE;
    return ZS_OK;
}

// Fills d from scratch for one scenario, running each row through scenarioRow. The first error
// ends it and leaves d half filled, so callers must drop d then.
std::int32_t scenarioData(const ModelStore& s, const std::vector<double>& outcomes, LinearData& d) {
    const std::int32_t m = s.numRows();
    // The analysis needs a point. Only constant and affine rows get through, and their
    // coefficients are the same everywhere, so zeros will do.
    const std::vector<double> point(static_cast<std::size_t>(s.numColumns()), 0.0);
    d.terms.assign(static_cast<std::size_t>(m) + 1, {});
    d.lower.assign(static_cast<std::size_t>(m), 0.0);
    d.upper.assign(static_cast<std::size_t>(m), 0.0);
    for (std::int32_t i = 0; i <= m; ++i) {
        const bool objective = i == m;
        // Without an objective, terms[m] stays empty and objConstant stays 0.
        if (objective && !s.hasObjective) break;
        const Row& row = objective ? s.objective : s.rows[static_cast<std::size_t>(i)];
        // A temporary row joins the model's type and range to this scenario's analysis, which lets
        // linearBounds work out the scenario's bounds without touching the model.
        Row scen;
        scen.type = row.type;
        scen.range = row.range;
        if (const std::int32_t rc = scenarioRow(row, s.numbers, outcomes, point, scen.analysis))
            return rc;
        // Adds up, so a column that appears twice in the list ends as one entry: 2 and 3 give 5.
        for (const LinearTerm& t : scen.analysis.linear)
            d.terms[static_cast<std::size_t>(i)][t.column] += t.coef;
        if (objective) {
            d.objConstant = scen.analysis.constant;
        } else {
            scen.linearBounds(d.lower[static_cast<std::size_t>(i)], d.upper[static_cast<std::size_t>(i)]);
        }
    }
    return ZS_OK;
}


// Measured against the solver's own infinity, so a bound at or beyond ZS_INFINITY counts as
// absent.
bool finite(double v) { return v > -ZS_INFINITY && v < ZS_INFINITY; }

// The row's type letter and right-hand side, with its range when both sides are finite
// and differ.
void rowForm(double lo, double hi, char& type, double& rhs, double& range) {
    range = 0.0;
    if (!finite(lo) && !finite(hi)) {
        type = 'N';
        rhs = 0.0;
    } else if (!finite(lo)) {
        type = 'L';
        rhs = hi;
    } else if (!finite(hi)) {
        type = 'G';
        rhs = lo;
    } else if (lo == hi) {
        type = 'E';
        rhs = lo;
    } else {
        // MPS reads a G row with range R as rhs to rhs + R. Bounds 2 and 10 give G, 2 and 8; no
        // bound below and 4 above give L and 4.
        type = 'G';
        rhs = lo;
        range = hi - lo;
    }
}


// Works in two halves: first it gathers every scenario's data and refuses what SMPS can't express,
// then it writes the three files from that data. Core and stoch file must draw on the same
// byColumn, types and rhs rules, or scenario entries would name places the core lacks.
std::int32_t writeSmps(Model& model, ZSmodel handle, const StochFiles& target) {
    const ModelStore& s = model.store;
    std::shared_ptr<stoc::StocModel> program;
    if (const std::int32_t rc = exportedProgram(model, handle, program)) return rc;
    stoc::StocModel& sp = *program;
    const stoc::Tree& tree = sp.tree;
    if (!s.semicontinuous.empty() || !s.sets.empty()) return ZS_ERR_FORMAT_NOT_AVAILABLE;

    const std::int32_t n = s.numColumns(), m = s.numRows();
    const auto nparams = static_cast<std::int32_t>(sp.parStage.size());
    const std::vector<std::int32_t> rstage = stoc::rowStages(model, sp);
    std::vector<std::int32_t> cstage(static_cast<std::size_t>(n));
    for (std::int32_t j = 0; j < n; ++j) cstage[static_cast<std::size_t>(j)] = stoc::columnStage(sp, j);
    std::vector<std::int32_t> colOrder(static_cast<std::size_t>(n)), rowOrder(static_cast<std::size_t>(m));
    std::iota(colOrder.begin(), colOrder.end(), 0);
    std::iota(rowOrder.begin(), rowOrder.end(), 0);
    // The implicit time file names only where a stage begins, so the columns and rows of one stage
    // must lie together. The stable sort keeps the model's order within a stage.
    std::stable_sort(colOrder.begin(), colOrder.end(), [&](std::int32_t a, std::int32_t b) {
        return cstage[static_cast<std::size_t>(a)] < cstage[static_cast<std::size_t>(b)];
    });
    std::stable_sort(rowOrder.begin(), rowOrder.end(), [&](std::int32_t a, std::int32_t b) {
        return rstage[static_cast<std::size_t>(a)] < rstage[static_cast<std::size_t>(b)];
    });

    // Every scenario's data, and the core's entries: those of any scenario, so that each
    // entry the stoch file changes is in the core.
    const std::size_t scenarios = tree.leaves.size();
    // All scenarios are held at once, since the core needs the union of their entries and the
    // stoch file compares neighbours.
    std::vector<LinearData> data(scenarios);
    for (std::size_t k = 0; k < scenarios; ++k)
        if (const std::int32_t rc = scenarioData(s, tree.outcomes(static_cast<std::int32_t>(k), nparams), data[k]))
            return rc;
    std::vector<std::map<std::int32_t, double>> byColumn(static_cast<std::size_t>(n));  // row -> core value
    for (std::size_t k = 0; k < scenarios; ++k)
        for (std::int32_t i = 0; i <= m; ++i)
            for (const auto& entry : data[k].terms[static_cast<std::size_t>(i)]) {
                const std::int32_t j = entry.first;
                const auto it = data[0].terms[static_cast<std::size_t>(i)].find(j);
                // The value is always the first scenario's, whichever scenario brought the entry
                // in. A term found only in scenario 2 with coefficient 4 stands in the core as 0,
                // and the stoch file sets it to 4.
                byColumn[static_cast<std::size_t>(j)][i] =
                    it == data[0].terms[static_cast<std::size_t>(i)].end() ? 0.0 : it->second;
            }
    const std::string objName = s.objName.empty() ? "OBJ" : s.objName;
    auto rowName = [&](std::int32_t i) { return i == m ? objName : s.rowName(i); };
    // The row types of the core; a scenario that changes a row's kind has no SMPS form.
    std::vector<char> types(static_cast<std::size_t>(m));
    std::vector<double> rhs(static_cast<std::size_t>(m)), range(static_cast<std::size_t>(m));
    for (std::int32_t i = 0; i < m; ++i) {
        const auto u = static_cast<std::size_t>(i);
        rowForm(data[0].lower[u], data[0].upper[u], types[u], rhs[u], range[u]);
        for (std::size_t k = 1; k < scenarios; ++k) {
            char t = 'N';
            double r = 0, g = 0;
            rowForm(data[k].lower[u], data[k].upper[u], t, r, g);
            // The stoch file changes only right-hand sides, so type and range must match the first
            // scenario's exactly. Bounds 2 to 10 may become 3 to 11 (G, range 8), but 3 to 10 has
            // range 7 and is refused.
            if (t != types[u] || g != range[u]) return ZS_ERR_FORMAT_NOT_AVAILABLE;
        }
    }

    StochFileSet files(target);
    const StochFiles& temp = files.temp();
    const std::string title = s.title.empty() ? "KESMO" : s.title;
    std::string name = title;
    std::replace(name.begin(), name.end(), ' ', '_');

    {
        // Each stream lives in its own block, so it is closed before the files are put in place.
        std::ofstream core(temp.core, std::ios::trunc);
        core << "NAME          " << name << "\n";
        if (s.hasObjective && s.objSense == ZS_MAX) core << "OBJSENSE\n    MAX\n";
        core << "ROWS\n N  " << objName << '\n';
        for (std::int32_t i : rowOrder) core << ' ' << types[static_cast<std::size_t>(i)] << "  " << s.rowName(i) << '\n';
        core << "COLUMNS\n";
        // Tells whether an integer section is open. Columns are ordered by stage, not by type, so
        // sections may open and close several times.
        bool integer = false;
        for (std::int32_t j : colOrder) {
            const bool isInt = s.type[static_cast<std::size_t>(j)] != 'C';
            if (isInt != integer) {
                core << "    MARKER    'MARKER'    " << (isInt ? "'INTORG'" : "'INTEND'") << '\n';
                integer = isInt;
            }
            const std::string col = s.columnName(j);
            // A column exists for a reader only if it appears in COLUMNS, so one without entries
            // gets a zero in the objective row, which is written even when the model has no
            // objective.
            if (byColumn[static_cast<std::size_t>(j)].empty()) core << "    " << col << "  " << objName << "  0\n";
            for (const auto& [i, v] : byColumn[static_cast<std::size_t>(j)])
                core << "    " << col << "  " << rowName(i) << "  " << stochNumber(v) << '\n';
        }
        if (integer) core << "    MARKER    'MARKER'    'INTEND'\n";
        core << "RHS\n";
        // MPS subtracts the objective's right-hand side, hence the sign: a constant of 5 is
        // written as -5.
        if (data[0].objConstant != 0.0) core << "    RHS  " << objName << "  " << stochNumber(-data[0].objConstant) << '\n';
        for (std::int32_t i : rowOrder)
            if (rhs[static_cast<std::size_t>(i)] != 0.0)
                core << "    RHS  " << s.rowName(i) << "  " << stochNumber(rhs[static_cast<std::size_t>(i)]) << '\n';
        if (std::any_of(range.begin(), range.end(), [](double r) { return r != 0.0; })) {
            core << "RANGES\n";
            for (std::int32_t i : rowOrder)
                if (range[static_cast<std::size_t>(i)] != 0.0)
                    core << "    RNG  " << s.rowName(i) << "  " << stochNumber(range[static_cast<std::size_t>(i)]) << '\n';
        }
        core << "BOUNDS\n";
        for (std::int32_t j : colOrder) {
            const auto u = static_cast<std::size_t>(j);
            const std::string col = s.columnName(j);
            double lo = s.lower[u], hi = s.upper[u];
            // The core marks binary columns as plain integers, so their 0 to 1 limits must come
            // from the bounds.
            if (s.type[u] == 'B') {
                lo = std::max(lo, 0.0);
                hi = std::min(hi, 1.0);
            }
            // Comes first because FX states both sides; the cases below can then take the bounds
            // as different.
            if (lo == hi) {
                core << " FX BND  " << col << "  " << stochNumber(lo) << '\n';
                continue;
            }
            if (!finite(lo) && !finite(hi)) {
                core << " FR BND  " << col << '\n';
                continue;
            }
            // A lower bound of 0 is the MPS default and is left out. MI is written before UP, so
            // the lower side is already open when a reader meets a negative upper bound.
            if (!finite(lo)) core << " MI BND  " << col << '\n';
            else if (lo != 0.0) core << " LO BND  " << col << "  " << stochNumber(lo) << '\n';
            // Integer columns need their upper bound said, or readers take 1.
            if (finite(hi)) core << " UP BND  " << col << "  " << stochNumber(hi) << '\n';
            else if (s.type[u] != 'C') core << " PL BND  " << col << '\n';
        }
        core << "ENDATA\n";
        if (!core.flush()) return ZS_ERR_CANNOT_OPEN_FILE;
    }
    {
        std::ofstream time(temp.time, std::ios::trunc);
        time << "TIME          " << name << "\nPERIODS       IMPLICIT\n";
        // Both places only move forward, which works because the orders are sorted by stage. With
        // column stages 0, 0, 1 the lines name the first and third column.
        std::size_t c = 0, r = 0;
        for (std::int32_t stage = 0; stage < sp.numStages; ++stage) {
            while (c < colOrder.size() && cstage[static_cast<std::size_t>(colOrder[c])] < stage) ++c;
            while (r < rowOrder.size() && rstage[static_cast<std::size_t>(rowOrder[r])] < stage) ++r;
            const bool hasCol = c < colOrder.size() && cstage[static_cast<std::size_t>(colOrder[c])] == stage;
            const bool hasRow = r < rowOrder.size() && rstage[static_cast<std::size_t>(rowOrder[r])] == stage;
            // The first stage starts with the objective row; a later one needs a column and
            // a row of its own.
            if (!hasCol || (stage > 0 && !hasRow)) return ZS_ERR_FORMAT_NOT_AVAILABLE;
            time << "    " << s.columnName(colOrder[c]) << "  "
                 << (stage == 0 ? objName : s.rowName(rowOrder[r])) << "  STAGE" << stage + 1 << '\n';
        }
        time << "ENDATA\n";
        if (!time.flush()) return ZS_ERR_CANNOT_OPEN_FILE;
    }
    {
        std::ofstream stoch(temp.stoch, std::ios::trunc);
        stoch << "STOCH         " << name << "\nSCENARIOS     DISCRETE\n";
        for (std::size_t k = 0; k < scenarios; ++k) {
            scenarioLine(stoch, tree, sp.numStages, k);
            // The first scenario is the core itself, so its heading has no entries under it.
            if (k == 0) continue;
            // Compared with the scenario just before, not with the core. A coefficient that runs
            // 3, 5, 3 is written as 5 for the second scenario and as 3 again for the third.
            const LinearData& a = data[k - 1];
            const LinearData& b = data[k];
            for (std::int32_t j : colOrder)
                for (const auto& entry : byColumn[static_cast<std::size_t>(j)]) {
                    const std::int32_t i = entry.first;
                    // A missing term counts as 0, so a scenario that drops a term writes an
                    // explicit 0 rather than leaving the earlier value in force.
                    auto value = [&](const LinearData& d) {
                        const auto it = d.terms[static_cast<std::size_t>(i)].find(j);
                        return it == d.terms[static_cast<std::size_t>(i)].end() ? 0.0 : it->second;
                    };
                    if (value(a) != value(b))
                        stoch << "    " << s.columnName(j) << "  " << rowName(i) << "  " << stochNumber(value(b)) << '\n';
                }
            // Same sign rule as in the core's RHS section.
            if (a.objConstant != b.objConstant)
                stoch << "    RHS  " << objName << "  " << stochNumber(-b.objConstant) << '\n';
            for (std::int32_t i : rowOrder) {
                const auto u = static_cast<std::size_t>(i);
                // The type and range are thrown away: the check against the first scenario has
                // shown them equal throughout, so only the right-hand side can differ.
                char t = 'N';
                double ra = 0, rb = 0, g = 0;
                rowForm(a.lower[u], a.upper[u], t, ra, g);
                rowForm(b.lower[u], b.upper[u], t, rb, g);
                if (ra != rb) stoch << "    RHS  " << s.rowName(i) << "  " << stochNumber(rb) << '\n';
            }
        }
        stoch << "ENDATA\n";
        if (!stoch.flush()) return ZS_ERR_CANNOT_OPEN_FILE;
    }
    // Reached only after all three files were written and flushed; every earlier return leaves the
    // targets without this step.
    return files.putInPlace();
}

}  // namespace

extern "C" {

int32_t ZSwriteSMPSFile(ZSmodel handle, const char* core, const char* time, const char* stoch,
                        int32_t format) {
    if (format != ZS_MPS_FREE && format != ZS_MPS_FIXED) return ZS_ERR_INVALID_FILE_FORMAT_OPTION;
    // Missing and empty names are refused before the model is looked up, so nothing is computed or
    // opened for them.
    if (!core || !*core || !time || !*time || !stoch || !*stoch) return ZS_ERR_INVALID_ARGUMENT;
    return withModel(handle, [&](Model& m) { return writeSmps(m, handle, StochFiles{core, time, stoch}); });
}

}  // extern "C"
