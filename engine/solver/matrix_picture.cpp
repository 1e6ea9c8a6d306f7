/*
 * Draws the loaded model's coefficient matrix as text, with a two-character cell per column in
 * each row, in sections that fit the output line. With mode 1 or above DOPICTURE first has GETPERM
 * obtain a permutation from the solver library; GETNOPT then collects the names, readPicture
 * copies the coefficients and drawPicture prints them. Permutations and names travel in pool
 * blocks known by integer handles, which DOPICTURE copies into vectors and releases before
 * drawing. Helpers return a small status, and DOPICTURE turns a failure into one message after the
 * release. Library indexes are 0-based, the generator's row and variable numbers 1-based.
 */
#include "engine/solver/matrix_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/solver/solver_call_layer.h"

namespace {

constexpr std::int32_t ERR_NO_MEMORY = 0;
constexpr std::int32_t ERR_LIBRARY = 191;
constexpr std::int32_t ERR_NO_PARTITION = 359;
constexpr std::int32_t kDecompositionKind = 8016;
constexpr std::int32_t kNameRoom = 799;

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

// Takes the line by value because it is cut in place: trailing blanks go, so rows whose last cells
// are empty end early. An all-blank line becomes empty and is still written.
void putLine(KSMTYPE* state, std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    PUTLINE(state, &state->CUROUTPUT, line.data(), static_cast<std::int32_t>(line.size()));
}

std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

// Creates or resizes block h to exactly n (at least 1) elements.
bool sizeBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int32_t n,
               std::int32_t* h) {
    // The size is tested again after the call, so a block that came out smaller than asked counts
    // as a failure even with BLK_DONE. A request of 0 becomes 1, so a model without rows or
    // columns still gets its blocks.
    std::int32_t granted = std::max(n, 1), status = 0;
    SETBLK(&type, &granted, pool, state, h, &status);
    return status == BLK_DONE && granted >= std::max(n, 1);
}

// The status-bar pane shows the text while permuting, whichever way GETPERM ends.
class PaneLock {
public:
    explicit PaneLock(KSMTYPE* state) {
        static constexpr char text[20] = "Permuting matrix...";
        std::int32_t length = sizeof text;
        SETPANE0LOCK2(state, text, &length);
    }
    ~PaneLock() { SETPANE0UNLOCK(""); }
    PaneLock(const PaneLock&) = delete;
    PaneLock& operator=(const PaneLock&) = delete;
};

// Does the work of GETPERM and returns its status. Mode 1 asks for a nearly triangular order and
// leaves *found alone; the other modes set the kind of decomposition and ask for blocks. Pool
// blocks sized here stay with the caller on every return, also after a failure.
std::int32_t permute(std::int32_t* pool, KSMTYPE* state, std::int32_t mode,
                     std::int32_t requested, std::int32_t* found, std::int32_t* handles[4]) {
    const std::int64_t* model = &state->ZSMODELHANDLE;
    std::int32_t nv = 0, nc = 0, d[8] = {};
    if (const std::int32_t rc = ZSGETDIMENSIONS(model, &nv, &nc, &d[0], &d[1], &d[2], &d[3],
                                                &d[4], &d[5], &d[6], &d[7])) {
        recordLibraryFailure(state, rc, "ZSgetDimensions");
        return 2;
    }
    const std::int32_t sizes[4] = {nv, nc, nv, nc};
    for (int k = 0; k < 4; ++k)
        if (!sizeBlock(pool, state, BT_INT, sizes[k], handles[k])) return 1;
    // Addresses after the last allocation.
    std::int32_t* colOrder = blockPtr<std::int32_t>(pool, state, *handles[0]);
    std::int32_t* rowOrder = blockPtr<std::int32_t>(pool, state, *handles[1]);
    std::int32_t* colPos = blockPtr<std::int32_t>(pool, state, *handles[2]);
    std::int32_t* rowPos = blockPtr<std::int32_t>(pool, state, *handles[3]);
    if (mode == 1) {
        if (const std::int32_t rc = ZSFINDLTF(model, colOrder, rowOrder, colPos, rowPos)) {
            recordLibraryFailure(state, rc, "ZSfindLTF");
            return 2;
        }
        return 0;
    }
    // Modes 2 and 3 become kinds 1 and 2; another value goes to the library as it is, so mode 4
    // stays 4.
    const std::int32_t kind = mode == 2 ? 1 : mode == 3 ? 2 : mode;
    const std::int32_t code = kDecompositionKind;
    if (std::int32_t rc = ZSSETENVINTPARAMETER(&state->ZSENVHANDLE, &code, &kind);
        rc != 0 || (rc = ZSSETMODELINTPARAMETER(model, &code, &kind)) != 0) {
        recordLibraryFailure(state, rc, "ZSsetEnvIntParameter");
        return 2;
    }
    // Goes in as the number of blocks wanted and comes back as the number made, the linking block
    // included: a result of 4 is reported as 3 found. A nonzero code from this call gives status
    // 3, not 2, and is not recorded as a library failure.
    std::int32_t blocks = requested;
    if (ZSDISPLAYBLOCKSTRUCTURE(model, &blocks, colOrder, rowOrder, colPos, rowPos) != 0)
        return 3;
    *found = blocks - 1;
    return 0;
}

