/*
 * Keeps the names, modified state and window link that documents share, and the recent-file list
 * in the program's settings. Setting a title or a path also replaces the display name, from which
 * TitleText builds the window title. The setters leave the window alone, so RefreshWindowTitle has
 * to follow a change that should show.
 */
#include "frontend/documents/document_base.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>

#include "frontend/documents/document_kinds.h"

namespace {
// Also raised for a document that then takes a file's name, so the visible numbers can have gaps.
int untitledCount = 0;
constexpr int kRecentFiles = 16;
}  // namespace

CDocument::CDocument(int kind, QObject* parent) : QObject(parent), m_nDocumentKind(kind) {
  // The command window, which every session opens, takes no number from the new windows.
  m_strDisplayName = kind == KIND_COMMAND ? std::string("Command")
                                          : "Untitled" + std::to_string(++untitledCount);
}

CDocument::~CDocument() = default;

void CDocument::SetTitle(std::string title) {
  m_strTitle = std::move(title);
  m_strDisplayName = m_strTitle;
}

void CDocument::SetPathName(const std::string& path, bool addToRecent) {
  QFileInfo info(QString::fromStdString(path));
  // A relative path is resolved against the current folder now, so a later change of folder does
  // not move the document.
  m_strPathName = info.absoluteFilePath().toStdString();
  m_strDisplayName = info.fileName().toStdString();
  if (addToRecent) AddToRecentFileList(m_strPathName);
}

bool CDocument::SaveModified() {
  if (!IsModified()) return true;
  auto answer = QMessageBox::question(
      nullptr, QStringLiteral("KESMO"),
      QStringLiteral("Save changes to %1?").arg(QString::fromStdString(m_strDisplayName)),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Cancel) return false;
  // The modified flag stays set after No, so a second call would ask again.
  if (answer == QMessageBox::No) return true;
  return DoFileSave();
}

std::string CDocument::TitleText() const {
  std::string kind = DocumentKindName(m_nDocumentKind);
  if (kind.empty()) return m_strDisplayName;
  return kind + " - " + m_strDisplayName;
}

void CDocument::RefreshWindowTitle() {
  if (m_pFrame) m_pFrame->setWindowTitle(QString::fromStdString(TitleText()));
}

void AddToRecentFileList(const std::string& path) {
  // The profile exists once start-up has named the program's maker.
  if (path.empty() || QCoreApplication::organizationName().isEmpty()) return;
  QSettings settings;
  QStringList files = settings.value(QStringLiteral("Recent File List")).toStringList();
  QString entry = QString::fromStdString(path);
  // Removing before prepending keeps an entry unique: with a, b, c stored, adding c gives c, a, b.
  files.removeAll(entry);
  files.prepend(entry);
  while (files.size() > kRecentFiles) files.removeLast();
  settings.setValue(QStringLiteral("Recent File List"), files);
}

QStringList RecentFileList() {
  return QSettings().value(QStringLiteral("Recent File List")).toStringList();
}
