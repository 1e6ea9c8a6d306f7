/*
 * Works on raw characters only: strips numbered prefixes in place, converts line ends between CR
 * LF and the editor's LF, and cuts single lines out of a script or a typed entry. The conversions
 * return new strings, while the two line cutters fill a caller's buffer without a closing NUL and
 * report the length.
 */
#include "frontend/documents/text_lines.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Length of the line-number prefix at p, 0 when the line has none.
std::size_t prefixLength(const char* p) {
  // For " 12] x" this gives 4, so " x" stays; "12 x" has no bracket and gives 0.
  const char* q = p;
  while (*q == ' ') ++q;
  const char* digits = q;
  while (isDigit(*q)) ++q;
  if (q == digits) return 0;
  while (*q == ' ') ++q;
  return *q == ']' ? static_cast<std::size_t>(q + 1 - p) : 0;
}

}  // namespace

int StripLineNumberPrefixes(char* text) {
  if (!text) return 0;
  const char* in = text;
  char* out = text;
  bool lineStart = true;
  while (*in) {
    if (lineStart) {
      in += prefixLength(in);
      // Cleared before the text is tested again, so one prefix at most goes per line and a prefix
      // that ends the text stops at the NUL.
      lineStart = false;
      continue;
    }
    char c = *in++;
    *out++ = c;
    if (c == '\n' || (c == '\r' && *in != '\n')) lineStart = true;
  }
  *out = '\0';
  return static_cast<int>(out - text);
}

std::string NormalizeLineEndText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      if (text.substr(i, 3) == "\r\r\n")
        i += 2;
      else if (text.substr(i, 2) == "\r\n")
        i += 1;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string EditorTextFromLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      // CR CR LF becomes two LFs here, whereas NormalizeLineEndText makes one line end of it.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += c;
    }
  }
  return out;
}

std::string CrLfFromEditorText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (char c : text) {
    if (c == '\n')
      out += "\r\n";
    else
      out += c;
  }
  return out;
}

bool TakeScriptLine(const char** readPos, char* line, int capacity, int* length) {
  *length = 0;
  const char* p = *readPos;
  if (!p || *p == '\0') return true;
  // With capacity 3, "abcde" comes out as "abc" and then "de": the rest of a long line is the next
  // line. Blank lines vanish with the line ends passed over.
  int n = 0;
  while (p[n] && p[n] != '\r' && p[n] != '\n' && n < capacity) ++n;
  std::memcpy(line, p, static_cast<std::size_t>(n));
  *length = n;
  p += n;
  while (*p == '\r' || *p == '\n') ++p;
  *readPos = p;
  return *p == '\0';
}

int CopyTypedLine(std::string_view pending, char* line, int capacity) {
  std::size_t end = pending.find_first_of("\r\n");
  if (end == std::string_view::npos) end = pending.size();
  auto n = static_cast<int>(std::min<std::size_t>(end, static_cast<std::size_t>(std::max(capacity, 0))));
  std::memcpy(line, pending.data(), static_cast<std::size_t>(n));
  return n;
}
