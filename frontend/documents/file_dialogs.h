// The dialogs of the documents' area: the new-window choice, the range of a workbook, and
// the file dialogs of the log output and the MPS import with their extra controls.
#pragma once

#include <QDialog>
#include <QFileDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;

class CFileNewDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 169;
  static const char* const kEntries[5];
  explicit CFileNewDlg(QWidget* parent = nullptr);
  // The selected entry's index after OK (-1 when none), -1 after Cancel.
  int DoModal();
  // The entry index the dialog ends with now.
  int SelectedEntry() const;
  QListWidget* List() const { return m_list; }

 private:
  QListWidget* m_list = nullptr;
};

class CRangeNamesDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 239;
  enum Mode { Read = 0, Write = 1 };
  CRangeNamesDlg(const std::vector<std::string>& names, const std::string& defaultName, Mode mode,
                 QWidget* parent = nullptr);
  int DoModal();
  // The chosen name after OK; empty after Cancel.
  const std::string& ResultName() const { return m_strResult; }
  QComboBox* Combo() const { return m_combo; }

  void accept() override;
  void reject() override;

 private:
  QComboBox* m_combo = nullptr;
  std::string m_strResult;
};

// File, Log Output: a Save As dialog with the two log choices.
class CLogFileDialog : public QFileDialog {
  Q_OBJECT
 public:
  explicit CLogFileDialog(QWidget* parent = nullptr);
  // The check boxes "&Echo to screen" and "&Append output", set to the given states.
  void AddLogOptions(bool echo, bool append);
  bool EchoToScreen() const;
  bool AppendOutput() const;

 private:
  QCheckBox* m_echo = nullptr;
  QCheckBox* m_append = nullptr;
};

// The MPS import: an Open dialog with the file format choice.
class CMPSFileDialog : public QFileDialog {
  Q_OBJECT
 public:
  explicit CMPSFileDialog(QWidget* parent = nullptr);
  // The group "MPS File Format" with "Fixed" and "Free"; fixed selects "Fixed".
  void AddFormatChoice(bool fixed);
  bool FixedFormat() const;

 private:
  QRadioButton* m_fixed = nullptr;
  QRadioButton* m_free = nullptr;
};
