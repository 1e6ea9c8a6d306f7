// Keyword colouring of model text: the words of a line outside comments and quoted texts.
#pragma once

#include <QSyntaxHighlighter>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Where a line scan stands at the line's end.
enum ScanState : int { kScanCode = 0, kScanComment = 1, kScanDoubleQuote = 2, kScanSingleQuote = 3 };

struct WordSpan {
  int start = 0;
  int length = 0;
};

using KeywordTest = std::function<int(std::string&)>;

// Cuts the line into words (a letter, digit, '@' or '_', then letters, digits and '_'),
// passes a copy of each to isKeyword and collects the keywords. A comment runs from '!' to
// ';'; quoted texts are passed over. Returns the state at the line's end.
int ScanKeywordSpans(std::string_view line, int state, const KeywordTest& isKeyword,
                     std::vector<WordSpan>& spans);

// Colours the keywords of a text document blue while it is switched on.
class CSyntaxColorer : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  CSyntaxColorer(QTextDocument* document, KeywordTest isKeyword);
  void SetEnabled(bool on);
  // A command script: a line that begins with '!' outside a model section is a comment
  // that ends with the line, and a command ends with its line.
  void SetScript(bool script) { m_script = script; }
  bool IsEnabled() const { return m_enabled; }

 protected:
  void highlightBlock(const QString& text) override;

 private:
  KeywordTest m_isKeyword;
  bool m_enabled = false;
  bool m_script = false;
};

// Where a script scan stands: the scan state, plus this flag inside MODEL: ... END.
inline constexpr int kScanInModel = 4;
// The state after one line of a command script.
int ScanScriptLine(std::string_view line, int state, const KeywordTest& isKeyword,
                   std::vector<WordSpan>& spans);
