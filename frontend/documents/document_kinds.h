// Document kinds, file names and the filter lists of the file dialogs.
#pragma once

#include <string>
#include <string_view>

inline constexpr int kDocumentKindCount = 24;
inline constexpr int kFileFilterCount = 11;
inline constexpr int kAllFilesFilterRow = 10;

// Kinds the front end tests by number.
inline constexpr int KIND_NONE = 0;
inline constexpr int KIND_MODEL = 1;
inline constexpr int KIND_REPORT = 2;
inline constexpr int KIND_COMMAND = 3;
inline constexpr int KIND_DATA = 9;
inline constexpr int KIND_SCRIPT = 10;
inline constexpr int KIND_TEXT_MODEL = 11;
inline constexpr int KIND_GRAPH = 12;
inline constexpr int KIND_MATRIX_PICTURE = 13;
inline constexpr int KIND_OLDER_MODEL = 16;
inline constexpr int KIND_ROW_LIST = 17;
inline constexpr int KIND_CHART = 22;
inline constexpr int KIND_WORKBOOK = 23;

// Indexed by kind; kind 0 has an empty name.
extern const char* const DocumentKindNames[kDocumentKindCount];
// Each row: description|pattern|
extern const char* const FileFilterTable[kFileFilterCount];
// The row of FileFilterTable that is a kind's own filter.
extern const int FileFilterIndex[kDocumentKindCount];

// The name of a kind, "" outside 0 .. 23.
const char* DocumentKindName(int kind);
// 1, 11 and 16: the windows that hold a model.
bool IsModelKind(int kind);

// The extension without its dot, lower-cased; "" when the file name has none.
std::string GetLowerExtension(std::string_view path);
// The file name without folder and extension.
std::string GetFileBaseName(std::string_view path);
// Folder and file name of path followed by newExtension (which includes its dot).
std::string ReplaceExtension(std::string_view path, std::string_view newExtension);
std::string ChangeExtensionToText(std::string_view path);
int GetFileKind(std::string_view path);
int FileExists(std::string_view path);

// The kind's own filter row, for the model kinds also the other model row, then all files,
// then the closing "|".
std::string BuildFileFilter(int kind);
// The kind's own row, then every other row but excludedRow (-1 excludes none), then "|".
std::string BuildFileFilterList(int kind, int excludedRow);
// A bar-separated filter list ("desc|pattern|...|") as a file dialog's ";;"-separated list
// of "desc" entries, each ending in its patterns in brackets unless the description already
// shows them.
std::string FilterListForDialog(std::string_view bars);

// 1 when the NUL-terminated text holds a character other than blank, CR and LF.
int IsNonBlank(const char* text);
