// A workbook file held in memory: its sheets' cells, defined names and the package entries
// it does not change.
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kesmxl {

struct Cell {
  enum class Kind { Empty, Number, Text };
  Kind kind = Kind::Empty;
  double number = 0.0;
  std::string text;
  std::string style;  // the cell's style attribute, kept on rewrite
  std::string raw;    // the cell's original XML, written back while it is unchanged
};

struct Row {
  std::vector<std::pair<std::string, std::string>> attributes;  // without r and spans
  std::map<std::int32_t, Cell> cells;                           // by column
};

struct Sheet {
  std::string name;
  std::string entry;  // package entry of its XML
  bool loaded = false;
  bool changed = false;
  std::string xml;                   // original XML
  std::size_t dataBegin = 0;         // the sheetData element within xml
  std::size_t dataEnd = 0;
  std::map<std::int32_t, Row> rows;  // by row
};

// A rectangle of cells on one sheet (1-based, inclusive).
struct Area {
  std::size_t sheet = 0;  // index into Workbook::sheets
  std::int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  std::int64_t cellCount() const {
    return std::int64_t(row2 - row1 + 1) * (col2 - col1 + 1);
  }
};

// Answers as in kesmxl.h.
struct Lookup {
  std::int32_t answer = 0;
  Area area;
};

class Workbook {
 public:
  // Reads the file; a missing file gives a new empty workbook. nullopt when it cannot be read.
  static std::optional<Workbook> open(const std::string& path);

  const std::string& path() const { return path_; }
  Lookup find(std::string_view range);
  // Reference text of an area, "'Sheet'!$A$1:$B$2".
  std::string reference(const Area& area) const;
  std::size_t sheetCount() const { return sheets_.size(); }
  // The defined names a range may be given by: workbook-wide ones by their name,
  // sheet-scoped ones as "Sheet!NAME"; the program's own "_xlnm." names are left out.
  // A sheet name as a reference writes it: quoted unless letters, digits and '_' only.
  static std::string quotedSheet(const std::string& name) {
    bool plain = !name.empty();
    for (char c : name)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) plain = false;
    if (plain) return name;
    std::string out = "'";
    for (char c : name) {
      out += c;
      if (c == '\'') out += '\'';
    }
    return out + "'";
  }
  std::vector<std::string> definedNames() const {
    std::vector<std::string> out;
    for (const auto& dn : names_) {
      if (dn.name.rfind("_xlnm.", 0) == 0) continue;
      if (dn.scope && *dn.scope < sheets_.size())
        out.push_back(quotedSheet(sheets_[*dn.scope].name) + "!" + dn.name);
      else if (!dn.scope)
        out.push_back(dn.name);
    }
    return out;
  }

  const Cell* cell(const Area& area, std::int32_t row, std::int32_t col);
  void setCell(const Area& area, std::int32_t row, std::int32_t col, Cell value);
  // Writes the package back to its file; false when that fails.
  bool save();

 private:
  bool loadSheet(Sheet& sheet);
  std::string sheetXml(const Sheet& sheet) const;
  bool readPackage();

  std::string path_;
  bool isNew_ = false;
  std::vector<Sheet> sheets_;
  struct DefinedName {
    std::string name;
    std::optional<std::size_t> scope;  // sheet index for a sheet-scoped name
    std::string value;
  };
  std::vector<DefinedName> names_;
  std::vector<std::string> shared_;
};

// Column number of letters ("A" = 1, "XFD" = 16384), 0 when invalid.
std::int32_t columnNumber(std::string_view letters);
std::string columnLetters(std::int32_t column);
// "$B$3" or "B3" into row and column; false when it is no cell reference.
bool parseCell(std::string_view text, std::int32_t& row, std::int32_t& col);
// The shortest text that reads back as the same number.
std::string formatNumber(double value);

}  // namespace kesmxl
