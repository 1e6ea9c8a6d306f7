// Model files: MPS and LP through CoinUtils' readers and writers, and a plain dump of
// the instruction lists.
#include <CoinError.hpp>
#include <CoinFinite.hpp>
#include <CoinLpIO.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "environment.h"
#include "file_readers.h"
#include "model_store.h"
#include "solution.h"
#include "solverlib/include/zumra.h"
#include "coin_entries.h"
#include "unique_names.h"
#include "tape.h"

using namespace zumra;

namespace {

constexpr double kFileInfinity = 1.0e30;

// CoinUtils' messages go to the model's log instead of standard output.
class LogHandler : public CoinMessageHandler {
public:
    explicit LogHandler(const Model& model) : model_(model) {
        setLogLevel(model.hasLog() ? 1 : 0);
    }
    int print() override {
        model_.log(messageBuffer());
        return 0;
    }

private:
    const Model& model_;
};

double fromFile(double v) {
    if (v >= kFileInfinity) return ZS_INFINITE_VALUE;
    if (v <= -kFileInfinity) return -ZS_INFINITE_VALUE;
    return v;
}

double toFile(double v) {
    if (v >= ZS_INFINITY) return COIN_DBL_MAX;
    if (v <= -ZS_INFINITY) return -COIN_DBL_MAX;
    return v;
}

std::int32_t checkReadable(const char* file) {
    if (!file || !*file) return ZS_ERR_INVALID_ARGUMENT;
    struct stat st {};
    if (::stat(file, &st) != 0) return ZS_ERR_FILE_NOT_FOUND;
    // Devices, pipes and folders never end or never open: files only.
    if (!S_ISREG(st.st_mode)) return ZS_ERR_CANNOT_OPEN_FILE;
    if (std::FILE* f = std::fopen(file, "r")) {
        std::fclose(f);
        return ZS_OK;
    }
    return ZS_ERR_CANNOT_OPEN_FILE;
}

std::int32_t checkWritable(const char* file) {
    if (!file || !*file) return ZS_ERR_INVALID_ARGUMENT;
    if (std::FILE* f = std::fopen(file, "a")) {
        std::fclose(f);
        return ZS_OK;
    }
    return ZS_ERR_CANNOT_OPEN_FILE;
}

// The linear data of a file reader, as one store.
struct FileData {
    // Column-wise entries: (row, value).
    // Emptied once read: the rows hold the entries from then on.
    std::vector<FileModel::Entry>* entries = nullptr;
    const double* colLower = nullptr;
    const double* colUpper = nullptr;
    const double* obj = nullptr;
    const double* rowLower = nullptr;
    const double* rowUpper = nullptr;
    int rows = 0;
    int cols = 0;
    double objConstant = 0.0;
    // 0 continuous, 1 integer, 2 or 3 semicontinuous, 4 semicontinuous integer (the MPS
    // reader's codes).
    std::vector<char> integer;
    std::vector<std::string> rowNames, colNames;
    std::string title, objName;
    std::int32_t objSense = ZS_MIN;
    // Quadratic objective, coef * xi * xj terms.
    std::vector<QuadraticTerm> quadratic;
    std::vector<SpecialSet> sets;
    std::vector<FileCone> cones;
};

// One affine row of a file, a.x REL rhs, as the store keeps it: the terms (in column order,
// each column once, none zero) are the row's analysis as they are, and its list is
// sum coef * x - rhs with the coefficients other than 1 among the constants. The store's
// general builder would sort, merge and copy the terms again and list their columns apart.
class AffineRows {
public:
    explicit AffineRows(ModelStore& store) : store_(store) {}
    void add(char type, std::vector<LinearTerm> terms, double rhs, std::string_view name) {
        Row& row = store_.rows.emplace_back();
        row.type = type;
        fill(row, std::move(terms), -rhs);
        row.name = std::string(name);
    }
    // The same for the objective, sum coef * x + constant.
    void fill(Row& row, std::vector<LinearTerm> terms, double constant) {
        const auto byColumn = [](const LinearTerm& x, const LinearTerm& y) { return x.column < y.column; };
        // A file that gives a column's entries apart leaves its rows out of order.
        if (!std::is_sorted(terms.begin(), terms.end(), byColumn))
            std::sort(terms.begin(), terms.end(), byColumn);
        std::erase_if(terms, [](const LinearTerm& t) { return t.coef == 0.0; });
        words_.clear();
        bool first = true;
        for (const LinearTerm& t : terms) {
            if (t.coef != 1.0) pushNumber(t.coef);
            words_.push_back(ZS_OP_PUSHVAR);
            words_.push_back(t.column);
            if (t.coef != 1.0) words_.push_back(ZS_OP_MULTIPLY);
            if (!first) words_.push_back(ZS_OP_PLUS);
            first = false;
        }
        if (first) {
            pushNumber(constant);
        } else if (constant != 0.0) {
            pushNumber(constant);
            words_.push_back(ZS_OP_PLUS);
        }
        row.code.assign(words_);
        row.analysis = RowAnalysis{};
        row.analysis.kind = terms.empty() ? RowKind::Constant : RowKind::Affine;
        row.analysis.constant = constant;
        row.analysis.columnsAreLinear = true;
        row.analysis.linear = std::move(terms);
    }

private:
    void pushNumber(double v) {
        words_.push_back(ZS_OP_PUSHNUM);
        words_.push_back(static_cast<std::int32_t>(store_.numbers.size()));
        store_.numbers.push_back(v);
    }
    ModelStore& store_;
    std::vector<std::int32_t> words_;  // one row's list, its room kept for the next
};

// Builds the store from a file's data. Free rows are dropped; cones follow the rows.
std::int32_t storeFileData(Model& model, const FileData& d) {
    ModelStore store;
    store.resizeColumns(d.cols);
    store.title = d.title;
    store.objName = d.objName;
    for (int j = 0; j < d.cols; ++j) {
        const auto u = static_cast<std::size_t>(j);
        double lo = fromFile(d.colLower[j]);
        double hi = fromFile(d.colUpper[j]);
        const char kind = d.integer.empty() ? 0 : d.integer[u];
        if (kind >= 2) {
            store.semicontinuous.push_back({j, lo, hi});
            lo = std::min(lo, 0.0);
        }
        store.lower[u] = lo;
        store.upper[u] = hi;
        if (kind == 1) store.type[u] = lo == 0.0 && hi == 1.0 ? 'B' : 'I';
        if (kind == 4) store.type[u] = 'I';
        if (j < static_cast<int>(d.colNames.size()) && !d.colNames[u].empty())
            store.setColumnName(j, d.colNames[u]);
    }

    // Row-wise terms from the file's entries.
    auto& entries = *d.entries;
    std::vector<std::size_t> rowSize(static_cast<std::size_t>(d.rows), 0);
    for (const FileModel::Entry& e : entries) ++rowSize[static_cast<std::size_t>(e.row)];
    std::vector<std::vector<LinearTerm>> terms(static_cast<std::size_t>(d.rows));
    for (std::size_t i = 0; i < terms.size(); ++i) terms[i].reserve(rowSize[i]);
    // Entries below 1e-10 in magnitude are dropped, as the files' matrices always dropped
    // them.
    constexpr double kSmallest = 1.0e-10;
    for (const FileModel::Entry& e : entries)
        if (std::fabs(e.value) >= kSmallest)
            terms[static_cast<std::size_t>(e.row)].push_back({e.column, e.value});
    std::vector<FileModel::Entry>().swap(entries);

    // A row is f(x) REL 0 to everything that reads the model back, so a ranged row
    // becomes its two sides, NAME_LO and NAME_UP, next to each other. The names taken are
    // gathered only for a file that needs new ones.
    std::set<std::string> taken;
    bool takenKnown = false;
    auto unique = [&](const std::string& base) {
        if (!takenKnown) {
            for (const std::string& n : d.rowNames) taken.insert(folded(n));
            if (!d.objName.empty()) taken.insert(folded(d.objName));
            takenKnown = true;
        }
        return uniqueName(taken, base);
    };
    store.rows.reserve(static_cast<std::size_t>(d.rows));
    AffineRows rows(store);
    for (int i = 0; i < d.rows; ++i) {
        const double lo = fromFile(d.rowLower[i]);
        const double hi = fromFile(d.rowUpper[i]);
        // An infinite side where the row must hold is kept, for the load check to refuse.
        const bool noLo = isInfinite(lo) && !(lo > 0.0), noHi = isInfinite(hi) && !(hi < 0.0);
        std::vector<LinearTerm>& t = terms[static_cast<std::size_t>(i)];
        if (noLo && noHi) {  // a free row constrains nothing
            std::vector<LinearTerm>().swap(t);
            continue;
        }
        const std::string& name =
            i < static_cast<int>(d.rowNames.size()) ? d.rowNames[static_cast<std::size_t>(i)] : std::string();
        if (noLo) {
            rows.add('L', std::move(t), hi, name);
        } else if (noHi) {
            rows.add('G', std::move(t), lo, name);
        } else if (lo == hi) {
            rows.add('E', std::move(t), lo, name);
        } else {
            rows.add('G', t, lo, name.empty() ? name : unique(name + "_LO"));
            rows.add('L', std::move(t), hi, name.empty() ? name : unique(name + "_UP"));
        }
        std::vector<LinearTerm>().swap(t);
    }

    std::vector<LinearTerm> objTerms;
    for (int j = 0; j < d.cols; ++j)
        if (d.obj[j] != 0.0) objTerms.push_back({j, d.obj[j]});
    store.hasObjective = true;
    store.objSense = d.objSense;
    if (d.quadratic.empty())
        rows.fill(store.objective, std::move(objTerms), d.objConstant);
    else
        store.setQuadraticRow(store.objective, objTerms, d.quadratic, d.objConstant);
    store.sets = d.sets;
    for (const FileCone& c : d.cones)
        addConeRow(store, {c.type, c.members}, c.name.empty() ? c.name : unique(c.name));

    model.store = std::move(store);
    model.hasErrorRow = false;
    model.rowWiseOpen = false;
    clearSolution(model);
    const std::int32_t rc = finishLoad(model);
    if (rc != ZS_OK) model.store = ModelStore{};
    return rc;
}

// A file's problem as the store takes it.
std::int32_t storeFileModel(Model& model, FileModel& fm) {
    FileData d;
    d.cols = static_cast<int>(fm.colNames.size());
    d.rows = static_cast<int>(fm.rowNames.size());
    d.entries = &fm.entries;
    d.colLower = fm.colLower.data();
    d.colUpper = fm.colUpper.data();
    d.obj = fm.obj.data();
    d.rowLower = fm.rowLower.data();
    d.rowUpper = fm.rowUpper.data();
    d.objConstant = fm.objConstant;
    d.integer = std::move(fm.kind);
    d.rowNames = std::move(fm.rowNames);
    d.colNames = std::move(fm.colNames);
    d.title = fm.title;
    d.objName = fm.objName;
    d.objSense = fm.objSense;
    d.quadratic = std::move(fm.quadratic);
    d.sets = std::move(fm.sets);
    d.cones = std::move(fm.cones);
    if (const std::int32_t rc = storeFileData(model, d)) return rc;
    model.store.rhsName = fm.rhsName;
    model.store.rangeName = fm.rangeName;
    model.store.boundName = fm.boundName;
    return ZS_OK;
}

// The first bad line of a file, for ZSgetFileError: its text, then what is wrong with it.
std::int32_t fileSyntax(Model& model, const FileError& e) {
    model.fileErrorLine = e.line;
    model.fileErrorText = e.text;
    if (!e.reason.empty()) model.fileErrorText += "\n" + e.reason;
    model.log("Error in line " + std::to_string(e.line) + ": " + e.reason);
    return ZS_ERR_FILE_SYNTAX;
}

template <class Reader>
std::int32_t readModelFile(Model& model, const char* file, Reader read) {
    if (std::int32_t rc = checkReadable(file)) return rc;
    model.fileErrorLine = 0;
    model.fileErrorText.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return ZS_ERR_CANNOT_OPEN_FILE;
    FileModel fm;
    FileError e;
    if (!read(in, fm, e)) return fileSyntax(model, e);
    return storeFileModel(model, fm);
}

std::int32_t readMps(Model& model, const char* file, std::int32_t format) {
    if (format != ZS_MPS_FREE && format != ZS_MPS_FIXED) return ZS_ERR_INVALID_FILE_FORMAT_OPTION;
    // Fixed and free fields read alike: names hold no blanks.
    return readModelFile(model, file, readMpsStream);
}

std::int32_t readLp(Model& model, const char* file) {
    return readModelFile(model, file, readLpStream);
}

// The linear data of a store, for the writers; 2029 when the model has rows that are not
// affine (those files hold linear rows only).
struct LinearForm {
    std::unique_ptr<CoinPackedMatrix> matrix;
    std::vector<double> colLower, colUpper, obj, rowLower, rowUpper;
    std::vector<char> integer;
    std::vector<std::string> rowNames, colNames;
    std::vector<QuadraticTerm> quadratic;
    std::vector<std::int32_t> cones;  // rows that are cones (coneFormOf)
};

// What a file kind can hold: MPS states the objective's sense and semicontinuous
// columns, LP files here hold a minimisation without them.
struct FileKind {
    bool keepsSense;
    bool semicontinuous;
    bool cones;  // cone rows are left to the caller, which writes them in a section
};
constexpr FileKind kMpsKind{true, true, true};
constexpr FileKind kLpKind{false, false, false};

std::int32_t linearForm(const ModelStore& s, LinearForm& f, FileKind kind) {
    if (!s.loaded) return ZS_ERR_NOT_LOADED;
    // A semi-definite row has no linear form: refused rather than written as an empty row.
    ConeForm cone;
    for (const Row& r : s.rows)
        if ((!r.isAffine() && !(kind.cones && coneFormOf(s, r, cone))) || r.semidefinite)
            return ZS_ERR_FORMAT_NOT_AVAILABLE;
    if (s.hasObjective && s.objective.analysis.kind == RowKind::Nonlinear)
        return ZS_ERR_FORMAT_NOT_AVAILABLE;
    if (!s.semicontinuous.empty() && !kind.semicontinuous) return ZS_ERR_FORMAT_NOT_AVAILABLE;

    const int n = s.numColumns();
    const double sign = !kind.keepsSense && s.objSense == ZS_MAX ? -1.0 : 1.0;
    f.obj.assign(static_cast<std::size_t>(n), 0.0);
    if (s.hasObjective) {
        for (const auto& t : s.objective.analysis.linear)
            f.obj[static_cast<std::size_t>(t.column)] = sign * t.coef;
        for (auto q : s.objective.analysis.quadratic) {
            q.coef *= sign;
            f.quadratic.push_back(q);
        }
    }
    f.integer.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const auto u = static_cast<std::size_t>(j);
        double lo = s.lower[u], hi = s.upper[u];
        if (s.type[u] == 'B') {
            lo = std::max(lo, 0.0);
            hi = std::min(hi, 1.0);
        }
        f.integer[u] = s.type[u] == 'C' ? 0 : 1;
        // The MPS writer's codes: 3 semicontinuous, 4 semicontinuous integer.
        for (const SemiContinuous& sc : s.semicontinuous) {
            if (sc.column != j) continue;
            lo = sc.lower;
            hi = sc.upper;
            f.integer[u] = s.type[u] == 'C' ? 3 : 4;
        }
        f.colLower.push_back(toFile(lo));
        f.colUpper.push_back(toFile(hi));
        f.colNames.push_back(s.columnName(j));
    }
    std::vector<int> rowIdx, colIdx;
    std::vector<double> vals;
    int m = 0;
    for (int k = 0; k < s.numRows(); ++k) {
        const Row& r = s.rows[static_cast<std::size_t>(k)];
        if (!r.isAffine()) {
            f.cones.push_back(k);
            continue;
        }
        const int i = m++;
        double lo = 0.0, hi = 0.0;
        r.linearBounds(lo, hi);
        f.rowLower.push_back(toFile(lo));
        f.rowUpper.push_back(toFile(hi));
        f.rowNames.push_back(s.rowName(k));
        for (const auto& t : r.analysis.linear) {
            rowIdx.push_back(i);
            colIdx.push_back(t.column);
            vals.push_back(static_cast<double>(t.coef));  // a copy: the term is packed
        }
    }
    f.matrix = std::make_unique<CoinPackedMatrix>(true, rowIdx.data(), colIdx.data(), vals.data(),
                                                  static_cast<CoinBigIndex>(vals.size()));
    // Empty trailing rows and columns still count.
    f.matrix->setDimensions(m, n);
    return ZS_OK;
}

