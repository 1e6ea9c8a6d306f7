// The application's window commands: new windows by the parameter FILFMT and by the New
// dialog, the tiling of the windows, and the status window's toggle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/config.h"
#include "engine/core/ksmtype.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/charts/stat_dlg.h"
#include "frontend/dialogs/parameter_snapshot.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/file_dialogs.h"
#include "frontend/documents/text_document.h"
#include "frontend/frame/main_frame.h"

namespace {
// Acts on the next modal dialog once it shows.
// The answer waits for the dialog: events processed on the way to it (before the dialog
// is shown) would otherwise take the answer, and the dialog would wait for ever.
void answerNextDialog(std::function<void(QDialog*)> act, int triesLeft = 500) {
    // The zero delay only queues the first look, so the caller can go on to open its dialog before
    // anything is checked. Later looks come 10 ms apart, and after 500 retries, about five
    // seconds, the wait ends without running the action.
    QTimer::singleShot(triesLeft == 500 ? 0 : 10, [act, triesLeft] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The action runs inside the dialog's own modal loop, so it has to accept or reject the
        // dialog; otherwise the command that opened it does not return.
        if (dialog != nullptr)
            act(dialog);
        else if (triesLeft > 0)
            answerNextDialog(act, triesLeft - 1);
    });
}

class AppCommands : public ::testing::Test {
protected:
    void SetUp() override {
        char program[] = "unit_frontend";
        char* argv[] = {program};
        ASSERT_TRUE(app.InitEngine(1, argv));
        frame = new CMainFrame();
        frame->OnCreate();
        g_pMainFrame = frame;
        app.m_pMainWnd = frame;
    }
    void TearDown() override {
        // Cleared before the windows close, so that no document asks to be saved with nobody there
        // to answer.
        for (CTextDoc* d : CTextDoc::Documents()) d->SetModifiedFlag(false);
        // TearDown runs even when the assertion in SetUp failed, and the frame is then still null.
        if (frame) frame->MdiArea()->closeAllSubWindows();
        // No event loop runs at this point, so the deletions that closing has queued are delivered
        // by hand, while the main frame still exists.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_pMainFrame = nullptr;
        delete frame.data();
    }
    // Starts from a snapshot of the current parameters, so recording it changes FILFMT and writes
    // the others back as they were. Parameter numbers count from 1 and the array from 0, hence the
    // subtraction.
    void setFileFormat(int value) {
        CKESMOTolerances snapshot(g_pState);
        snapshot.m_nValue[param::FILFMT - 1] = value;
        snapshot.Record();
    }
    int windows() const { return static_cast<int>(frame->MdiArea()->subWindowList().size()); }
    CKESMOApp app;
    // Turns null by itself if the frame is destroyed elsewhere, so the delete in TearDown cannot
    // free it twice.
    QPointer<CMainFrame> frame;
};
}  // namespace

TEST_F(AppCommands, NewWindowFollowsTheFileFormat) {
    const int kinds[] = {KIND_TEXT_MODEL, KIND_MODEL, KIND_OLDER_MODEL};
    for (int format = 0; format < 3; ++format) {
        setFileFormat(format);
        CTextDoc* doc = app.NewDefaultDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->DocumentKind(), kinds[format]);
    }
    // The loop ends with the format at 2, so 1 is set again. Changing the parameter opens no
    // window: the count stays at three, one for each pass.
    setFileFormat(1);
    EXPECT_EQ(windows(), 3);
}

TEST_F(AppCommands, NewDialogOpensTheChosenKind) {
    answerNextDialog([](QDialog* d) {
        auto* dialog = qobject_cast<CFileNewDlg*>(d);
        ASSERT_NE(dialog, nullptr);
        // Rows count from 0, so row 2 is the third entry, the data document checked below.
        dialog->List()->setCurrentRow(2);
        dialog->accept();
    });
    // Blocks until the dialog closes, which is why the answer has to be queued before this call.
    app.OnFileNewDialog();
    ASSERT_EQ(windows(), 1);
    auto* doc = qobject_cast<CTextDoc*>(CTextDoc::Documents().back());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->DocumentKind(), KIND_DATA);
    answerNextDialog([](QDialog* d) { d->reject(); });
    app.OnFileNewDialog();
    EXPECT_EQ(windows(), 1);
}

