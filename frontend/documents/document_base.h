// What every document of a document window shares: its kind, its names and the frame that
// shows it.
#pragma once

#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>

#include <string>

class CDocument : public QObject {
  Q_OBJECT
 public:
  explicit CDocument(int kind, QObject* parent = nullptr);
  ~CDocument() override;

  int DocumentKind() const { return m_nDocumentKind; }
  void SetDocumentKind(int kind) { m_nDocumentKind = kind; }

  // The name the window title shows: the file name, or "Untitled<n>" before there is one.
  const std::string& GetDisplayName() const { return m_strDisplayName; }
  void SetDisplayName(std::string name) { m_strDisplayName = std::move(name); }
  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(std::string title);
  const std::string& GetPathName() const { return m_strPathName; }
  // The path names the document; addToRecent also enters it in the recent-file list.
  void SetPathName(const std::string& path, bool addToRecent = true);

  virtual bool IsModified() const { return m_bModified; }
  virtual void SetModifiedFlag(bool modified) { m_bModified = modified; }
  // Asks whether to save a modified document: false when the user cancels (or saving
  // fails), true when the document may close.
  virtual bool SaveModified();
  // Writes the document to its path, or asks for one; false when nothing was written.
  virtual bool DoFileSave() { return true; }
  // The text of the window title.
  virtual std::string TitleText() const;
  // The window is closing: the document leaves its kind's list of open documents.
  virtual void OnCloseDocument() {}
  // Renews the title of the document's window.
  void RefreshWindowTitle();

  void SetFrame(QMdiSubWindow* frame) { m_pFrame = frame; }
  QMdiSubWindow* GetFrame() const { return m_pFrame; }

 private:
  int m_nDocumentKind = 0;
  std::string m_strDisplayName;
  std::string m_strTitle;
  std::string m_strPathName;
  bool m_bModified = false;
  QPointer<QMdiSubWindow> m_pFrame;
};

// Enters a path in the program's recent-file list (16 entries, newest first).
void AddToRecentFileList(const std::string& path);
QStringList RecentFileList();
