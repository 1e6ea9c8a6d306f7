#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "dialog_driver.h"
#include "dialogs_engine.h"
#include "frame_fixture.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/document_windows.h"
#include "frontend/documents/file_dialogs.h"
#include "frontend/documents/text_document.h"
#include "links/spreadsheet/kesmxl.h"

namespace {

// A scratch copy of the link's fixture workbook (sheets "Data" and "Out Sheet"; names
// Plants, Capacity, Table (3 by 3), Split (two areas), Result, Local scoped to "Out Sheet").
class TextRanges : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_);
    auto source = std::filesystem::path(KESMO_UNIT_TEST_DIR) / "datalinks" / "fixtures" / "plants.xlsx";
    book_ = (dir_ / "plants.xlsx").string();
    std::filesystem::copy_file(source, book_, std::filesystem::copy_options::overwrite_existing);
    ASSERT_NE(XLXINIT(&link_), 0);
    ASSERT_NE(XLXOPENFILE(&link_, book_.c_str()), 0);
  }
  void TearDown() override {
    XLXEXIT(&link_);
    std::filesystem::remove_all(dir_);
  }
  std::string read(const char* range, std::int32_t* status) {
    std::int32_t size = -1;
    *status = XLXGETSIZEOFTEXTRANGE(&link_, range, &size);
    if (*status != 0) return {};
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    std::int32_t capacity = size + 1, lines = 0;
    *status = XLXREADSCRIPT(&link_, range, buffer.data(), &capacity, &lines);
    EXPECT_EQ(std::strlen(buffer.data()), static_cast<std::size_t>(size));
    return buffer.data();
  }

  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("kesmo_ranges_" + std::to_string(::getpid()));
  std::string book_;
  std::int64_t link_ = 0;
};