// Display names in the order the generated model was loaded into the library.
struct NameSource {
    std::int32_t* pool;
    KSMTYPE* state;

    std::string compact(std::string name) const {
        std::erase(name, ' ');
        return name;
    }
    std::string variable(std::int32_t v) const {
        return compact(msgfmt::variableName(pool, state, v, kNameRoom));
    }
    std::string row(std::int32_t r) const {
        return compact(msgfmt::rowName(pool, state, r, kNameRoom));
    }

    // Names the nv loaded columns in library order. When SCDUMMYROW is 1 the last column is the
    // dummy, so the loop names nv - 1 columns and the fixed name follows; in rows() the dummy
    // comes first instead.
    std::vector<std::string> columns(std::int32_t nv) const {
        std::vector<std::string> names;
        const std::int32_t dummy = state->SCDUMMYROW;
        for (std::int32_t i = 1; i <= nv - dummy; ++i) {
            // Positions are 1-based and count from GENBASE: with GENBASE 10 the first column is v
            // = 11 and is looked up at index 10 of COLVARMAP. Without a map, or past NUMVARSTOTAL,
            // the number itself is the variable.
            std::int32_t v = state->GENBASE + i;
            if (v <= state->NUMVARSTOTAL && state->COLVARMAP > 0)
                v = blockPtr<std::int32_t>(pool, state, state->COLVARMAP)[v - 1];
            names.push_back(variable(v));
        }
        if (dummy == 1 && nv >= 1) names.emplace_back("<Dummy_Variable>");
        return names;
    }
    // The objective first when the model has one, then the constraints as loaded.
    std::vector<std::string> rows(std::int32_t nc) const {
        std::vector<std::string> names;
        if (state->OBJROW != 0) names.push_back(row(state->OBJROW));
        const std::size_t first = names.size();
        const std::int32_t dummy = state->SCDUMMYROW;
        if (dummy == 1) names.emplace_back("<Dummy_Constraint>");
        // The objective takes a generated position but is no library constraint, while the dummy
        // is a constraint without a position. With nc = 4, an objective and a dummy, 4 positions
        // are visited, one is skipped as the objective, and the other 3 names join the dummy's.
        const std::int32_t positions = nc + (state->OBJROW != 0 ? 1 : 0) - dummy;
        for (std::int32_t i = 1; i <= positions; ++i) {
            std::int32_t r = state->GENBASE + i;
            if (r <= state->LASTGENROW && state->ROWORDER > 0)
                r = blockPtr<std::int32_t>(pool, state, state->ROWORDER)[r - 1];
            if (state->OBJROW != 0 && r == state->OBJROW) continue;
            names.push_back(row(r));
        }
        // Leaves exactly nc names after the objective, cutting extra ones or adding empty ones, so
        // that a picture row number can index the list. An empty third constraint name then
        // becomes R3.
        names.resize(first + at(std::max(nc, 0)));
        for (std::size_t k = first; k < names.size(); ++k)
            if (names[k].empty()) names[k] = "R" + std::to_string(k - first + 1);
        return names;
    }
};

