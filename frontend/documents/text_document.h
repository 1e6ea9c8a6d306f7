// The document of every text window: models, data, scripts, reports and the command window.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/documents/document_base.h"

class CTextView;
class QPlainTextEdit;
class COutlineView;
class CSolutionDlg;
class CKESMOCntrItem;
namespace automation {
class Variant;
}

class CTextDoc : public CDocument {
  Q_OBJECT
 public:
  explicit CTextDoc(int kind, QObject* parent = nullptr);
  ~CTextDoc() override;

  // The open text documents, oldest first.
  static const std::vector<CTextDoc*>& Documents();
  void OnCloseDocument() override;

  CTextView* GetView() const { return m_pView; }
  void SetView(CTextView* view);
  COutlineView* GetOutlineView() const { return m_pOutline; }
  void SetOutlineView(COutlineView* view);

  bool IsModified() const override;
  void SetModifiedFlag(bool modified) override;
  std::string TitleText() const override;
  // Renews the window title from the kind's name and the display name.
  void UpdateTitle();

  // The whole text with CR LF line ends.
  std::string GetText() const;
  // Replaces the whole text (any line ends).
  void SetText(std::string_view text);

  // Uniform CR LF line ends in the document's text.
  void NormalizeLineEnds();
  // In place: line-number prefixes removed from every line; *length the characters kept.
  static void StripLineNumbers(CTextDoc* doc, char* text, int* length);
  // The text as plain CR LF text into buffer (NUL-terminated); 0 when it does not fit.
  static int StreamOutText(CTextDoc* doc, char* buffer, int size);

  // Reads a file as the document's text; false when it cannot be read.
  bool OnOpenDocument(const std::string& path);
  // Writes the text to path; false when that fails (the error has been shown).
  bool OnSaveDocument(const std::string& path);
  bool DoFileSave() override;
  bool DoSaveAs();

  // The report or chart that a settings object describes.
  void ShowSolutionReportOrChart(CSolutionDlg& settings);
  // The commands the document handles itself; false for every other.
  bool OnCommand(int id);
  // The automation entries of the document, in the dispatch order RunScriptRange, RunScript.
  // RunScriptRange runs the command script held in a named range of the workbook.
  long RunScriptRange(automation::Variant* rangeName);
  long RunScript(automation::Variant* script, automation::Variant* divertFile,
                 automation::Variant* pointerCount, automation::Variant* values,
                 automation::Variant* starts);
  // An embedded object of the text.
  CKESMOCntrItem* CreateClientItem(const std::string& description);
  const std::vector<std::unique_ptr<CKESMOCntrItem>>& Items() const { return m_items; }

 private:
  void OnSolve();
  // The view's side, defined with the view so that the document does not include it: the
  // view as an editor (null without one) and its format resets.
  QPlainTextEdit* ViewEditor() const;
  void ResetViewTextFormat();
  void RecolorView();

  // Cleared when the view goes.
  CTextView* m_pView = nullptr;
  COutlineView* m_pOutline = nullptr;
  std::vector<std::unique_ptr<CKESMOCntrItem>> m_items;
};
