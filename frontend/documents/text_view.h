// The editor view of a text window, and the command window's line entry.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>

#include <string>

#include "frontend/documents/text_document.h"
class CSyntaxColorer;

class CTextView : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit CTextView(CTextDoc* doc, QWidget* parent = nullptr);
  ~CTextView() override;

  CTextDoc* GetDocument() const { return m_pDocument; }

  // The command loop's next line: the typed line, else the next line of the in-memory
  // script (closed after its last line), else an empty line.
  static void GetPendingInputLine(CTextView* view, char* line, int* length);
  int IsLinePending() const { return m_bLinePending; }
  // What Enter in the command window does: the caret line becomes the pending line.
  void SetPendingLine(const std::string& line);

  // Appends at the end and trims leading lines beyond the command window's limit.
  void AppendOutputText(const char* text);
  void GoToLine(int line);
  void MoveFrameToTopLeft();

  // Colours the whole text now (asking first above the colouring line limit).
  void RecolorAll();
  void RemoveSyntaxColors();
  void RequestFullRecolor() { m_bRecolorPending = 1; }
  int IsRecolorPending() const { return m_bRecolorPending; }
  bool IsColoring() const;
  // Default format everywhere, no undo history, not modified.
  void ResetTextFormat();

  // The commands the view handles itself; false for every other.
  bool OnCommand(int id);
  // Puts the caret after the bracket that matches the one at the caret; false without one.
  bool MatchParenthesis();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QPointer<CTextDoc> m_pDocument;
  CSyntaxColorer* m_pColorer = nullptr;
  int m_bLinePending = 0;
  std::string m_strPendingLine;
  int m_bRecolorPending = 0;
  // Set when the colours were taken off on purpose (a text in the older syntax).
  int m_bColorsRemoved = 0;
};