TEST_F(TextRanges, NamesOfTheWorkbook) {
  std::int32_t size = 0, count = 0;
  ASSERT_NE(XLXGETNAMES2(&link_, nullptr, &size, &count), 0);
  ASSERT_GT(count, 0);
  std::vector<char> buffer(static_cast<std::size_t>(size));
  ASSERT_NE(XLXGETNAMES2(&link_, buffer.data(), &size, &count), 0);
  std::vector<std::string> names;
  for (const char* p = buffer.data(); names.size() < static_cast<std::size_t>(count); p += names.back().size() + 1)
    names.emplace_back(p);
  for (const char* expected : {"Plants", "Table", "Result", "'Out Sheet'!Local"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  std::int32_t small = 2;
  EXPECT_EQ(XLXGETNAMES2(&link_, buffer.data(), &small, &count), 0);
}

TEST_F(TextRanges, ModelTextRoundTrip) {
  std::int32_t needed = 0, available = 0;
  const char model[] = "MODEL:\r\nMAX = 2 * X;\r\nX <= 4;\r\nEND\r\n";
  ASSERT_EQ(XLXWRITESTRINGTORANGE(&link_, book_.c_str(), "Table", model, &needed, &available), 0);
  EXPECT_EQ(needed, 4);
  EXPECT_EQ(available, 9);
  // Three columns: each row of cells is one line; the rows left over are empty.
  std::int32_t status = -1;
  EXPECT_EQ(read("Table", &status), "MODEL: MAX = 2 * X; X <= 4;\r\nEND\r\n");
  EXPECT_EQ(status, 0);
  ASSERT_EQ(XLXWRITESTRINGTORANGE(&link_, book_.c_str(), "A20:A29", model, &needed, &available), 0);
  EXPECT_EQ(read("A20:A29", &status), "MODEL:\r\nMAX = 2 * X;\r\nX <= 4;\r\nEND\r\n");
}

TEST_F(TextRanges, ShortRangesAndFailures) {
  std::int32_t needed = 0, available = 0;
  const char twelve[] = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12";
  ASSERT_EQ(XLXWRITESTRINGTORANGE(&link_, book_.c_str(), "B40:B49", twelve, &needed, &available), 0);
  EXPECT_EQ(needed, 12);
  EXPECT_EQ(available, 10);
  std::int32_t status = -1;
  EXPECT_EQ(read("B40:B49", &status), "");  // left untouched
  EXPECT_EQ(status, 0);
  read("Split", &status);
  EXPECT_EQ(status, XLX_DISCONTINUOUS);
  read("NoSuchRange", &status);
  EXPECT_EQ(status, XLX_NOT_FOUND);
  std::int32_t size = 0;
  ASSERT_EQ(XLXGETSIZEOFTEXTRANGE(&link_, "Plants", &size), 0);
  std::vector<char> buffer(static_cast<std::size_t>(size));
  std::int32_t capacity = size, lines = 0;  // no room for the NUL
  EXPECT_EQ(XLXREADSCRIPT(&link_, "Plants", buffer.data(), &capacity, &lines), XLX_TOO_SMALL);
}

// The model window's text to a range and back through the two spreadsheet commands.
class SpreadsheetCommands : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    std::filesystem::create_directories(dir_);
    auto source = std::filesystem::path(KESMO_UNIT_TEST_DIR) / "datalinks" / "fixtures" / "plants.xlsx";
    book_ = (dir_ / "plants.xlsx").string();
    std::filesystem::copy_file(source, book_, std::filesystem::copy_options::overwrite_existing);
    saved_ = std::filesystem::current_path();
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(dir_);
    FrameTest::TearDown();
  }
  // Answers the dialogs of one command as they come: the workbook dialog picks the workbook,
  // the range dialog the range, a message box is confirmed.
  void answerDialogs(const std::string& range) {
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    auto ticks = std::make_shared<int>(0);
    std::string book = book_;
    auto answered = std::make_shared<QPointer<QFileDialog>>();
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, book, range, answered] {
      QWidget* w = QApplication::activeModalWidget();
      if (w && w->isVisible()) {
        if (auto* files = qobject_cast<QFileDialog*>(w)) {
          // The workbook's whole path goes into the name field: a chosen file is dropped
          // from that field when the folder's reading ends later on a loaded machine, and
          // accepting an empty field only opens the folder. A dialog still open is answered
          // again every half second, not at every tick, which would restart that reading.
          if (answered->data() != files || *ticks % 50 == 0) {
            *answered = files;
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
              name->setText(QString::fromStdString(book));
            else
              files->selectFile(QString::fromStdString(book));
            static_cast<QDialog*>(files)->accept();
          }
        } else if (auto* ranges = qobject_cast<CRangeNamesDlg*>(w)) {
          ranges->Combo()->setEditText(QString::fromStdString(range));
          ranges->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
          box->accept();
        } else if (auto* other = qobject_cast<QDialog*>(w)) {
          // An error box the test did not expect: close it so the test fails, not hangs.
          ADD_FAILURE() << "unexpected dialog " << other->windowTitle().toStdString();
          other->reject();
        }
      }
      // A minute: on a loaded machine the workbook dialog can take seconds to come up,
      // and once the answers stop it would wait for ever.
      if (++*ticks > 6000) {
        timer->stop();
        timer->deleteLater();
      }
    });
    timer->start();
    timer_ = timer;
  }
  void stopAnswering() {
    if (timer_) {
      timer_->stop();
      timer_->deleteLater();
    }
  }

  QPointer<QTimer> timer_;
  DialogsEngine engine_;
  CKESMOApp app_;
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("kesmo_sheet_" + std::to_string(::getpid()));
  std::filesystem::path saved_;
  std::string book_;
};

TEST_F(SpreadsheetCommands, WriteThenReadAModel) {
  CTextDoc* model = OpenNewTextWindow(KIND_MODEL);
  model->SetText("MODEL:\r\nMAX = 2 * X;\r\nX <= 4;\r\nEND");
  answerDialogs("A20:A29");
  app_.ExportModelToSpreadsheet();
  stopAnswering();
  settle();
  EXPECT_EQ(app_.m_strWorkbookPath, book_);
  EXPECT_EQ(app_.m_strRangeName, "A20:A29");
  EXPECT_EQ(std::filesystem::current_path(), dir_);

  answerDialogs("A20:A29");
  app_.ImportModelFromSpreadsheet();
  stopAnswering();
  settle();
  ASSERT_EQ(frame().CountChildWindows(), 2);
  CTextDoc* read = GetActiveTextDocument();
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read, model);
  EXPECT_EQ(read->GetText(), "MODEL:\r\nMAX = 2 * X;\r\nX <= 4;\r\nEND");  // no last line end
  EXPECT_TRUE(read->IsModified());
}

TEST_F(SpreadsheetCommands, CancellingTheWorkbookDialogDoesNothing) {
  dialogdriver::whenModal([](QWidget* files) { static_cast<QDialog*>(files)->reject(); });
  app_.ImportModelFromSpreadsheet();
  settle();
  EXPECT_EQ(frame().CountChildWindows(), 0);
  EXPECT_TRUE(app_.m_strRangeName.empty());
}

}  // namespace
