// The "Solution Report or Chart" dialog. The chart callbacks also use an instance that is
// never shown as the settings object of a chart: only its members matter then.
#pragma once

#include <QDialog>

#include <string>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QSpinBox;

class CSolutionDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 150;
  static constexpr int kChartTypeCount = 12;
  // Chart type names by index.
  static const char* const kChartTypeNames[kChartTypeCount];

  explicit CSolutionDlg(QWidget* parent = nullptr);
  ~CSolutionDlg() override;

  // Controls from members before the dialog shows, members from controls after OK.
  void LoadControls();
  void StoreControls();
  void accept() override;

  int m_nReportOrChart = 0;  // 0 a text report, 1 a chart
  std::string m_strTemplate = "*";
  int m_nChartType = 0;      // 0 .. 11, kChartTypeNames
  std::string m_strHeader;
  int m_nHistogramBins = 0;  // 0: the producer chooses
  int m_nLegendMode = 0;     // 0 own, 1 none, 2 set names, 3 the text is the list
  std::string m_strLegendText;
  int m_nAxisLabelMode = 0;
  std::string m_strAxisLabelText;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QButtonGroup* m_reportOrChart = nullptr;
  QComboBox* m_template = nullptr;
  QComboBox* m_chartType = nullptr;
  QLineEdit* m_header = nullptr;
  QSpinBox* m_bins = nullptr;
  QComboBox* m_legendMode = nullptr;
  QLineEdit* m_legendText = nullptr;
  QComboBox* m_axisMode = nullptr;
  QLineEdit* m_axisText = nullptr;
};
