// Line-level text work of the editor that needs no window.
#pragma once

#include <string>
#include <string_view>

// Removes, in place, the line-number prefix (blanks, digits, blanks, ']') from every line
// that starts with one; returns the number of characters kept. The text stays
// NUL-terminated.
int StripLineNumberPrefixes(char* text);

// CR CR LF, single CR and single LF all become CR LF.
std::string NormalizeLineEndText(std::string_view text);

// The text as the editor holds it: every CR LF, CR and LF becomes one LF.
std::string EditorTextFromLines(std::string_view text);
// The editor's text (LF line ends) with CR LF line ends.
std::string CrLfFromEditorText(std::string_view text);

// The next line of an in-memory script at *readPos (NUL-terminated): the characters up to
// the next CR or LF, at most capacity, then every CR and LF that follows is passed over.
// At the NUL the line is empty. Returns true when the script is used up afterwards (the
// position stands on its NUL, or stood on it at the call).
bool TakeScriptLine(const char** readPos, char* line, int capacity, int* length);

// The typed line of the command window: at most capacity characters up to its first CR or
// LF.
int CopyTypedLine(std::string_view pending, char* line, int capacity);