std::vector<const char*> cNames(const std::vector<std::string>& names) {
    std::vector<const char*> out;
    out.reserve(names.size());
    for (const auto& n : names) out.push_back(n.c_str());
    return out;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The model's name as the one word an MPS NAME card holds; blank for none.
std::string nameWord(const std::string& title) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    if (std::all_of(title.begin(), title.end(), space)) return {};
    std::string w = title;
    std::replace_if(w.begin(), w.end(), space, '_');
    return w;
}

// CoinMpsIO cuts the NAME card's name to eight characters, writes BLANK for none and
// leaves out the objective's sense: put the model's own first lines in its place. A file in
// free format (names longer than fixed fields hold) says so on its NAME card, after a name
// (the card's first word is the name): the clp and cbc programs then read it as it is.
// CoinMpsIO writes the quadratic objective before the sets, where its own reader (and so
// the clp and cbc programs) stops reading: the sets go first.
void setsBeforeQuadratic(std::string& text) {
    const auto section = [&](std::string_view name) {
        const std::string key = "\n" + std::string(name) + "\n";
        const std::size_t at = text.find(key);
        return at == std::string::npos ? at : at + 1;
    };
    const std::size_t quad = section("QUADOBJ"), sets = section("SOS");
    if (quad == std::string::npos || sets == std::string::npos || sets < quad) return;
    // A section runs to the next line that does not begin with a blank.
    std::size_t end = text.find('\n', sets);
    while (end != std::string::npos && end + 1 < text.size() && text[end + 1] == ' ')
        end = text.find('\n', end + 1);
    if (end == std::string::npos) return;
    const std::string block = text.substr(sets, end + 1 - sets);
    text.erase(sets, block.size());
    text.insert(quad, block);
}

