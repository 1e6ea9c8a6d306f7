// What the callbacks and the status window ask of the application object, the main frame
// and the dialogs, in one place.
#pragma once

#include <cstdint>
#include <string>

class CKESMOApp;
class CStatDlg;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace applinks {
// The application the callbacks reach: CKESMOApp::Instance() unless another was named
// (null goes back to it). Lets a caller that made its own application object, before or
// without the program's start-up, stand in for the program.
void UseApplication(CKESMOApp* application);
CKESMOApp* Application();

// Dispatches the messages already queued for this thread; never waits. Nothing on any
// other thread than the user interface's.
void PumpPendingMessages();
void RunIdleProcessing();
// The application's solving flag, with the Solve button and the SOLVE pane.
void SetSolving(bool on);
// The choice of the calc-section interrupt dialog as an interrupt flag: 1, 4, or 0.
int AskCalcInterrupt(QWidget* parent);

// The status window, null when it does not exist.
CStatDlg* StatusWindow();
// The window dialogs belong to: the main window, or null.
QWidget* MainWindow();
// The area chart windows open in; null when there is none.
QMdiArea* DocumentArea();
// The main frame's find and replace, its repeat of the last find, and its commands; each
// does nothing when there is no main frame.
bool HasMainFrame();
void ShowFindReplace(bool replace);
void FindNextText();
void RunFrameCommand(int id);
// Shows or hides the browser column of a model window's splitter frame, loading the outline
// when it shows; nothing for another window.
void ToggleBrowserColumn(QMdiSubWindow* frame);
// The base name of the current model file; empty when there is none.
std::string CurrentModelName();

// Command loop and output path.
std::int32_t RunEventLoop(char* line, std::int32_t* length, std::int32_t* status);
bool HasCommandWindow();
void OpenCommandWindow();
void AppendOutput(const char* text, int newline, int now);
void FlushOutput();
bool IsCaptureActive();
bool CaptureListEmpty();
void StartOutputCapture();
// The newest capture block's text; empty without one.
std::string NewestCaptureText();
void DiscardCapturedOutput();
void SetErrorCapture(bool on);
bool ErrorCaptureOn();
// The command window's last line; empty without one.
std::string CommandWindowLastLine();
bool LogOpen();
// A script run that no one watches: no error dialogs (CKESMOApp::m_bUnattended).
bool Unattended();
void WriteLog(const char* text, std::size_t length);
void SetMemoryDisplay();
bool MemoryDisplayOn();

// Status bar, toolbar and engine activity.
void ShowStatusBar(bool show);
void BeginProgress(std::int32_t total, const char* text);
void StepProgress(std::int32_t done);
void EndProgress();
void LockPane0(const char* text);
void UnlockPane0(const char* text);
void UpdateSolveButtons(int delta);
void SetEngineBusy(int done);

// Dialogs; the text ones return false after Cancel.
void RunMoreDialog();
bool RunWarnDialog(const char* text);
int RunPauseDialog(const std::string& text);
bool RunResponseDialog(const std::string& prompt, std::string* answer);
bool RunRuntimeDataDialog(const std::string& prompt, const std::string& name, double* value);
// IDOK with the path, else false.
bool RunFileDialog(bool open, std::string* path);
void ShowAppMessage(int number);
void ShowErrorDialog(int number, const std::string& text);
void ShowKBestWindow();

// Windows and documents.
bool GoToModelLine(std::int32_t line);
void ReloadOutline();
// The active text window's document becomes an older-syntax model; false without one.
bool MarkActiveAsOlderModel();
void LoadModelWindow();
std::string ProgramFolder();
void AddSolutionVariable(const char* name, double value, double second);
void ResetSolutionVariables();
void GetPointerValues(int pointer, int count, double* destination);
void PutPointerValues(int pointer, int count, const double* source);
}  // namespace applinks
