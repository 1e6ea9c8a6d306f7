/*
 * Pins the edge cases of the line-level text functions: stripping line number prefixes, unifying
 * line ends, taking script lines one at a time and copying a typed line. The functions that fill a
 * caller's array report a length, and the tests cut the text out by that length. The script tests
 * carry one read position through successive calls, so the order of those calls matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/documents/text_lines.h"

namespace {

// The prefixes are removed in place, so this works on a writable copy with its own NUL. Each call
// also checks that the returned count equals the new string length.
std::string strip(std::string text, int* kept = nullptr) {
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  int n = StripLineNumberPrefixes(buf.data());
  if (kept) *kept = n;
  EXPECT_EQ(static_cast<std::size_t>(n), std::strlen(buf.data()));
  return buf.data();
}

TEST(TextLines, StripLineNumbers) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  1]MODEL:\r\n  2] MAX = X;\r\n  3]END\r\n", "MODEL:\r\n MAX = X;\r\nEND\r\n"},
      {"12 ]a\n3]b\nc\n", "a\nb\nc\n"},
      {"x[1] = 2;\r\n", "x[1] = 2;\r\n"},       // brackets inside a line stay
      {"  ] no digits\n", "  ] no digits\n"},  // no number, no prefix
      {"12 34]x\n", "12 34]x\n"},              // one number only
      {"1]", ""},
      {"", ""},
      {"5]a\r7]b", "a\rb"},                    // lone CR ends a line too
      {"\n\n 9]z", "\n\nz"},
  };
  for (const Case& c : cases) EXPECT_EQ(strip(c.in), c.out) << c.in;
  int kept = -1;
  // The count includes the line end: with the prefix gone, a, b, CR and LF make 4.
  strip(" 10]ab\r\n", &kept);
  EXPECT_EQ(kept, 4);
}

TEST(TextLines, NormalizeLineEnds) {
  // CR CR LF collapses to one line end, while LF CR and CR CR in the next two checks give two
  // each.
  EXPECT_EQ(NormalizeLineEndText("a\r\r\nb\rc\nd\r\ne"), "a\r\nb\r\nc\r\nd\r\ne");
  EXPECT_EQ(NormalizeLineEndText("\n\r"), "\r\n\r\n");
  EXPECT_EQ(NormalizeLineEndText("\r\r"), "\r\n\r\n");
  EXPECT_EQ(NormalizeLineEndText(""), "");
  EXPECT_EQ(NormalizeLineEndText("no end"), "no end");
  EXPECT_EQ(EditorTextFromLines("a\r\nb\rc\nd"), "a\nb\nc\nd");
  EXPECT_EQ(CrLfFromEditorText("a\nb\n"), "a\r\nb\r\n");
}

TEST(TextLines, ScriptLinesInTurn) {
  const char script[] = "SET X 1\r\n\r\nGO\nQUIT\r\n";
  const char* pos = script;
  char line[800];
  int n = -1;
  // False means script text is left. True comes together with the last line, and again with length
  // 0 on a call after it.
  EXPECT_FALSE(TakeScriptLine(&pos, line, 800, &n));
  EXPECT_EQ(std::string(line, n), "SET X 1");  // the blank line between is passed over
  EXPECT_FALSE(TakeScriptLine(&pos, line, 800, &n));
  EXPECT_EQ(std::string(line, n), "GO");
  EXPECT_TRUE(TakeScriptLine(&pos, line, 800, &n));  // trailing line ends used it up
  EXPECT_EQ(std::string(line, n), "QUIT");
  EXPECT_TRUE(TakeScriptLine(&pos, line, 800, &n));
  EXPECT_EQ(n, 0);
}

TEST(TextLines, ScriptEdges) {
  char line[8];
  int n = -1;
  const char empty[] = "";
  const char* pos = empty;
  EXPECT_TRUE(TakeScriptLine(&pos, line, 8, &n));
  EXPECT_EQ(n, 0);
  const char longLine[] = "ABCDEFGHIJ\nK";
  pos = longLine;
  // With room for 8, the ten letters come out as ABCDEFGH and then IJ. A full array has no place
  // for a NUL, so the length alone ends the text.
  EXPECT_FALSE(TakeScriptLine(&pos, line, 8, &n));
  EXPECT_EQ(std::string(line, n), "ABCDEFGH");  // at most the capacity
  EXPECT_FALSE(TakeScriptLine(&pos, line, 8, &n));
  EXPECT_EQ(std::string(line, n), "IJ");
  EXPECT_TRUE(TakeScriptLine(&pos, line, 8, &n));
  EXPECT_EQ(std::string(line, n), "K");  // a last line without a line end
}

TEST(TextLines, TypedLine) {
  char line[16];
  EXPECT_EQ(CopyTypedLine("GO\r\nmore", line, 16), 2);
  EXPECT_EQ(std::string(line, 2), "GO");
  // 18 characters are offered to 16 places: the copy stops at 16.
  EXPECT_EQ(CopyTypedLine("0123456789ABCDEFGH", line, 16), 16);
  EXPECT_EQ(CopyTypedLine("", line, 16), 0);
}

}  // namespace