// The loaded model as the picture needs it: per picture row (the objective first when
// there is one) the entries, each a column, a value and a nonlinear mark.
struct Entry {
    std::int32_t column;
    double value;
    bool nonlinear;
};

struct PictureData {
    std::int32_t columns = 0, constraints = 0;
    bool objective = false;
    std::int32_t sense = 1;
    std::vector<char> rowType;
    std::vector<double> rhs;
    // Column-wise coefficient list and the row index into it.
    std::vector<Entry> entries;               // column-wise, with the picture row in `column`
    std::vector<std::int32_t> rowStart;       // picture row r: rowEntries[rowStart[r]..[r+1])
    std::vector<std::int32_t> rowEntries;     // positions in `entries`
    // Runs parallel to `entries`, so both must grow together: the entry itself has given its
    // column field to the picture row.
    std::vector<std::int32_t> entryColumn;    // column of each entry
};

// 0 done, 2 a library call failed.
std::int32_t readPicture(KSMTYPE* state, PictureData& p) {
    const std::int64_t* model = &state->ZSMODELHANDLE;
    std::int32_t nv = 0, nc = 0, nz = 0, d[7] = {};
    if (const std::int32_t rc =
            ZSGETDIMENSIONS(model, &nv, &nc, &nz, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6])) {
        recordLibraryFailure(state, rc, "ZSgetDimensions");
        return 2;
    }
    const std::int32_t nlRowPairs = d[1], nlObjCols = d[2], quadTerms = d[3];
    p.columns = nv;
    p.constraints = nc;
    p.objective = state->OBJROW != 0;
    // The spare element gives the library real storage when a count is 0; the copies at the end of
    // the function leave it out.
    std::vector<double> cost(at(nv) + 1), rhs(at(nc) + 1), values(at(nz) + 1), lower(at(nv) + 1),
        upper(at(nv) + 1);
    std::vector<char> type(at(nc) + 1);
    std::vector<std::int32_t> start(at(nv) + 1), length(at(nv) + 1), rowIndex(at(nz) + 1);
    double objconst = 0;
    if (const std::int32_t rc =
            ZSGETLPDATA7(model, &p.sense, &objconst, cost.data(), rhs.data(), type.data(),
                         start.data(), length.data(), values.data(), rowIndex.data(), lower.data(),
                         upper.data())) {
        recordLibraryFailure(state, rc, "ZSgetLPData");
        return 2;
    }
    // Nonlinear (row, column) pairs, marked per column, and the objective's columns.
    std::vector<std::vector<std::int32_t>> nlRows(at(nv));
    std::vector<char> nlObjective(at(nv), 0);
    if (nlRowPairs > 0 || nlObjCols > 0) {
        std::vector<std::int32_t> nlStart(at(nv) + 1), nlLength(at(nv) + 1),
            nlRow(at(nlRowPairs) + 1), objCols(at(nlObjCols) + 1);
        std::vector<char> rowFlags(at(nc) + 1), colFlags(at(nv) + 1);
        std::int32_t nobj = 0;
        if (const std::int32_t rc =
                ZSGETNLPDATA(model, nlStart.data(), nlLength.data(), nlRow.data(), &nobj,
                             objCols.data(), rowFlags.data(), colFlags.data())) {
            recordLibraryFailure(state, rc, "ZSgetNLPData");
            return 2;
        }
        for (std::int32_t j = 0; j < nv; ++j)
            for (std::int32_t k = nlStart[at(j)]; k < nlStart[at(j)] + nlLength[at(j)]; ++k)
                nlRows[at(j)].push_back(nlRow[at(k)]);
        for (std::int32_t k = 0; k < std::min(nobj, nlObjCols); ++k)
            if (objCols[at(k)] >= 0 && objCols[at(k)] < nv) nlObjective[at(objCols[at(k)])] = 1;
    }
    // Quadratic terms are nonlinear in both their columns.
    if (quadTerms > 0) {
        std::vector<std::int32_t> qRow(at(quadTerms)), var1(at(quadTerms)), var2(at(quadTerms));
        std::vector<double> coef(at(quadTerms));
        if (const std::int32_t rc = ZSGETQCDATA(model, qRow.data(), var1.data(), var2.data(), coef.data())) {
            recordLibraryFailure(state, rc, "ZSgetQCData");
            return 2;
        }
        for (std::int32_t k = 0; k < quadTerms; ++k)
            for (const std::int32_t j : {var1[at(k)], var2[at(k)]}) {
                if (j < 0 || j >= nv) continue;
                // A negative row index marks a term of the objective. A product of columns 2 and 5
                // in row 3 adds row 3 to both lists; a square adds it twice to one list, and the
                // duplicate goes when the list is sorted and made unique.
                if (qRow[at(k)] < 0) nlObjective[at(j)] = 1;
                else nlRows[at(j)].push_back(qRow[at(k)]);
            }
    }
    const std::int32_t shift = p.objective ? 1 : 0;
    const std::int32_t prows = nc + shift;
    // Column-wise list: the picture row goes into `column` for now.
    for (std::int32_t j = 0; j < nv; ++j) {
        if (p.objective && (cost[at(j)] != 0 || nlObjective[at(j)])) {
            p.entries.push_back({0, cost[at(j)], nlObjective[at(j)] != 0});
            p.entryColumn.push_back(j);
        }
        auto& nl = nlRows[at(j)];
        // The binary search below needs the order, and without duplicates a pair that the linear
        // data does not list gets a single entry.
        std::sort(nl.begin(), nl.end());
        nl.erase(std::unique(nl.begin(), nl.end()), nl.end());
        std::vector<char> listed(nl.size(), 0);
        for (std::int32_t k = start[at(j)]; k < start[at(j)] + length[at(j)] && k < nz; ++k) {
            const std::int32_t i = rowIndex[at(k)];
            if (i < 0 || i >= nc) continue;
            const auto found = std::lower_bound(nl.begin(), nl.end(), i);
            const bool nonlinear = found != nl.end() && *found == i;
            if (nonlinear) listed[at(static_cast<std::int32_t>(found - nl.begin()))] = 1;
            // A stored zero is dropped unless the pair is nonlinear; otherwise it would be drawn
            // as Z, the letter for tiny values.
            if (values[at(k)] == 0 && !nonlinear) continue;
            p.entries.push_back({i + shift, values[at(k)], nonlinear});
            p.entryColumn.push_back(j);
        }
        // Nonlinear occurrences the linear data does not list.
        for (std::size_t t = 0; t < nl.size(); ++t)
            if (!listed[t] && nl[t] >= 0 && nl[t] < nc) {
                p.entries.push_back({nl[t] + shift, 0.0, true});
                p.entryColumn.push_back(j);
            }
    }
    // The row index: counting sort of the entries by picture row.
    p.rowStart.assign(at(prows) + 1, 0);
    for (const Entry& e : p.entries) ++p.rowStart[at(e.column) + 1];
    for (std::int32_t r = 0; r < prows; ++r) p.rowStart[at(r) + 1] += p.rowStart[at(r)];
    p.rowEntries.assign(p.entries.size(), 0);
    // The next free slot of each row. Entries are placed in list order, so within a row they stay
    // in column order.
    std::vector<std::int32_t> fill(p.rowStart.begin(), p.rowStart.end() - 1);
    for (std::size_t k = 0; k < p.entries.size(); ++k)
        p.rowEntries[at(fill[at(p.entries[k].column)]++)] = static_cast<std::int32_t>(k);
    p.rowType.assign(type.begin(), type.begin() + nc);
    p.rhs.assign(rhs.begin(), rhs.begin() + nc);
    return 0;
}

