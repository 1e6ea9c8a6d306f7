// Start-up trace, taking a command file, the compound-file test and a model window filled
// from the engine's model text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/ksmtype.h"
#include "engine/core/model_text.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/text_document.h"
#include "frontend/frame/main_frame.h"

namespace {
// Checks the application object from three sides: the start-up trace, the compound-file test, and
// an engine session that takes a command file and fills a model window. The two helpers move whole
// files as raw bytes, so line ends survive and texts compare exactly. Each test keeps its own
// scratch file in the temp directory and removes it at the end. The session test depends on its
// order: the engine is started before its state and pool are used, and the frame exists before a
// model window is loaded.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Opening the stream truncates, so each call replaces the file; an empty text leaves an existing
// file of zero bytes.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}
}  // namespace

TEST(AppStartup, TraceWritesOneCheckpointPerLine) {
    CKESMOApp app;
    const std::string path = ::testing::TempDir() + "fe_app_trace.log";
    app.m_strTraceFile = path;
    app.TraceStartup(100);  // off: nothing written
    // A file that cannot be opened also reads as empty.
    EXPECT_EQ(readFile(path), "");
    app.m_bTraceStartup = 1;
    // The first checkpoint must replace this old content and the later ones append, which leaves
    // exactly three lines.
    writeFile(path, "stale\n");
    app.TraceStartup(100);
    app.TraceStartup(142);
    app.TraceStartup(250);
    EXPECT_EQ(readFile(path), "100\n142\n250\n");
    std::remove(path.c_str());
}

TEST(AppStartup, CompoundFileByFirstByte) {
    const std::string path = ::testing::TempDir() + "fe_app_compound.km4";
    writeFile(path, std::string("\xD0\xCF\x11\xE0", 4));
    EXPECT_EQ(CKESMOApp::IsCompoundFile(path.c_str()), 1);
    writeFile(path, "MODEL:\n");
    EXPECT_EQ(CKESMOApp::IsCompoundFile(path.c_str()), 0);
    writeFile(path, "");
    EXPECT_EQ(CKESMOApp::IsCompoundFile(path.c_str()), 0);
    std::remove(path.c_str());
    EXPECT_EQ(CKESMOApp::IsCompoundFile(path.c_str()), 0);
}

TEST(AppStartup, EngineSessionTakesFilesAndFillsModelWindows) {
    CKESMOApp app;
    char program[] = "unit_frontend";
    char* argv[] = {program};
    ASSERT_TRUE(app.InitEngine(1, argv));
    ASSERT_NE(g_pState, nullptr);

    // A take pushes the file on the engine's stack and hands the loop an empty line.
    const std::string script = ::testing::TempDir() + "fe_app_take.ktf";
    writeFile(script, "QUIT\n");
    // Taken before the call, so the check is a rise of one from any starting depth.
    const std::int32_t depth = g_pState->TAKEDEPTH;
    app.TakeCommandsFile(script.c_str());
    EXPECT_EQ(app.m_strLastFile, script);
    EXPECT_EQ(app.m_bLineReady, 1);
    EXPECT_EQ(g_pState->TAKEDEPTH, depth + 1);

    auto* frame = new CMainFrame();
    frame->OnCreate();
    g_pMainFrame = frame;
    app.m_pMainWnd = frame;
    // No model text yet: an empty window and 0.
    EXPECT_EQ(app.LoadModelWindow(0), 0);
    const char text[] = "MIN = X + Y;\r\nX >= 1;\r\nY >= 2;";
    // The length leaves out the closing NUL: 30 bytes for these three lines.
    std::int32_t n = static_cast<std::int32_t>(sizeof text - 1);
    LOADMODEL(g_pPool, g_pState, text, &n);
    app.m_strLastFile = ::testing::TempDir() + "plan.km4";
    EXPECT_EQ(app.LoadModelWindow(1), 1);
    CTextDoc* doc = nullptr;
    for (CTextDoc* d : CTextDoc::Documents())
        if (d->DocumentKind() == KIND_MODEL && !d->GetText().empty()) doc = d;
    ASSERT_NE(doc, nullptr);
    // The last line was loaded without a line end; the window's text has CR LF after each line,
    // the last included.
    EXPECT_EQ(doc->GetText(), "MIN = X + Y;\r\nX >= 1;\r\nY >= 2;\r\n");
    // Filling the window also turns plan.km4 into plan.ksm, both as the last file and as the
    // window's name.
    EXPECT_EQ(app.m_strLastFile, ::testing::TempDir() + "plan.ksm");
    EXPECT_EQ(doc->GetDisplayName(), "plan.ksm");

    // Flags are cleared first so that no document is closed as modified.
    for (CTextDoc* d : CTextDoc::Documents()) d->SetModifiedFlag(false);
    frame->MdiArea()->closeAllSubWindows();
    // Deletions posted by the closing are carried out here, while the frame still exists.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_pMainFrame = nullptr;
    delete frame;
    std::remove(script.c_str());
}
