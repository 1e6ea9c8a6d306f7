/*
 * Presents the report or chart settings as a modal form, with the public members as the settings
 * and the widgets as a temporary view of them. Showing the dialog copies the members into the
 * widgets, and OK copies the widgets back before the dialog closes. Cancel skips that second copy,
 * so the members keep their earlier values.
 */
#include "frontend/documents/solution_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "frontend/documents/name_lists.h"

// The position is the stored value: row 4 of the combo box is "HISTO", and m_nChartType 4 selects
// the same word when the chart is produced. Reordering the names changes what a stored number
// means.
const char* const CSolutionDlg::kChartTypeNames[kChartTypeCount] = {
    "BAR", "BUBBLE", "CONTOUR", "CURVE", "HISTO", "LINE",
    "NETARC", "NETNODE", "PIE", "RADAR", "SCATTER", "SURFACE"};

namespace {

// The row number is the mode itself, so "Set names" must stay at row 2 and "Label list" at row 3;
// nothing maps between them.
QComboBox* modeBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->addItems({QStringLiteral("Default"), QStringLiteral("None"), QStringLiteral("Set names"),
                 QStringLiteral("Label list")});
  return box;
}

}  // namespace

CSolutionDlg::CSolutionDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Solution Report or Chart"));
  auto* layout = new QVBoxLayout(this);
  auto* kindRow = new QHBoxLayout;
  m_reportOrChart = new QButtonGroup(this);
  auto* text = new QRadioButton(QStringLiteral("&Text"), this);
  auto* chart = new QRadioButton(QStringLiteral("&Chart"), this);
  // The button ids are the values of m_nReportOrChart, which StoreControls reads back through
  // checkedId().
  m_reportOrChart->addButton(text, 0);
  m_reportOrChart->addButton(chart, 1);
  kindRow->addWidget(text);
  kindRow->addWidget(chart);
  layout->addLayout(kindRow);
  auto* form = new QFormLayout;
  m_template = new QComboBox(this);
  m_template->setEditable(true);
  form->addRow(QStringLiteral("&Attribute(s) or Row(s):"), m_template);
  m_chartType = new QComboBox(this);
  for (const char* name : kChartTypeNames) m_chartType->addItem(QString::fromLatin1(name));
  form->addRow(QStringLiteral("Chart &type:"), m_chartType);
  m_header = new QLineEdit(this);
  form->addRow(QStringLiteral("&Header:"), m_header);
  m_bins = new QSpinBox(this);
  // A value outside the range is clamped by the spin box, so -5 loads as 0 and OK then stores 0.
  m_bins->setRange(0, 1000000);
  form->addRow(QStringLiteral("Histogram &bins:"), m_bins);
  m_legendMode = modeBox(this);
  m_legendText = new QLineEdit(this);
  form->addRow(QStringLiteral("&Legends:"), m_legendMode);
  form->addRow(QString(), m_legendText);
  m_axisMode = modeBox(this);
  m_axisText = new QLineEdit(this);
  form->addRow(QStringLiteral("A&xis labels:"), m_axisMode);
  form->addRow(QString(), m_axisText);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

CSolutionDlg::~CSolutionDlg() = default;

void CSolutionDlg::LoadControls() {
  if (QAbstractButton* b = m_reportOrChart->button(m_nReportOrChart ? 1 : 0)) b->setChecked(true);
  m_template->setEditText(QString::fromStdString(m_strTemplate));
  // An index outside the table falls back to row 0: 12 shows "BAR", and OK then stores 0. The two
  // mode boxes do the same beyond 3.
  m_chartType->setCurrentIndex(m_nChartType >= 0 && m_nChartType < kChartTypeCount ? m_nChartType : 0);
  m_header->setText(QString::fromStdString(m_strHeader));
  m_bins->setValue(m_nHistogramBins);
  m_legendMode->setCurrentIndex(m_nLegendMode >= 0 && m_nLegendMode <= 3 ? m_nLegendMode : 0);
  m_legendText->setText(QString::fromStdString(m_strLegendText));
  m_axisMode->setCurrentIndex(m_nAxisLabelMode >= 0 && m_nAxisLabelMode <= 3 ? m_nAxisLabelMode : 0);
  m_axisText->setText(QString::fromStdString(m_strAxisLabelText));
}

void CSolutionDlg::StoreControls() {
  m_nReportOrChart = m_reportOrChart->checkedId() == 1 ? 1 : 0;
  m_strTemplate = m_template->currentText().toStdString();
  m_nChartType = m_chartType->currentIndex();
  m_strHeader = m_header->text().toStdString();
  m_nHistogramBins = m_bins->value();
  m_nLegendMode = m_legendMode->currentIndex();
  m_strLegendText = m_legendText->text().toStdString();
  m_nAxisLabelMode = m_axisMode->currentIndex();
  m_strAxisLabelText = m_axisText->text().toStdString();
}

void CSolutionDlg::showEvent(QShowEvent* event) {
  // An empty list marks the first show; later shows keep the names already there.
  if (m_template->count() == 0) {
    // The model's names to choose from: attributes, scalars and rows.
    FillAttributeNameList(m_template);
    FillScalarNameList(m_template, 0);
    FillRowNameList(m_template);
  }
  // Must follow the filling: the first item added to an empty combo box becomes current and would
  // replace the loaded template text.
  LoadControls();
  QDialog::showEvent(event);
}

void CSolutionDlg::accept() {
  // Must precede the base call, which ends exec(); its caller reads the members right after.
  StoreControls();
  QDialog::accept();
}