// Gives three characters, which drawPicture counts on for its line width: relation, sign and
// magnitude, or MIN or MAX for the objective. An 'L' row with right-hand side -25 gives "<-B".
// Zero is written as 0 here because PICLETTER has no digit for it.
std::string rhsField(const PictureData& p, std::int32_t row) {
    if (p.objective && row == 0) return p.sense == -1 ? "MAX" : "MIN";
    const std::int32_t i = row - (p.objective ? 1 : 0);
    const char t = p.rowType[at(i)];
    std::string f(1, t == 'L' ? '<' : t == 'G' ? '>' : t == 'E' ? '=' : ' ');
    const double v = p.rhs[at(i)];
    f += v < 0 ? '-' : ' ';
    f += v == 0 ? '0' : PICLETTER(&v);
    return f;
}

void drawPicture(KSMTYPE* state, const PictureData& p, const std::vector<std::string>& colNames,
                 const std::vector<std::string>& rowNames, const std::int32_t* colOrder,
                 const std::int32_t* rowOrder) {
    const std::int32_t lineWidth = std::max(state->OPTIONCOPIES.LINLEN, 16);
    std::size_t longestRow = 0, longestCol = 0;
    for (const auto& n : rowNames) longestRow = std::max(longestRow, n.size());
    for (const auto& n : colNames) longestCol = std::max(longestCol, n.size());
    const auto w = static_cast<std::int32_t>(std::min<std::size_t>(longestRow, at(lineWidth / 2)));
    const std::int32_t shift = p.objective ? 1 : 0;
    const std::int32_t prows = p.constraints + shift;
    // Display position of each column, and the picture row shown at each position.
    std::vector<std::int32_t> shownAt(at(p.columns));
    // The inverse of colOrder: if colOrder[0] is 4, column 4 is shown at position 0. Entries know
    // their column, so drawing needs this direction.
    for (std::int32_t k = 0; k < p.columns; ++k) shownAt[at(colOrder != nullptr ? colOrder[k] : k)] = k;
    // The objective stays on top. rowOrder covers constraints only, so position q reads rowOrder[q
    // - shift], and the result is shifted back to a picture row.
    const auto pictureRow = [&](std::int32_t q) {
        if (q < shift || rowOrder == nullptr) return q;
        return rowOrder[q - shift] + shift;
    };
    const auto nameOf = [](const std::vector<std::string>& names, std::int32_t k) {
        return k < static_cast<std::int32_t>(names.size()) ? names[at(k)] : std::string();
    };

    std::int32_t first = 0;
    do {
        // The label and its colon and blank take w + 2 characters, a column takes two. With a line
        // of 80 and w = 7, (80 - 7 - 3) / 2 = 35 columns fit. The lower limit of 1 makes the loop
        // advance.
        std::int32_t n = std::max(std::min(p.columns - first, (lineWidth - w - 3) / 2), 1);
        if (p.columns == 0) n = 0;
        bool last = first + n >= p.columns;
        // The right-hand side needs one blank and three characters after the columns.
        if (last && w + 2 + 2 * n + 4 > lineWidth && n > 2) {
            // Moves the last two columns to a further section to make room. With a line of 80, w =
            // 7 and 35 columns left, 9 + 70 + 4 = 83 is too wide; 33 columns are drawn without the
            // right-hand side, and the next section carries it.
            n -= 2;
            last = false;
        }
        // Column names run downwards, one output line per character, and end on the same line:
        // with a longest name of 5, X1 starts on the fourth line. The indent of w + 3 puts them
        // above the magnitude characters.
        for (std::size_t t = 0; t < longestCol; ++t) {
            std::string line(at(w + 3), ' ');
            for (std::int32_t k = first; k < first + n; ++k) {
                const std::string name = nameOf(colNames, colOrder != nullptr ? colOrder[k] : k);
                const std::size_t lead = longestCol - name.size();
                line += t >= lead ? name[t - lead] : ' ';
                line += ' ';
            }
            putLine(state, line);
        }
        for (std::int32_t q = 0; q < prows; ++q) {
            const std::int32_t r = pictureRow(q);
            std::string label = nameOf(rowNames, r).substr(0, at(w));
            std::string line(at(w) - label.size(), ' ');
            line += label + ": ";
            const std::int32_t number = q + 1;
            const std::int32_t step = number % 3 == 0 ? 3 : 6;
            // The cell of 0-based column k has its sign at 2k and its magnitude at 2k + 1. Guide
            // marks go in the magnitude place of every sixth column, or every third in rows whose
            // number divides by 3; entries are drawn afterwards and overwrite them.
            std::string cells(at(2 * n), ' ');
            for (std::int32_t k = 1; k <= n; ++k)
                if (k % step == 0) cells[at(2 * k - 1)] = '\'';
            for (std::int32_t e = p.rowStart[at(r)]; e < p.rowStart[at(r) + 1]; ++e) {
                const std::int32_t entry = p.rowEntries[at(e)];
                const std::int32_t k = shownAt[at(p.entryColumn[at(entry)])] - first;
                // The row index covers all columns, so entries that belong to another section are
                // passed over here.
                if (k < 0 || k >= n) continue;
                const Entry& x = p.entries[at(entry)];
                cells[at(2 * k)] = !x.nonlinear && x.value < 0 ? '-' : ' ';
                cells[at(2 * k + 1)] = x.nonlinear ? '?' : PICLETTER(&x.value);
            }
            line += cells;
            if (last) line += " " + rhsField(p, r);
            putLine(state, line);
        }
        putLine(state, "");
        first += n;
    } while (first < p.columns);
    PRINTB();
}