// The cone section, which CoinMpsIO does not write, goes in before ENDATA.
bool rewriteHeader(const char* file, const std::string& title, bool maximise,
                   const std::string& coneSection) {
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    setsBeforeQuadratic(text);
    const std::size_t end = text.find('\n');
    if (end == std::string::npos || text.compare(0, 4, "NAME") != 0) return false;
    const std::string word = nameWord(title);
    const std::vector<std::string> card = words(text.substr(0, end));
    const bool free = card.size() > 2 && card.back() == "FREE";
    std::string head = "NAME";
    if (!word.empty() || free) head += "          " + (word.empty() ? std::string(kUntitledName) : word);
    if (free) head += "  FREE";
    head += '\n';
    if (maximise) head += "OBJSENSE\n    MAX\n";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << head;
    std::size_t close = text.rfind("ENDATA");
    if (close == std::string::npos || close <= end) close = text.size();
    out.write(text.data() + end + 1, static_cast<std::streamsize>(close - end - 1));
    out << coneSection;
    out.write(text.data() + close, static_cast<std::streamsize>(text.size() - close));
    return static_cast<bool>(out.flush());
}

std::int32_t writeMps(Model& model, const char* file, std::int32_t format) {
    if (format != ZS_MPS_FREE && format != ZS_MPS_FIXED) return ZS_ERR_INVALID_FILE_FORMAT_OPTION;
    const ModelStore& s = model.store;
    LinearForm f;
    if (std::int32_t rc = linearForm(s, f, kMpsKind)) return rc;
    if (std::int32_t rc = checkWritable(file)) return rc;

    LogHandler handler(model);
    CoinMpsIO mps;
    mps.passInMessageHandler(&handler);
    const auto rowNames = cNames(f.rowNames);
    const auto colNames = cNames(f.colNames);
    mps.setMpsData(*f.matrix, COIN_DBL_MAX, f.colLower.data(), f.colUpper.data(), f.obj.data(),
                   f.integer.data(), f.rowLower.data(), f.rowUpper.data(), colNames.data(),
                   rowNames.data());
    mps.setProblemName(s.title.empty() ? "" : s.title.c_str());
    mps.setObjectiveName(s.objName.empty() ? "OBJ" : s.objName.c_str());
    if (s.hasObjective) mps.setObjectiveOffset(-s.objective.analysis.constant);

    std::unique_ptr<CoinPackedMatrix> quad;
    if (!f.quadratic.empty()) {
        // Q of 0.5 x'Qx, both triangles.
        std::vector<int> qr, qc;
        std::vector<double> qv;
        for (const auto& q : f.quadratic) {
            if (q.col1 == q.col2) {
                qr.push_back(q.col1);
                qc.push_back(q.col1);
                qv.push_back(2.0 * q.coef);
            } else {
                qr.push_back(q.col1);
                qc.push_back(q.col2);
                qv.push_back(q.coef);
                qr.push_back(q.col2);
                qc.push_back(q.col1);
                qv.push_back(q.coef);
            }
        }
        quad = std::make_unique<CoinPackedMatrix>(true, qr.data(), qc.data(), qv.data(),
                                                  static_cast<CoinBigIndex>(qv.size()));
        quad->setDimensions(s.numColumns(), s.numColumns());
    }
    std::vector<CoinSosSet> sets;
    for (const auto& set : s.sets) {
        if (set.type != ZS_SET_SOS1 && set.type != ZS_SET_SOS2) return ZS_ERR_FORMAT_NOT_AVAILABLE;
        sets.emplace_back(static_cast<int>(set.members.size()), set.members.data(),
                          set.weights.data(), set.type == ZS_SET_SOS2 ? 2 : 1);
    }
    // Extra precision, so that a file read back gives the same numbers.
    const int rc = mps.writeMps(file, 0, 1, 2, quad.get(), static_cast<int>(sets.size()),
                                sets.empty() ? nullptr : sets.data());
    if (rc != 0) return ZS_ERR_CANNOT_OPEN_FILE;
    const bool maximise = s.hasObjective && s.objSense == ZS_MAX;
    std::string coneSection;
    for (const std::int32_t k : f.cones) {
        ConeForm cone;
        coneFormOf(s, s.rows[static_cast<std::size_t>(k)], cone);
        coneSection += "CSECTION      " + s.rowName(k) + "  0.0  " +
                       (cone.type == 'R' ? "RQUAD" : "QUAD") + '\n';
        for (const std::int32_t j : cone.members) coneSection += "    " + s.columnName(j) + '\n';
    }
    return rewriteHeader(file, s.title, maximise, coneSection) ? ZS_OK : ZS_ERR_CANNOT_OPEN_FILE;
}

