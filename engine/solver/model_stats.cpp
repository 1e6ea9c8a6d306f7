#include "engine/solver/model_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <queue>
#include <string>
#include <vector>

#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/timers.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/solver_call_layer.h"

namespace {

void put(KSMTYPE* s, const std::string& t) {
    PUTLINE(s, &s->CUROUTPUT, t.data(), static_cast<std::int32_t>(t.size()));
}

std::string fmt(const char* f, auto... args) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, args...);
    return buf;
}

std::string intField(std::int64_t v, int w) {
    std::string t = fmt("%*lld", w, static_cast<long long>(v));
    if (static_cast<int>(t.size()) > w) t.assign(static_cast<std::size_t>(w), '*');
    return t;
}

std::string fixedField(double v, int w, int d) {
    std::string t = fmt("%*.*f", w, d, v);
    if (static_cast<int>(t.size()) > w) {
        // Drop a leading zero before the point, else the field overflows.
        const auto z = t.find("0.");
        if (z == 0 && static_cast<int>(t.size()) == w + 1) t.erase(0, 1);
        else t.assign(static_cast<std::size_t>(w), '*');
    }
    return t;
}

// 14-character field with 6 digits after the point, exponent form.
std::string elementField(double v) { return fmt("%14.6E", v); }

}  // namespace

extern "C" void PRINTSTATS(std::int32_t*, KSMTYPE* state, std::int32_t* print, const double* coef,
                           const std::int32_t* entryRow, const std::int32_t* colStart,
                           const std::int32_t* nonlinear, const double* rhs,
                           const std::int32_t* sense, std::int32_t* rowList,
                           std::int32_t* rowWeight) {
    KSMTYPE* s = state;
    const std::int32_t rows = s->NUMROWS, vars = s->NUMVARS;
    const bool hasObjective = s->OBJROW > 0;
    // Arrays are 1-based.
    const auto C = [&](std::int64_t i) { return coef[i - 1]; };
    const auto R = [&](std::int64_t i) { return entryRow[i - 1]; };
    const auto S = [&](std::int64_t i) { return colStart[i - 1]; };
    std::int64_t nonzeros = vars >= 0 ? S(vars + 1) - 1 : 0;
    double smallest = s->BOUNDLIMIT, largest = 0;
    std::int64_t nlRows = 0, lessRows = 0, eqRows = 0, greaterRows = 0;
    bool nlObjective = false;
    const auto element = [&](double a) {
        if (a == 0) return;
        smallest = std::min(smallest, a);
        largest = std::max(largest, a);
    };
    for (std::int32_t r = 2; r <= rows; ++r) {
        rowWeight[r - 1] = 0;
        if (nonlinear[r - 1] > 0) ++nlRows;
        if (sense[r - 1] > 0) ++lessRows;
        else if (sense[r - 1] == 0) ++eqRows;
        else ++greaterRows;
        if (rhs[r - 1] != 0) {
            ++nonzeros;
            element(std::fabs(rhs[r - 1]));
        }
    }
    if (rows >= 1) {
        if (rhs[0] != 0) ++nonzeros;
        if (nonlinear[0] > 0) {
            ++nlRows;
            nlObjective = true;
        }
    }
    const double density = rows > 0 ? static_cast<double>(nonzeros) / (static_cast<double>(rows) * (vars + 1.0)) : 0.0;
    std::int64_t singleCols = 0, nlVars = 0, constraintNz = 0, unitEntries = 0, pairTotal = 0;
    for (std::int32_t v = 1; v <= vars; ++v) {
        const std::int32_t b = S(v), e = S(v + 1);
        if (b >= e - 1) ++singleCols;
        bool nl = false;
        std::int64_t k = 0;
        for (std::int32_t i = b; i < e; ++i) {
            if (R(i) < 0) nl = true;
            const double a = std::fabs(C(i));
            if (a == 0) continue;
            element(a);
            if (std::abs(R(i)) != 1) {
                ++k;
                ++constraintNz;
                if (a == 1) ++unitEntries;
            }
        }
        if (nl) ++nlVars;
        if (k > 1) {
            const std::int64_t c = std::min<std::int64_t>(k - 1, 8);
            pairTotal += (k - 1) * c;
            for (std::int32_t i = b; i < e; ++i) {
                const std::int32_t r = std::abs(R(i));
                if (C(i) != 0 && r >= 2 && r <= rows) rowWeight[r - 1] += static_cast<std::int32_t>(c);
            }
        }
    }
    if (*print <= 0) return;

    std::int64_t taken = 0;
    {
        std::priority_queue<std::pair<std::int32_t, std::int32_t>> heap;
        for (std::int32_t r = 2; r <= rows; ++r) {
            rowList[r - 2] = r;
            heap.emplace(rowWeight[r - 1], r);
        }
        std::int64_t left = pairTotal;
        while (left > 0 && !heap.empty()) {
            left -= heap.top().first;
            heap.pop();
            ++taken;
        }
    }
    const std::int64_t gubs = rows - taken - 1;
    const char* objSense = !hasObjective ? "N/A" : (rows >= 1 && sense[0] > 0 ? "MIN" : "MAX");
    const std::string range = "  Smallest and largest elements in abs value=  " +
                              elementField(smallest >= s->BOUNDLIMIT ? 0.0 : smallest) + "  " +
                              elementField(largest);
    std::int32_t one = 1;
    PUTBLANKS(s, &s->CUROUTPUT, &one);
    if (nlRows == 0 && nlVars == 0) {
        put(s, "  Rows=" + intField(hasObjective ? rows : rows - 1, 8) + " Vars=" + intField(vars, 8) +
                   "  ( all are linear)");
        put(s, "  Integer vars=" + intField(s->NUMINTVARS, 8) + " Binary vars=" + intField(s->BINVARCOUNT, 8));
        put(s, "  Nonzeros=" + intField(nonzeros, 9) + " Const nonz=" + intField(constraintNz, 9) + "(" +
                   intField(unitEntries, 9) + " are +- 1)" + " Density=" + fixedField(density, 6, 3));
        put(s, range);
        put(s, "  No. < :" + intField(lessRows, 8) + " No. =:" + intField(eqRows, 8) + " No. > :" +
                   intField(greaterRows, 8) + " Obj= " + objSense + ", GUBs <=" + intField(gubs, 8));
        put(s, "  Single cols=" + intField(singleCols, 8));
    } else {
        put(s, "  Rows=" + intField(rows, 8) + " Vars=" + intField(vars, 8));
        put(s, "  Integer vars=" + intField(s->NUMINTVARS, 8) + " Binary vars=" + intField(s->BINVARCOUNT, 8));
        put(s, "  Nonl rows=" + intField(nlRows, 8) + " Nonl vars=" + intField(nlVars, 8) +
                   " Nonl constraints=" + intField(nlRows - (nlObjective ? 1 : 0), 8));
        put(s, "  Nonzeros=" + intField(nonzeros, 9) + " Constraint nonz=" + intField(constraintNz, 9) +
                   " Density=" + fixedField(density, 5, 3));
        put(s, range);
        put(s, "  No. < :" + intField(lessRows, 8) + " No. =:" + intField(eqRows, 8) + " No. > :" +
                   intField(greaterRows, 8) + ", Obj= " + objSense + " Single cols=" + intField(singleCols, 8));
    }
    if (s->POSDCOUNT > 0) put(s, "  No. posd= " + intField(s->POSDCOUNT, 8));
    PUTBLANKS(s, &s->CUROUTPUT, &one);
}

