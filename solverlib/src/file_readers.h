// Our own readers of MPS and LP files: every line is checked here, so that no file, however
// broken, reaches code that trusts it.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "model_store.h"
#include "solverlib/include/zumra.h"

namespace zumra {

// The longest row, column or model name a file may hold.
inline constexpr std::size_t kFileNameMax = 255;

// A second-order cone of a file: 'Q' x1 >= |x2..xk|, 'R' 2 x1 x2 >= |x3..xk|^2.
struct FileCone {
    std::string name;
    char type = 'Q';
    std::vector<std::int32_t> members;
    std::int32_t line = 0;
};

// The NAME card's name of an untitled model written in free format.
inline constexpr const char* kUntitledName = "BLANK";

// A file's problem: rows without the objective, bounds with +-infinity for none.
struct FileModel {
    std::string title, objName, rhsName, rangeName, boundName;
    std::int32_t objSense = ZS_MIN;
    double objConstant = 0.0;
    std::vector<std::string> rowNames, colNames;
    std::vector<double> rowLower, rowUpper, colLower, colUpper, obj;
    // 0 continuous, 1 integer, 2 semicontinuous, 4 semicontinuous integer.
    std::vector<char> kind;
    // The matrix entries in the file's order; no (row, column) pair twice.
    struct Entry {
        std::int32_t column, row;
        double value;
    };
    std::vector<Entry> entries;
    std::vector<QuadraticTerm> quadratic;
    std::vector<SpecialSet> sets;
    std::vector<FileCone> cones;
};

// Where a file went wrong: the 1-based line, its text and what is wrong with it.
struct FileError {
    std::int32_t line = 0;
    std::string text;
    std::string reason;
};

bool readMpsStream(std::istream& in, FileModel& model, FileError& error);
bool readLpStream(std::istream& in, FileModel& model, FileError& error);

}  // namespace zumra