// The name list blocks of GETNOPT for the given names.
std::int32_t nameBlocks(std::int32_t* pool, KSMTYPE* state, const std::vector<std::string>& list,
                        std::int32_t* names, std::int32_t* ends, std::int32_t* count,
                        std::int32_t* longest) {
    *count = static_cast<std::int32_t>(list.size());
    *longest = 0;
    if (!sizeBlock(pool, state, BT_INT, *count, ends)) return 1;
    std::int32_t capacity = 1024, used = 0;
    if (!sizeBlock(pool, state, BT_CHAR, capacity, names)) return 1;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const auto len = static_cast<std::int32_t>(list[k].size());
        if (used + len > capacity) {
            while (used + len > capacity) capacity = 2 * capacity + 1024;
            if (!sizeBlock(pool, state, BT_CHAR, capacity, names)) return 1;
        }
        // The address is looked up again for each name, since a resize may have moved the block.
        std::memcpy(blockPtr<char>(pool, state, *names) + used, list[k].data(), at(len));
        used += len;
        // The running total is the end of this name and also the 0-based start of the next, which
        // unpackNames relies on. Names AB and C give ends 2 and 3; an empty name repeats the end
        // before it.
        blockPtr<std::int32_t>(pool, state, *ends)[k] = used;
        *longest = std::max(*longest, len);
    }
    return sizeBlock(pool, state, BT_CHAR, used, names) ? 0 : 1;
}

