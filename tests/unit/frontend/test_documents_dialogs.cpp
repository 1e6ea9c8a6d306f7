/*
 * Runs the document dialogs and checks what a caller reads from them afterwards. The new-file and
 * range-name dialogs go through DoModal, with a handler queued first that accepts or rejects them,
 * because the call blocks until they close. The solution dialog and the two file dialogs are not
 * shown: their controls are loaded and read back directly.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include "dialog_driver.h"
#include "frontend/documents/file_dialogs.h"
#include "frontend/documents/solution_dialog.h"

namespace {

TEST(DocumentDialogs, FileNewChoice) {
  CFileNewDlg dialog;
  // The labels count from 1 and the rows from 0, so row 2 is the entry that begins with "3.".
  ASSERT_EQ(dialog.List()->count(), 5);
  EXPECT_EQ(dialog.List()->item(2)->text(), QStringLiteral("3. Kesmo Data (*.kdt)"));
  struct Case {
    int row;  // -1: nothing selected
    bool ok;
    int result;
  } cases[] = {{2, true, 2}, {4, true, 4}, {1, false, -1}, {-1, true, -1}};
  // One dialog serves all cases, so the third shows that Cancel gives -1 and not the 4 chosen just
  // before. OK with nothing selected gives -1 too.
  for (const Case& c : cases) {
    dialogdriver::whenModal([&c](QWidget* w) {
      auto* d = static_cast<CFileNewDlg*>(w);
      // The selection of the previous case would otherwise remain and hide the case with no row.
      d->List()->clearSelection();
      if (c.row >= 0) d->List()->item(c.row)->setSelected(true);
      if (c.ok)
        d->accept();
      else
        d->reject();
    });
    EXPECT_EQ(dialog.DoModal(), c.result) << c.row << c.ok;
  }
}

TEST(DocumentDialogs, RangeNames) {
  CRangeNamesDlg read({"Model", "Script"}, "Script", CRangeNamesDlg::Read);
  EXPECT_EQ(read.windowTitle(), QStringLiteral("Read Model from Excel Range..."));
  EXPECT_EQ(read.Combo()->count(), 2);
  dialogdriver::whenModal([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
  read.DoModal();
  EXPECT_EQ(read.ResultName(), "Script");  // the default stands
  CRangeNamesDlg write({"Model"}, "Model", CRangeNamesDlg::Write);
  EXPECT_EQ(write.windowTitle(), QStringLiteral("Write Model to Excel Range..."));
  dialogdriver::whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  write.DoModal();
  // Cancel empties the name although "Model" was the default, so an empty name tells the caller to
  // do nothing.
  EXPECT_EQ(write.ResultName(), "");
}

TEST(DocumentDialogs, SolutionSettingsThroughTheControls) {
  CSolutionDlg dialog;
  dialog.m_nReportOrChart = 1;
  dialog.m_strTemplate = "VOLUME";
  dialog.m_nChartType = 8;
  dialog.m_strHeader = "Shipments";
  dialog.m_nHistogramBins = 5;
  dialog.m_nLegendMode = 3;
  dialog.m_strLegendText = "A B";
  dialog.m_nAxisLabelMode = 2;
  dialog.m_strAxisLabelText = "ROUTES";
  // Copies the members into the controls; StoreControls below makes the way back. The values set
  // above differ from the defaults, so a field missed in either direction shows up.
  dialog.LoadControls();
  // A second dialog built after the first was loaded must still have the defaults "*" and 0, which
  // shows that the settings belong to one object.
  CSolutionDlg copy;
  dialog.m_nChartType = 0;  // the controls, not the members, hold the choice now
  dialog.StoreControls();
  EXPECT_EQ(dialog.m_nReportOrChart, 1);
  EXPECT_EQ(dialog.m_strTemplate, "VOLUME");
  EXPECT_EQ(dialog.m_nChartType, 8);
  EXPECT_STREQ(CSolutionDlg::kChartTypeNames[dialog.m_nChartType], "PIE");
  EXPECT_EQ(dialog.m_strHeader, "Shipments");
  EXPECT_EQ(dialog.m_nHistogramBins, 5);
  EXPECT_EQ(dialog.m_nLegendMode, 3);
  EXPECT_EQ(dialog.m_strLegendText, "A B");
  EXPECT_EQ(dialog.m_nAxisLabelMode, 2);
  EXPECT_EQ(dialog.m_strAxisLabelText, "ROUTES");
  EXPECT_EQ(copy.m_strTemplate, "*");
  EXPECT_EQ(copy.m_nReportOrChart, 0);
}

TEST(DocumentDialogs, FileDialogChoices) {
  CLogFileDialog log;
  log.AddLogOptions(true, false);
  EXPECT_TRUE(log.EchoToScreen());
  EXPECT_FALSE(log.AppendOutput());
  // A second call on the same dialog has to replace both earlier choices; each flag is swapped so
  // that a stale one would be noticed.
  log.AddLogOptions(false, true);
  EXPECT_FALSE(log.EchoToScreen());
  EXPECT_TRUE(log.AppendOutput());
  EXPECT_EQ(log.acceptMode(), QFileDialog::AcceptSave);
  CMPSFileDialog mps;
  mps.AddFormatChoice(true);
  EXPECT_TRUE(mps.FixedFormat());
  mps.AddFormatChoice(false);
  EXPECT_FALSE(mps.FixedFormat());
  EXPECT_EQ(mps.acceptMode(), QFileDialog::AcceptOpen);
}

}  // namespace
