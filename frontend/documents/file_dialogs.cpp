/*
 * Builds four modal dialogs: two plain ones around a list and an editable combo box, and two Qt
 * file dialogs with extra controls. The plain dialogs share okCancel, whose buttons lead to accept
 * and reject. The file dialogs are constructed first and get their extra controls from a separate
 * Add call, which places them through addBelow. Until that call is made, their getters answer
 * false.
 */
#include "frontend/documents/file_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

// SelectedEntry returns positions in this array, so reordering the entries changes what an index
// means to callers: 0 is the *.km4 model, 4 the *.ztx model.
const char* const CFileNewDlg::kEntries[5] = {
    "1. Kesmo Model (*.km4)", "2. Kesmo Model (Text Only) (*.ksm)", "3. Kesmo Data (*.kdt)",
    "4. Kesmo Command Script (*.ktf)", "5. Zumra Model (*.ztx)"};

namespace {

QDialogButtonBox* okCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// The extra controls go below the file dialog's own.
void addBelow(QFileDialog* dialog, QWidget* extra) {
  // Qt's own file dialog lays itself out in a grid. rowCount() is the first row below the existing
  // ones, and the column span of -1 stretches the controls to the right edge.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
    grid->addWidget(extra, grid->rowCount(), 0, 1, -1);
  else if (dialog->layout())
    dialog->layout()->addWidget(extra);
}

}  // namespace

CFileNewDlg::CFileNewDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("New"));
  auto* layout = new QVBoxLayout(this);
  m_list = new QListWidget(this);
  for (const char* entry : kEntries) m_list->addItem(QString::fromLatin1(entry));
  // Preselects the first entry, so OK without a click gives 0.
  m_list->setCurrentRow(0);
  connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  layout->addWidget(m_list);
  layout->addWidget(okCancel(this));
}

int CFileNewDlg::SelectedEntry() const {
  QList<QListWidgetItem*> chosen = m_list->selectedItems();
  return chosen.isEmpty() ? -1 : m_list->row(chosen.front());
}

// Cancel and an OK with nothing selected both end as -1, so callers cannot tell them apart.
int CFileNewDlg::DoModal() { return exec() == QDialog::Accepted ? SelectedEntry() : -1; }

CRangeNamesDlg::CRangeNamesDlg(const std::vector<std::string>& names, const std::string& defaultName,
                               Mode mode, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(mode == Read ? QStringLiteral("Read Model from Excel Range...")
                              : QStringLiteral("Write Model to Excel Range..."));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("&Range name:"), this));
  m_combo = new QComboBox(this);
  m_combo->setEditable(true);
  for (const std::string& n : names) m_combo->addItem(QString::fromStdString(n));
  // Must follow the addItem loop: the first item added to an empty combo box becomes current and
  // puts its own text in the edit field.
  m_combo->setEditText(QString::fromStdString(defaultName));
  layout->addWidget(m_combo);
  layout->addWidget(okCancel(this));
}

int CRangeNamesDlg::DoModal() { return exec(); }

// Stores the name before closing, so ResultName is ready when DoModal returns. A name of blanks
// only is trimmed to an empty result although the dialog was accepted.
void CRangeNamesDlg::accept() {
  m_strResult = m_combo->currentText().trimmed().toStdString();
  QDialog::accept();
}

void CRangeNamesDlg::reject() {
  // Drops the name left by an earlier accepted run of the same dialog.
  m_strResult.clear();
  QDialog::reject();
}

CLogFileDialog::CLogFileDialog(QWidget* parent) : QFileDialog(parent) {
  // The extra check boxes need Qt's widget dialog, because a native one has no Qt layout to hold
  // them.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setOption(QFileDialog::DontConfirmOverwrite, false);
  setDefaultSuffix(QString());
}

void CLogFileDialog::AddLogOptions(bool echo, bool append) {
  // The boxes are created once; a later call only sets their states again.
  if (!m_echo) {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    m_echo = new QCheckBox(QStringLiteral("&Echo to screen"), box);
    m_append = new QCheckBox(QStringLiteral("&Append output"), box);
    row->addWidget(m_echo);
    row->addWidget(m_append);
    row->addStretch(1);
    addBelow(this, box);
  }
  m_echo->setChecked(echo);
  m_append->setChecked(append);
}

bool CLogFileDialog::EchoToScreen() const { return m_echo && m_echo->isChecked(); }
bool CLogFileDialog::AppendOutput() const { return m_append && m_append->isChecked(); }

CMPSFileDialog::CMPSFileDialog(QWidget* parent) : QFileDialog(parent) {
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
}

void CMPSFileDialog::AddFormatChoice(bool fixed) {
  if (!m_fixed) {
    auto* group = new QGroupBox(QStringLiteral("MPS File Format"), this);
    auto* row = new QHBoxLayout(group);
    m_fixed = new QRadioButton(QStringLiteral("Fixed"), group);
    m_free = new QRadioButton(QStringLiteral("Free"), group);
    row->addWidget(m_fixed);
    row->addWidget(m_free);
    row->addStretch(1);
    addBelow(this, group);
  }
  (fixed ? m_fixed : m_free)->setChecked(true);
}

// False stands for "Free" and also for a dialog whose format group was never added.
bool CMPSFileDialog::FixedFormat() const { return m_fixed && m_fixed->isChecked(); }
