/*
 * Reports a numbered message, either in a modal dialog or, in an unattended run, as program
 * output. ShowAppMessage looks up its text and joins the same path in ShowErrorDialog. The dialog
 * disables the main window's toolbars while it exists, and its destructor enables them again. Its
 * text is stored with doubled ampersands, which Copy uses as they are and the label turns back
 * into single ones.
 */
#include "frontend/dialogs/error_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstdio>
#include <new>

#include "engine/reports/value_access.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/charts/stat_dlg.h"
#include "frontend/dialogs/app_messages.h"
#include "frontend/dialogs/help_viewer.h"

namespace {

constexpr int kSolveDepthCode = 85;
constexpr int kUnmappedErrorTopic = 6017;

// "A&B" becomes "A&&B"; singleAmpersands undoes it.
std::string doubleAmpersands(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

std::string singleAmpersands(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Skips the second of a pair, so "&&&&" gives "&&" and a lone "&" stays. Text that went
        // through doubleAmpersands therefore comes back unchanged.
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
    }
    return out;
}

// While a numbered message is up, the toolbar's commands would start engine work under it.
void enableToolbars(bool on) {
    CKESMOApp* app = applinks::Application();
    // With no application or main window there are no toolbars to switch, and the dialog still
    // works.
    if (app == nullptr || app->m_pMainWnd.isNull()) return;
    for (QToolBar* bar : app->m_pMainWnd->findChildren<QToolBar*>()) bar->setEnabled(on);
}

int engineSolveDepth() {
    if (g_pState == nullptr) return 0;
    // The engine call takes its arguments by address. value starts at 0, so a call that leaves it
    // alone reads as depth 0, the same as having no engine state.
    std::int32_t direction = 0, code = kSolveDepthCode, value = 0;
    double real = 0.0;
    LINKTOKESM(g_pPool, g_pState, &direction, &code, &real, &value);
    return value;
}

void okBox(QWidget* parent, const char* text) {
    QMessageBox::warning(parent, QStringLiteral("KESMO Error Message"), QString::fromLatin1(text),
                         QMessageBox::Ok);
}

}  // namespace