std::int32_t dimensions(KSMTYPE* state, std::int32_t* nv, std::int32_t* nc) {
    std::int32_t d[8] = {};
    return ZSGETDIMENSIONS(&state->ZSMODELHANDLE, nv, nc, &d[0], &d[1], &d[2], &d[3], &d[4],
                           &d[5], &d[6], &d[7]);
}

// The names GETNOPT left in its blocks, back as strings.
std::vector<std::string> unpackNames(std::int32_t* pool, KSMTYPE* state, std::int32_t names,
                                     std::int32_t ends, std::int32_t count) {
    std::vector<std::string> list;
    const char* chars = blockPtr<char>(pool, state, names);
    const std::int32_t* end = blockPtr<std::int32_t>(pool, state, ends);
    std::int32_t from = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        list.emplace_back(chars + from, at(end[k] - from));
        from = end[k];
    }
    return list;
}

}  // namespace

// Whole magnitudes from 1 to 9 show as their digit, others as the letter of the first limit above
// them. 0.5 gives T, 2.5 gives A, and 10, not being below the limit 10, gives B. The sign is
// ignored and left to the caller.
extern "C" char PICLETTER(const double* value) {
    const double a = std::fabs(*value);
    if (a >= 1 && a <= 9 && a == std::trunc(a)) return static_cast<char>('0' + static_cast<int>(a));
    static constexpr double limits[] = {1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 0.1, 1,
                                        10,   100,  1000, 1e4,  1e5,  1e6};
    static constexpr char letters[] = "ZYXWVUTABCDEFG";
    for (std::size_t k = 0; k < std::size(limits); ++k)
        if (a < limits[k]) return letters[k];
    // 1e6 and above: the last letter, which the guide marks cannot be mistaken for.
    return letters[std::size(limits)];
}