std::int32_t writeLp(Model& model, const char* file) {
    const ModelStore& s = model.store;
    LinearForm f;
    if (std::int32_t rc = linearForm(s, f, kLpKind)) return rc;
    if (!f.quadratic.empty()) return ZS_ERR_FORMAT_NOT_AVAILABLE;
    if (std::int32_t rc = checkWritable(file)) return rc;
    LogHandler handler(model);
    CoinLpIO lp;
    lp.passInMessageHandler(&handler);
    lp.setInfinity(COIN_DBL_MAX);
    lp.setDecimals(15);
    lp.setLpDataWithoutRowAndColNames(*f.matrix, f.colLower.data(), f.colUpper.data(),
                                      f.obj.data(), f.integer.data(), f.rowLower.data(),
                                      f.rowUpper.data());
    // The writer takes the objective's name after the rows'.
    std::vector<std::string> rowNames = f.rowNames;
    rowNames.push_back(s.objName.empty() ? "OBJ" : s.objName);
    const auto rn = cNames(rowNames);
    const auto cn = cNames(f.colNames);
    lp.setLpDataRowAndColNames(rn.data(), cn.data());
    if (s.hasObjective)
        // The writer puts the offset into the file as it is: the constant, not its negative.
        lp.setObjectiveOffset((s.objSense == ZS_MAX ? -1.0 : 1.0) * s.objective.analysis.constant);
    try {
        return lp.writeLp(file, true) == 0 ? ZS_OK : ZS_ERR_CANNOT_OPEN_FILE;
    } catch (const CoinError&) {
        return ZS_ERR_CANNOT_OPEN_FILE;
    }
}

