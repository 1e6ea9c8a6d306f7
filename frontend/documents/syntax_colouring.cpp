/*
 * Finds the keywords in a line of text and colours them in the editor. Each line is scanned from
 * the state the previous one ended in, which Qt stores per text block, so a comment can span
 * lines. Scripts go through an extra layer that tracks whether the line lies in a model section
 * and calls the same keyword scan for the words.
 */
#include "frontend/documents/syntax_colouring.h"

#include <QColor>
#include <QTextCharFormat>

#include <cctype>

namespace {

// '@' can start a word but not continue one, so "A@B" is cut into "A" and "@B".
bool isWordStart(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '_';
}
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

int ScanKeywordSpans(std::string_view line, int state, const KeywordTest& isKeyword,
                     std::vector<WordSpan>& spans) {
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    char c = line[i];
    // The running comment or quote is tested first, so a quote mark in a comment, or a '!' in a
    // quote, has no effect.
    if (state == kScanComment) {
      if (c == ';') state = kScanCode;
      ++i;
    } else if (state == kScanDoubleQuote || state == kScanSingleQuote) {
      if (c == (state == kScanDoubleQuote ? '"' : '\'')) state = kScanCode;
      ++i;
    } else if (c == '!') {
      state = kScanComment;
      ++i;
    } else if (c == '"') {
      state = kScanDoubleQuote;
      ++i;
    } else if (c == '\'') {
      state = kScanSingleQuote;
      ++i;
    } else if (isWordStart(c)) {
      // The first character is taken unconditionally, since isWordChar would refuse '@'.
      std::size_t start = i++;
      while (i < n && isWordChar(line[i])) ++i;
      std::string word(line.substr(start, i - start));
      if (isKeyword && isKeyword(word) == 1)
        spans.push_back({static_cast<int>(start), static_cast<int>(i - start)});
    } else {
      ++i;
    }
  }
  // A quoted text ends with its line; a comment runs on to its ';'.
  return state == kScanComment ? kScanComment : kScanCode;
}

namespace {

// The first word of the line, upper-cased, up to a blank, ':' or ';'.
std::string firstWord(std::string_view line) {
  std::size_t i = line.find_first_not_of(" \t");
  std::string word;
  for (; i != std::string_view::npos && i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == ':' || c == ';') break;
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return word;
}

}  // namespace

int ScanScriptLine(std::string_view line, int state, const KeywordTest& isKeyword,
                   std::vector<WordSpan>& spans) {
  const bool inModel = (state & kScanInModel) != 0;
  // State 5, for example, splits into the model flag 4 and kScanComment 1.
  const int scan = state & ~kScanInModel;
  if (!inModel) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] == '!') return kScanCode;
    // The returned state is dropped, so a '!' later in a command line does not carry its comment
    // to the next line.
    ScanKeywordSpans(line, kScanCode, isKeyword, spans);
    // MODEL: opens the model's text, on this line after the colon or on the next ones.
    if (firstWord(line) == "MODEL") return kScanInModel;
    return kScanCode;
  }
  // An END inside a comment that is still running does not close the section.
  if (scan == kScanCode && firstWord(line) == "END") {
    ScanKeywordSpans(line, kScanCode, isKeyword, spans);
    return kScanCode;
  }
  return ScanKeywordSpans(line, scan, isKeyword, spans) | kScanInModel;
}

CSyntaxColorer::CSyntaxColorer(QTextDocument* document, KeywordTest isKeyword)
    : QSyntaxHighlighter(document), m_isKeyword(std::move(isKeyword)) {}

void CSyntaxColorer::SetEnabled(bool on) {
  m_enabled = on;
  rehighlight();
}

void CSyntaxColorer::highlightBlock(const QString& text) {
  if (!m_enabled) {
    setCurrentBlockState(kScanCode);
    return;
  }
  // Qt reports -1 for the block before the first one and for blocks without a state.
  int state = previousBlockState() < 0 ? kScanCode : previousBlockState();
  std::vector<WordSpan> spans;
  // Non-Latin-1 characters become '?', which ends words the same way.
  QByteArray bytes = text.toLatin1();
  // Latin-1 gives one byte per QChar, so span offsets are also positions in the block. The view
  // points into bytes, which must outlive it.
  const std::string_view line(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  state = m_script ? ScanScriptLine(line, state, m_isKeyword, spans)
                   : ScanKeywordSpans(line, state, m_isKeyword, spans);
  QTextCharFormat keyword;
  keyword.setForeground(QColor(Qt::blue));
  for (const WordSpan& s : spans) setFormat(s.start, s.length, keyword);
  // When this differs from the stored state, Qt highlights the next block too, so typing '!'
  // recolours the lines that follow.
  setCurrentBlockState(state);
}