CErrorDlg::CErrorDlg(int number, std::string text, QWidget* parent)
    : CKesmoDialog(137, parent), m_nErrorCode(number), m_strErrorText(doubleAmpersands(text)) {
    // Done before the controls are built; the destructor is the counterpart, so the toolbars come
    // back whichever button closes the dialog.
    enableToolbars(false);
    setWindowTitle(QStringLiteral("KESMO Error Message"));

    auto* codeBox = new QGroupBox(QStringLiteral("Error Code:"));
    codeBox->setObjectName(ControlName(1015));
    auto* codeLayout = new QVBoxLayout(codeBox);
    auto* code = new QLabel(QString::number(m_nErrorCode));
    code->setObjectName(ControlName(1014));
    code->setAlignment(Qt::AlignCenter);
    codeLayout->addWidget(code);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(codeBox);
    buttonRow->addStretch();
    auto button = [&](int id, const char* label) {
        auto* b = new QPushButton(QString::fromLatin1(label));
        b->setObjectName(ControlName(id));
        // With auto-default off, focus on Copy or Explain does not take Enter away from OK.
        b->setAutoDefault(false);
        buttonRow->addWidget(b, 0, Qt::AlignTop);
        return b;
    };
    // Right to left: OK, Explain, Copy, Interrupt.
    m_btnInterrupt = button(10, "&Interrupt");
    QPushButton* copy = button(11, "&Copy");
    QPushButton* explain = button(9, "&Explain");
    QPushButton* ok = button(1, "OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CErrorDlg::accept);
    connect(explain, &QPushButton::clicked, this, &CErrorDlg::OnExplain);
    connect(copy, &QPushButton::clicked, this, &CErrorDlg::OnCopy);
    connect(m_btnInterrupt, &QPushButton::clicked, this, &CErrorDlg::OnInterrupt);

    auto* textBox = new QGroupBox(QStringLiteral("Error Text:"));
    textBox->setObjectName(ControlName(1016));
    auto* textLayout = new QVBoxLayout(textBox);
    // The label shows text literally; the doubled form is what the copy carries.
    auto* message = new QLabel(QString::fromStdString(singleAmpersands(m_strErrorText)));
    message->setObjectName(ControlName(1012));
    // Keeps Qt from treating a message that contains tags as rich text.
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for ten lines, measured in the font the label has before OnInitDialog sets the fixed
    // one.
    message->setMinimumHeight(10 * message->fontMetrics().lineSpacing());
    textLayout->addWidget(message);

    auto* top = new QVBoxLayout(this);
    top->addLayout(buttonRow);
    top->addWidget(textBox);

    // Has to come last: it finds the two labels by name, and they become descendants of the dialog
    // only when top takes in their layouts.
    OnInitDialog();
}

CErrorDlg::~CErrorDlg() { enableToolbars(true); }

void CErrorDlg::OnInitDialog() {
    CKESMOApp* app = applinks::Application();
    // A missing status window counts as no interrupt requested.
    const bool flagRaised = app != nullptr && !app->m_pStatusWnd.isNull() &&
                            app->m_pStatusWnd->m_nInterrupt != 0;
    // Interrupt is offered from a solve depth of 2 on, so at depth 0 or 1 it stays hidden. It is
    // also hidden once the flag is up, as a second request would add nothing.
    m_btnInterrupt->setVisible(engineSolveDepth() > 1 && !flagRaised);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    findChild<QLabel*>(ControlName(1014))->setFont(fixed);
    findChild<QLabel*>(ControlName(1012))->setFont(fixed);
}

int CErrorDlg::GetHelpTopic() const {
    // The plain sum would send 9999 to topic 14999.
    return m_nErrorCode == 9999 ? kUnmappedErrorTopic : m_nErrorCode + 5000;
}

void CErrorDlg::OnExplain() {
    CKESMOApp* app = applinks::Application();
    HtmlHelp(this, app != nullptr ? app->m_strHelpFile : std::string(), HH_HELP_CONTEXT,
             static_cast<std::uintptr_t>(GetHelpTopic()));
}

void CErrorDlg::OnInterrupt() {
    CKESMOApp* app = applinks::Application();
    // The request goes through the status window; without one the button only closes the dialog.
    // Either way the dialog ends as if OK had been pressed.
    if (app != nullptr && !app->m_pStatusWnd.isNull()) app->m_pStatusWnd->OnInterrupt();
    accept();
}

std::string CErrorDlg::ClipboardText() const {
    const std::string dashes(80, '-');
    // The longest result, with an 11-character negative number, is 25 characters plus the final
    // zero.
    char code[32];
    // The number is padded to five places, so 42 gives " [Error Code:   42]".
    std::snprintf(code, sizeof code, " [Error Code:%5d]", m_nErrorCode);
    // The closing dashes follow the text directly, so they start a new line only if the text ends
    // with one.
    return dashes + "\r\n" + code + "\r\n\r\n" + m_strErrorText + dashes;
}

void CErrorDlg::OnCopy() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        okBox(this, "Cannot open the Clipboard");
        return;
    }
    clipboard->clear();
    // clear and setText return no result, so reading the clipboard back is how a failure is
    // noticed, here and after the text is set.
    if (!clipboard->text().isEmpty()) {
        okBox(this, "Cannot empty the Clipboard");
        return;
    }
    QString text;
    // The old contents are already gone here, so running out of memory leaves the clipboard empty
    // and tells the user.
    try {
        text = QString::fromStdString(ClipboardText());
    } catch (const std::bad_alloc&) {
        okBox(this, "Unable to set Clipboard data");
        return;
    }
    clipboard->setText(text);
    if (clipboard->text() != text) okBox(this, "Unable to set Clipboard data");
}

void CKESMOApp::ShowErrorDialog(int number, const std::string& text) {
    if (m_bUnattended != 0) {
        // No one could answer a dialog: the text goes where the rest of the run's output goes.
        AppendOutput(text.c_str(), 1, 0);
        FlushOutput();
        return;
    }
    // A widget that still grabs the mouse would receive the clicks meant for the dialog's buttons.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    // The dialog lives on the stack, so the toolbars are enabled again when this function returns.
    CErrorDlg dialog(number, text, m_pMainWnd.data());
    dialog.DoModal();
}

void CKESMOApp::ShowAppMessage(int number, const std::string& path) {
    ShowErrorDialog(number, AppMessageText(number, path));
}