// The library's own text form: every column and row with its instruction list, readable
// by people (no reader exists for it).
std::int32_t writeDump(Model& model, const char* file) {
    const ModelStore& s = model.store;
    if (!s.loaded) return ZS_ERR_NOT_LOADED;
    if (std::int32_t rc = checkWritable(file)) return rc;
    std::ofstream out(file, std::ios::trunc);
    if (!out) return ZS_ERR_CANNOT_OPEN_FILE;
    char buf[64];
    auto num = [&](double v) {
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return std::string(buf);
    };
    auto list = [&](const std::vector<std::int32_t>& code) {
        for (std::size_t k = 0; k < code.size(); ++k) {
            const std::int32_t w = code[k];
            const std::string name = mnemonic(w);
            out << "    " << (name.empty() ? std::to_string(w) : name);
            for (int o = 0, n = name.empty() ? 0 : operandWords(w); o < n && k + 1 < code.size();
                 ++o) {
                const std::int32_t operand = code[++k];
                out << ' ' << operand;
                if (w == ZS_OP_PUSHNUM && operand >= 0 &&
                    static_cast<std::size_t>(operand) < s.numbers.size())
                    out << " (" << num(s.numbers[static_cast<std::size_t>(operand)]) << ')';
            }
            out << '\n';
        }
    };
    out << "TITLE " << s.title << '\n';
    out << "COLUMNS " << s.numColumns() << '\n';
    for (std::int32_t j = 0; j < s.numColumns(); ++j) {
        const auto u = static_cast<std::size_t>(j);
        out << "  " << s.columnName(j) << ' ' << s.type[u] << ' ' << num(s.lower[u]) << ' '
            << num(s.upper[u]) << ' ' << num(s.startValue(j)) << '\n';
    }
    if (s.hasObjective) {
        out << "OBJECTIVE " << (s.objSense == ZS_MAX ? "MAX " : "MIN ")
            << (s.objName.empty() ? "OBJ" : s.objName) << '\n';
        list(s.objective.code.words());
    }
    out << "ROWS " << s.numRows() << '\n';
    for (std::int32_t i = 0; i < s.numRows(); ++i) {
        const Row& r = s.rows[static_cast<std::size_t>(i)];
        out << "  " << s.rowName(i) << ' ' << r.type;
        if (r.range != 0.0) out << " RANGE " << num(r.range);
        out << '\n';
        list(r.code.words());
    }
    for (const auto& set : s.sets) {
        out << "SET " << set.type << ' ' << set.cardinality;
        for (std::size_t k = 0; k < set.members.size(); ++k)
            out << ' ' << set.members[k] << ':' << num(set.weights[k]);
        out << '\n';
    }
    for (const auto& sc : s.semicontinuous)
        out << "SEMICONT " << sc.column << ' ' << num(sc.lower) << ' ' << num(sc.upper) << '\n';
    out << "END\n";
    out.flush();
    return out ? ZS_OK : ZS_ERR_CANNOT_OPEN_FILE;
}

}  // namespace

// The library's entries of this file, called through the module's table.
namespace zumra::coin {

int32_t readMPSFile(ZSmodel handle, const char* file, int32_t format) {
    return withModel(handle, [&](Model& m) { return readMps(m, file, format); });
}

int32_t readLPFile(ZSmodel handle, const char* file) {
    return withModel(handle, [&](Model& m) { return readLp(m, file); });
}

int32_t writeMPSFile(ZSmodel handle, const char* file, int32_t format) {
    return withModel(handle, [&](Model& m) { return writeMps(m, file, format); });
}

int32_t writeLPFile(ZSmodel handle, const char* file) {
    return withModel(handle, [&](Model& m) { return writeLp(m, file); });
}

int32_t writeZUMRAFile(ZSmodel handle, const char* file) {
    return withModel(handle, [&](Model& m) { return writeDump(m, file); });
}

}  // namespace zumra::coin