extern "C" void COEFRANGE(std::int32_t* pool, KSMTYPE* state, const double* coef,
                          const std::int32_t* colStart, const std::int32_t* entryRow,
                          const double* objective, std::int32_t* warn, double* largest,
                          std::int32_t* largestRow, std::int32_t* largestCol, double* smallest,
                          std::int32_t* smallestRow, std::int32_t* smallestCol) {
    KSMTYPE* s = state;
    const std::int32_t rows = s->NUMROWS, vars = s->NUMVARS;
    if (rows < 1 || vars < 1) return;
    *largestRow = *largestCol = *smallestRow = *smallestCol = -1;
    *largest = 0;
    *smallest = s->BOUNDLIMIT;
    const auto consider = [&](double value, std::int32_t row, std::int32_t col) {
        const double a = std::fabs(value);
        if (a == 0) return;
        if (a > *largest) {
            *largest = a;
            *largestRow = row;
            *largestCol = col;
        } else if (a < *smallest) {
            *smallest = a;
            *smallestRow = row;
            *smallestCol = col;
        }
    };
    for (std::int32_t j = 2; j <= vars; ++j) consider(objective[j - 1], 1, j);
    for (std::int32_t j = 1; j <= vars; ++j)
        for (std::int32_t k = colStart[j - 1]; k < colStart[j]; ++k) {
            const std::int32_t r = std::abs(entryRow[k - 1]);
            if (r >= 2 && r <= rows) consider(coef[k - 1], r, j);
        }
    // Positions of the generated model to engine numbers.
    const auto mapped = [&](std::int32_t block, std::int32_t limit, std::int32_t p) {
        if (p < 1) return p;
        const std::int32_t at = s->GENBASE + p;
        if (block > 0 && block <= KSM_MAXHANDLES && at <= limit && at <= s->BLKSIZE[block])
            return blockPtr<std::int32_t>(pool, s, block)[at - 1];
        return p + s->NUMFIXED;
    };
    *largestRow = mapped(s->ROWORDER, s->LASTGENROW, *largestRow);
    *smallestRow = mapped(s->ROWORDER, s->LASTGENROW, *smallestRow);
    *largestCol = mapped(s->COLVARMAP, s->NUMVARSTOTAL, *largestCol);
    *smallestCol = mapped(s->COLVARMAP, s->NUMVARSTOTAL, *smallestCol);
    const double limit = s->OPTIONCOPIES.SCALEW;
    if ((*warn & 1) != 0 && limit > 0 && (*largest > limit || *largest > *smallest * limit)) {
        s->ERRREAL1 = *largest;
        s->ERRREAL2 = *smallest;
        s->ERRINT1 = *largestRow;
        s->ERRINT2 = *largestCol;
        s->ERRINT3 = *smallestRow;
        s->ERRINT4 = *smallestCol;
        std::int32_t n = 205;
        ERRMSH(pool, s, &n);
    }
}

