/*
 * Ties document kinds to their names, file extensions and file-dialog filters. A kind number
 * indexes the name table and the table of filter rows, and that row indexes the filter table, so
 * the order of entries in all three matters. The path helpers share one search for the extension's
 * dot. Filter lists are built with bars and closed by an empty entry, the form FilterListForDialog
 * turns into the toolkit's list.
 */
#include "frontend/documents/document_kinds.h"

#include <cctype>
#include <sys/stat.h>

const char* const DocumentKindNames[kDocumentKindCount] = {
    "",
    "Kesmo Model",
    "Kesmo Report",
    "Command Window",
    "Solution Report",
    "Generated Model Report",
    "Range Report",
    "Export Summary Report",
    "Model Formulation Report",
    "Kesmo Data",
    "Kesmo Command Script",
    "Kesmo Model (Text Only)",
    "Kesmo Graph",
    "Kesmo Matrix Picture",
    "Kesmo Model Stats",
    "Kesmo Debug Report",
    "Zumra Model",
    "Grid Report",
    "Generated Dual Model Report",
    "Generated Deteq Model Report",
    "Generated Scenario Model Report",
    "Nonlinear Row Report",
    "Kesmo Chart",
    "Excel Workbook",
};

// Each row ends in a bar so that rows can be joined directly. Rows 0 and 1 are also used by number
// in BuildFileFilter, and the last row must stay at kAllFilesFilterRow.
const char* const FileFilterTable[kFileFilterCount] = {
    "Kesmo Models (*.km4)|*.km4|",     "Kesmo Text Models (*.ksm)|*.ksm|",
    "Kesmo Data (*.kdt)|*.kdt|",       "Kesmo Script (*.ktf)|*.ktf|",
    "Kesmo Report (*.kgr)|*.kgr|",     "MPS Models (*.mps)|*.mps|",
    "Zumra Models (*.ztx)|*.ztx|",     "MPI Models (*.mpi)|*.mpi|",
    "LP Format Models (*.lp)|*.lp|",   "Excel (*.xl*)|*.xl*|",
    "All Files (*.*)|*.*|",
};

// Kind 9 (data) gives row 2, *.kdt, and kind 11 (text model) gives row 1, *.ksm; the report kinds
// share row 4.
const int FileFilterIndex[kDocumentKindCount] = {6, 0, 4, 4, 4, 4, 4, 4, 4, 2, 3, 1,
                                                 4, 4, 0, 4, 6, 4, 4, 4, 4, 4, 0, 9};

namespace {

// Start of the file name within path.
std::size_t nameStart(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Position of the extension's dot within path, npos when the file name has none.
std::size_t extensionDot(std::string_view path) {
  std::size_t start = nameStart(path);
  std::size_t dot = path.find_last_of('.');
  // A dot in a folder name does not count: in "/a.b/model" the dot is at 2 but the name starts at
  // 5. A name such as ".ksm" is all extension, with an empty base name.
  return dot == std::string_view::npos || dot < start ? std::string_view::npos : dot;
}

int filterRow(int kind) {
  return kind >= 0 && kind < kDocumentKindCount ? FileFilterIndex[kind] : kAllFilesFilterRow;
}

}  // namespace

const char* DocumentKindName(int kind) {
  return kind >= 0 && kind < kDocumentKindCount ? DocumentKindNames[kind] : "";
}

bool IsModelKind(int kind) {
  return kind == KIND_MODEL || kind == KIND_TEXT_MODEL || kind == KIND_OLDER_MODEL;
}

std::string GetLowerExtension(std::string_view path) {
  std::size_t dot = extensionDot(path);
  if (dot == std::string_view::npos) return {};
  std::string ext(path.substr(dot + 1));
  // Going through unsigned char matters: std::tolower is undefined for the negative values that
  // non-ASCII bytes can have.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string GetFileBaseName(std::string_view path) {
  std::size_t start = nameStart(path);
  std::size_t dot = extensionDot(path);
  // Only the last extension goes: "models/blend.v2.ksm" gives "blend.v2".
  return std::string(path.substr(start, dot == std::string_view::npos ? path.npos : dot - start));
}

std::string ReplaceExtension(std::string_view path, std::string_view newExtension) {
  std::size_t dot = extensionDot(path);
  // Without an extension dot is npos, so the whole path is kept and the new extension is simply
  // appended.
  std::string out(path.substr(0, dot));
  out += newExtension;
  return out;
}

std::string ChangeExtensionToText(std::string_view path) { return ReplaceExtension(path, ".ksm"); }

int GetFileKind(std::string_view path) {
  static constexpr struct {
    const char* ext;
    int kind;
  } kinds[] = {{"km4", KIND_MODEL},  {"krp", KIND_REPORT},     {"kdt", KIND_DATA},
               {"ktf", KIND_SCRIPT}, {"ksm", KIND_TEXT_MODEL}, {"ztx", KIND_OLDER_MODEL}};
  std::string ext = GetLowerExtension(path);
  for (const auto& k : kinds)
    if (ext == k.ext) return k.kind;
  return KIND_NONE;
}

int FileExists(std::string_view path) {
  if (path.empty()) return 0;
  struct stat status {};
  // The copy supplies the terminating NUL that a string_view need not have. A folder counts as
  // existing too.
  return ::stat(std::string(path).c_str(), &status) == 0 ? 1 : 0;
}

std::string BuildFileFilter(int kind) {
  std::string filter = FileFilterTable[filterRow(kind)];
  // The two model kinds offer each other's files: kind 1 lists *.km4, *.ksm, then *.*.
  if (kind == KIND_MODEL) filter += FileFilterTable[1];
  if (kind == KIND_TEXT_MODEL) filter += FileFilterTable[0];
  filter += FileFilterTable[kAllFilesFilterRow];
  filter += '|';
  return filter;
}

std::string BuildFileFilterList(int kind, int excludedRow) {
  int own = filterRow(kind);
  // The own row goes in before the loop, so it is present even when excludedRow names it.
  std::string filter = FileFilterTable[own];
  for (int row = 0; row < kFileFilterCount; ++row)
    if (row != own && row != excludedRow) filter += FileFilterTable[row];
  filter += '|';
  return filter;
}

std::string FilterListForDialog(std::string_view bars) {
  std::string out;
  // Each pass takes one description and its pattern: "Data|*.a;*.b||" becomes "Data (*.a *.b)",
  // and the bar left over ends the loop.
  while (!bars.empty()) {
    std::size_t bar = bars.find('|');
    if (bar == 0 || bar == std::string_view::npos) break;  // "||" or no pattern: the end
    std::string_view description = bars.substr(0, bar);
    bars.remove_prefix(bar + 1);
    bar = bars.find('|');
    std::string_view pattern = bars.substr(0, bar);
    bars.remove_prefix(bar == std::string_view::npos ? bars.size() : bar + 1);
    if (!out.empty()) out += ";;";
    out += description;
    if (description.find('(') == std::string_view::npos) {
      std::string patterns(pattern);
      for (char& c : patterns)
        if (c == ';') c = ' ';
      out += " (" + patterns + ")";
    }
  }
  return out;
}

int IsNonBlank(const char* text) {
  if (!text) return 0;
  // A tab is not in the skipped set, so text holding only a tab counts as non-blank.
  for (; *text; ++text)
    if (*text != ' ' && *text != '\r' && *text != '\n') return 1;
  return 0;
}