TEST_F(AppCommands, TileArrangesTheWindowsByTheChoice) {
    app.CreateDocumentOfKind(KIND_SCRIPT);
    app.CreateDocumentOfKind(KIND_DATA);
    frame->resize(800, 600);
    frame->show();
    // Lets the frame take its size and lay out its area first, because the test compares real
    // window positions after tiling.
    QApplication::processEvents();
    answerNextDialog([](QDialog* d) {
        auto* vertical = d->findChild<QRadioButton*>(QStringLiteral("1065"));
        if (vertical == nullptr) {
            // The control's name as the dialog gives it.
            for (QRadioButton* b : d->findChildren<QRadioButton*>())
                if (b->text() == QStringLiteral("&Vertical")) vertical = b;
        }
        ASSERT_NE(vertical, nullptr);
        vertical->setChecked(true);
        d->accept();
    });
    app.OnWindowTile();
    // Choice 1 stands for vertical tiling, the button set in the answer above.
    EXPECT_EQ(app.m_nTileChoice, 1);
    const QList<QMdiSubWindow*> list = frame->MdiArea()->subWindowList();
    ASSERT_EQ(list.size(), 2);
    // Side by side: the same top, one beside the other.
    EXPECT_EQ(list[0]->geometry().top(), list[1]->geometry().top());
    // Only a difference is required, as the test does not depend on which window lands on the
    // left.
    EXPECT_NE(list[0]->geometry().left(), list[1]->geometry().left());
    // Cancel keeps the last choice.
    answerNextDialog([](QDialog* d) { d->reject(); });
    app.OnWindowTile();
    EXPECT_EQ(app.m_nTileChoice, 1);
}

TEST_F(AppCommands, StatusWindowToggles) {
    app.m_pStatusWnd = new CStatDlg(frame);
    EXPECT_FALSE(app.m_pStatusWnd->isVisible());
    app.OnStatusWindow();
    // The window starts hidden, so the first command shows it and the second hides it again.
    EXPECT_TRUE(app.m_pStatusWnd->isVisible());
    app.OnStatusWindow();
    EXPECT_FALSE(app.m_pStatusWnd->isVisible());
}

TEST_F(AppCommands, CommandsByIdAndTheirStates) {
    EXPECT_TRUE(app.OnCommand(ID_FILE_NEW));
    EXPECT_EQ(windows(), 1);
    EXPECT_FALSE(app.OnCommand(12345));
    // The argument reads backwards: 0 marks the engine busy and 1 releases it. While it is busy
    // the three commands below are disabled.
    app.SetEngineBusy(0);
    EXPECT_FALSE(app.OnUpdateTakeCommands());
    EXPECT_FALSE(app.OnUpdateImportOlderModel());
    EXPECT_FALSE(app.OnUpdateOptions());
    app.SetEngineBusy(1);
    EXPECT_TRUE(app.OnUpdateTakeCommands());
    // Without the update library the entry is not checked.
    EXPECT_FALSE(app.OnUpdateAutoUpdate());
    // With no solve running the application's Solve does nothing.
    EXPECT_TRUE(app.OnCommand(ID_SOLVE));
}

TEST_F(AppCommands, TakeAndOpenThroughTheirFileDialogs) {
    const std::string folder = ::testing::TempDir() + "fe_app_files";
    std::filesystem::create_directories(folder);
    const std::string script = folder + "/run.ktf";
    const std::string model = folder + "/plan.ksm";
    std::ofstream(script) << "QUIT\n";
    std::ofstream(model) << "MIN = X;\nX >= 1;\n";
    // The dialogs move the process to the folder of the chosen file, so the starting directory is
    // kept to be restored at the end.
    const std::filesystem::path before = std::filesystem::current_path();

    auto choose = [](const std::string& path) {
        answerNextDialog([path](QDialog* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(QString::fromStdString(path));
            // QFileDialog declares accept as protected, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    const std::int32_t depth = g_pState->TAKEDEPTH;
    choose(script);
    app.OnTakeCommands();
    EXPECT_EQ(app.m_strLastFile, script);
    // With this flag set, RunEventLoop returns at once with an empty line instead of waiting for
    // typed input.
    EXPECT_EQ(app.m_bLineReady, 1);
    EXPECT_EQ(g_pState->TAKEDEPTH, depth + 1);

    // Cancel changes nothing.
    answerNextDialog([](QDialog* d) { d->reject(); });
    app.OnTakeCommands();
    // Still one above the starting depth: a cancelled dialog pushes no second script.
    EXPECT_EQ(g_pState->TAKEDEPTH, depth + 1);

    choose(model);
    app.OnFileOpen();
    bool opened = false;
    for (CTextDoc* d : CTextDoc::Documents())
        if (d->GetDisplayName() == "plan.ksm") opened = true;
    EXPECT_TRUE(opened);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder));
    // Has to come before the removal, or later tests would run in a directory that no longer
    // exists.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}