extern "C" void RUNSTATS(std::int32_t* pool, KSMTYPE* state, std::int32_t*, std::int32_t* status) {
    *status = 0;
    try {
        std::int32_t nv = 0, nc = 0, d[8] = {};
        const std::int64_t* model = &state->ZSMODELHANDLE;
        if (state->ZSMODELHANDLE == 0 ||
            ZSGETDIMENSIONS(model, &nv, &nc, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]) != 0) {
            *status = 1;
            return;
        }
        // The library's model: row 1 the objective, rows 2.. the constraints.
        const std::int32_t rows = nc + 1;
        const auto snv = static_cast<std::size_t>(std::max(nv, 0));
        const auto snc = static_cast<std::size_t>(std::max(nc, 0));
        std::int32_t objsense = 1;
        double objconst = 0;
        std::vector<double> cost(snv + 1), rhs0(snc + 1);
        std::vector<char> contype(snc + 1);
        if (ZSGETLPDATA2(model, &objsense, &objconst, cost.data()) != 0 ||
            ZSGETLPDATA4(model, rhs0.data()) != 0 || ZSGETLPDATA(model, contype.data()) != 0) {
            *status = 1;
            return;
        }
        // Nonlinear (row, column) pairs and the objective's nonlinear columns; a linear
        // model needs none of these lists.
        const bool anyNl = d[2] > 0 || d[3] > 0;
        const std::size_t nlColumns = anyNl ? snv + 1 : 1;
        std::vector<std::int32_t> nlStart(nlColumns), nlLength(nlColumns),
            nlRow(static_cast<std::size_t>(std::max(d[2], 0)) + 1), objCols(static_cast<std::size_t>(std::max(d[3], 0)) + 1);
        std::vector<char> rowFlags(snc + 1), colFlags(nlColumns);
        std::int32_t nobj = 0;
        const bool haveNl = anyNl &&
                            ZSGETNLPDATA(model, nlStart.data(), nlLength.data(), nlRow.data(), &nobj,
                                         objCols.data(), rowFlags.data(), colFlags.data()) == 0;
        std::vector<char> objNl(haveNl ? snv : 0, 0);
        if (haveNl)
            for (std::int32_t k = 0; k < nobj; ++k)
                if (objCols[static_cast<std::size_t>(k)] >= 0 && objCols[static_cast<std::size_t>(k)] < nv)
                    objNl[static_cast<std::size_t>(objCols[static_cast<std::size_t>(k)])] = 1;
        const auto inObjective = [&](std::size_t j) {
            return cost[j] != 0 || (haveNl && objNl[j] != 0);
        };
        const auto nonlinearAt = [&](std::int32_t i, std::int32_t j) {
            if (!haveNl) return false;
            const auto u = static_cast<std::size_t>(j);
            for (std::int32_t t = nlStart[u]; t < nlStart[u] + nlLength[u]; ++t)
                if (nlRow[static_cast<std::size_t>(t)] == i) return true;
            return false;
        };

        // The entries column by column, as the statistics read them: in each column the
        // objective's first, then the constraints' in row order. The rows are read one at a
        // time, twice (count, then place), so that no second copy of the matrix is made.
        std::vector<std::int32_t> at(snv + 1, 0);  // per column: count, then next place
        std::vector<std::int32_t> rowCols;
        std::vector<double> rowValues;
        const auto readRow = [&](std::int32_t i, std::int32_t& n) {
            n = 0;
            if (ZSGETLPCONSTRAINTDATAI2(model, &i, &n) != 0 || n < 0) return false;
            if (rowCols.size() < static_cast<std::size_t>(n)) {
                rowCols.resize(static_cast<std::size_t>(n));
                rowValues.resize(static_cast<std::size_t>(n));
            }
            return ZSGETLPCONSTRAINTDATAI(model, &i, nullptr, nullptr, &n, rowCols.data(),
                                          rowValues.data()) == 0;
        };
        // take(row, column, place in the row) for each constraint entry of a model column;
        // false when a row cannot be read.
        const auto eachRowEntry = [&](auto take) {
            for (std::int32_t i = 0; i < nc; ++i) {
                std::int32_t n = 0;
                if (!readRow(i, n)) return false;
                for (std::int32_t k = 0; k < n; ++k) {
                    const std::int32_t j = rowCols[static_cast<std::size_t>(k)];
                    if (j >= 0 && j < nv) take(i, j, k);
                }
            }
            return true;
        };
        for (std::size_t j = 0; j < snv; ++j)
            if (inObjective(j)) ++at[j + 1];
        if (!eachRowEntry([&](std::int32_t, std::int32_t j, std::int32_t) {
                ++at[static_cast<std::size_t>(j) + 1];
            })) {
            *status = 1;
            return;
        }
        for (std::size_t j = 0; j < snv; ++j) at[j + 1] += at[j];
        const auto total = static_cast<std::size_t>(at[snv]);
        std::vector<double> coef(std::max<std::size_t>(total, 1), 0.0);
        std::vector<std::int32_t> entryRow(std::max<std::size_t>(total, 1), 1);
        for (std::size_t j = 0; j < snv; ++j) {
            if (!inObjective(j)) continue;
            const auto k = static_cast<std::size_t>(at[j]++);
            coef[k] = cost[j];
            entryRow[k] = haveNl && objNl[j] ? -1 : 1;
        }
        if (!eachRowEntry([&](std::int32_t i, std::int32_t j, std::int32_t k) {
                const auto e = static_cast<std::size_t>(at[static_cast<std::size_t>(j)]++);
                coef[e] = rowValues[static_cast<std::size_t>(k)];
                entryRow[e] = nonlinearAt(i, j) ? -(i + 2) : i + 2;
            })) {
            *status = 1;
            return;
        }
        // Each column's next place is now the next column's first: the 1-based starts.
        std::vector<std::int32_t> colStart(snv + 1);
        colStart[0] = 1;
        for (std::size_t j = 0; j < snv; ++j) colStart[j + 1] = at[j] + 1;
        std::vector<std::int32_t> nonlinear(static_cast<std::size_t>(rows), 0), sense(static_cast<std::size_t>(rows), 0);
        std::vector<double> rhs(static_cast<std::size_t>(rows), 0.0);
        nonlinear[0] = nobj > 0 ? 1 : 0;
        sense[0] = objsense == -1 ? -1 : 1;
        for (std::int32_t i = 0; i < nc; ++i) {
            const char t = contype[static_cast<std::size_t>(i)];
            sense[static_cast<std::size_t>(i) + 1] = t == 'L' ? 1 : t == 'G' ? -1 : 0;
            rhs[static_cast<std::size_t>(i) + 1] = rhs0[static_cast<std::size_t>(i)];
            nonlinear[static_cast<std::size_t>(i) + 1] = haveNl && rowFlags[static_cast<std::size_t>(i)] != 0 ? 1 : 0;
        }
        std::vector<std::int32_t> list(static_cast<std::size_t>(rows) + 1), weight(static_cast<std::size_t>(rows) + 1);
        // The report counts the loaded model; put the session's counts back afterwards.
        const std::int32_t savedRows = state->NUMROWS, savedVars = state->NUMVARS;
        state->NUMROWS = rows;
        state->NUMVARS = nv;
        std::int32_t print = 1;
        PRINTSTATS(pool, state, &print, coef.data(), entryRow.data(), colStart.data(), nonlinear.data(),
                   rhs.data(), sense.data(), list.data(), weight.data());
        state->NUMROWS = savedRows;
        state->NUMVARS = savedVars;
    } catch (const std::bad_alloc&) {
        *status = 2;
    } catch (...) {
        *status = 2;
    }
}

extern "C" bool CHKTIMELIMIT(KSMTYPE* state) {
    const std::int32_t limit = state->OPTIONCOPIES.TIMLIM;
    if (limit < 1) return false;
    double seconds = state->RUNTIMER[2];
    if (seconds == -1.0) seconds = state->RUNTIMER[0] < 0 ? 0.0 : TIMENOW(state) - state->RUNTIMER[0];
    return std::trunc(seconds) >= limit;
}

extern "C" std::int32_t LENTONUL(const char* text) {
    std::int32_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}