extern "C" void GETPERM(std::int32_t* pool, KSMTYPE* state, std::int32_t* mode,
                        std::int32_t* requested, std::int32_t* found, std::int32_t* colOrder,
                        std::int32_t* rowOrder, std::int32_t* colPos, std::int32_t* rowPos,
                        std::int32_t* status) {
    *found = 0;
    PaneLock pane(state);
    std::int32_t* handles[4] = {colOrder, rowOrder, colPos, rowPos};
    try {
        *status = permute(pool, state, *mode, *requested, found, handles);
    } catch (const std::bad_alloc&) {
        *status = 1;
    }
}

extern "C" void GETNOPT(std::int32_t* pool, KSMTYPE* state, std::int32_t* kind,
                        std::int32_t* names, std::int32_t* ends, std::int32_t* count,
                        std::int32_t* longest, std::int32_t* status) {
    *count = *longest = 0;
    try {
        std::int32_t nv = 0, nc = 0;
        // Not an error here: the counts fall to 0 and the lists are built as for an empty model.
        // DOPICTURE learns of library failures from readPicture, which asks for the dimensions
        // again.
        if (dimensions(state, &nv, &nc) != 0) nv = nc = 0;
        const NameSource source{pool, state};
        *status = nameBlocks(pool, state, *kind == 1 ? source.columns(nv) : source.rows(nc),
                             names, ends, count, longest);
    } catch (const std::bad_alloc&) {
        *status = 1;
    }
}

extern "C" void DOPICTURE(std::int32_t* pool, KSMTYPE* state, std::int32_t* mode,
                          std::int32_t* option) {
    std::int32_t perm[4] = {0, 0, 0, 0};
    std::int32_t colNames = 0, colEnds = 0, rowNames = 0, rowEnds = 0;
    // Runs on every way out and over all eight handles, also those still 0 because mode 0 asked
    // for no permutation. A block added to this function has to be added here too.
    const auto release = [&] {
        for (std::int32_t& h : perm) RLSBLK(state, &h);
        RLSBLK(state, &colNames);
        RLSBLK(state, &colEnds);
        RLSBLK(state, &rowNames);
        RLSBLK(state, &rowEnds);
    };
    try {
        if (*mode >= 1) {
            std::int32_t found = 0, st = 0;
            GETPERM(pool, state, mode, option, &found, &perm[0], &perm[1], &perm[2], &perm[3], &st);
            if (st != 0) {
                release();
                message(pool, state, st == 1 ? ERR_NO_MEMORY : st == 2 ? ERR_LIBRARY : ERR_NO_PARTITION);
                return;
            }
        }
        std::int32_t one = 1, zero = 0, ncols = 0, nrows = 0, longest = 0, st1 = 0, st2 = 0;
        GETNOPT(pool, state, &one, &colNames, &colEnds, &ncols, &longest, &st1);
        if (st1 == 0) GETNOPT(pool, state, &zero, &rowNames, &rowEnds, &nrows, &longest, &st2);
        if (st1 != 0 || st2 != 0) {
            release();
            message(pool, state, ERR_NO_MEMORY);
            return;
        }
        const std::vector<std::string> columns = unpackNames(pool, state, colNames, colEnds, ncols);
        const std::vector<std::string> rows = unpackNames(pool, state, rowNames, rowEnds, nrows);
        PictureData data;
        if (readPicture(state, data) != 0) {
            release();
            message(pool, state, ERR_LIBRARY);
            return;
        }
        // Copied while the blocks still exist, as the release comes before the drawing. In mode 0,
        // or for a model without constraints, a vector stays empty and is passed as null, which
        // drawPicture takes as the loaded order.
        std::vector<std::int32_t> colOrder, rowOrder;
        if (*mode >= 1) {
            const std::int32_t* c = blockPtr<std::int32_t>(pool, state, perm[0]);
            const std::int32_t* r = blockPtr<std::int32_t>(pool, state, perm[1]);
            colOrder.assign(c, c + data.columns);
            rowOrder.assign(r, r + data.constraints);
        }
        release();
        drawPicture(state, data, columns, rows, colOrder.empty() ? nullptr : colOrder.data(),
                    rowOrder.empty() ? nullptr : rowOrder.data());
    } catch (const std::bad_alloc&) {
        release();
        message(pool, state, ERR_NO_MEMORY);
    }
}
