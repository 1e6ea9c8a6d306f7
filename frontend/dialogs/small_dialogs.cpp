/*
 * Builds small modal dialogs in code: database login, text answer, line number, block count,
 * interrupt choice and file selection. In most of them DoModal copies members into the controls,
 * runs the dialog and leaves the outcome in the members for the caller. Where input is checked,
 * the OK handler returns without closing the dialog when the value is refused. The login dialog
 * exchanges its values with the engine instead, through DBUSER, once in the constructor and again
 * on OK. The file dialog wraps Qt's own and translates filter strings and flags in the Windows
 * style.
 */
#include "frontend/dialogs/small_dialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstring>
#include <string.h>

#include "engine/core/command_processor.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/dialogs/field_exchange.h"

namespace {

// The object name is derived from the control id, so that a control can be looked up by number, as
// CGetrspDlg::DoModal does with its prompt.
QLineEdit* namedEdit(int id) {
    auto* e = new QLineEdit;
    e->setObjectName(ControlName(id));
    return e;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Database user.

CDBUserDlg::CDBUserDlg(QWidget* parent, KSMTYPE* state)
    : CKesmoDialog(203, parent), m_pState(state != nullptr ? state : g_pState) {
    setWindowTitle(QStringLiteral("Database User Info"));
    // Without an engine the fields start from the members as they are, and accept skips its call
    // too.
    if (m_pState != nullptr) {
        char user[128] = {};
        char password[128] = {};
        // Direction 0 fetches: the buffers go in zeroed and are read afterwards. accept passes 1
        // with filled buffers to store them.
        std::int32_t direction = 0;
        DBUSER(m_pState, &direction, user, password);
        m_strUserId = user;
        m_strPassword = password;
        // explicit_bzero is used because a compiler may drop a plain memset on a buffer that is
        // not read again. It clears this stack copy only; m_strPassword still holds the text.
        explicit_bzero(password, sizeof password);
    }
    auto* group = new QGroupBox;
    auto* fields = new QVBoxLayout(group);
    fields->addWidget(new QLabel(QStringLiteral("User ID:")));
    m_userEdit = namedEdit(1195);
    m_userEdit->setMaxLength(kMaxChars);
    m_userEdit->setText(QString::fromStdString(m_strUserId));
    fields->addWidget(m_userEdit);
    fields->addWidget(new QLabel(QStringLiteral("Password:")));
    m_passwordEdit = namedEdit(1196);
    m_passwordEdit->setMaxLength(kMaxChars);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setText(QString::fromStdString(m_strPassword));
    fields->addWidget(m_passwordEdit);

    auto* buttons = new QVBoxLayout;
    AddOkCancel(buttons, this, QStringLiteral("&Cancel"));
    connect(AddButton(buttons, 1197, QStringLiteral("&Help")), &QPushButton::clicked, this,
            &CDBUserDlg::OnHelp);
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addWidget(group);
    top->addLayout(buttons);
}

CDBUserDlg::~CDBUserDlg() {
    // The password should not outlive the dialog in memory it no longer needs.
    explicit_bzero(m_strPassword.data(), m_strPassword.size());
}

// The members are updated even without an engine, so the caller can read them after OK in either
// case.
void CDBUserDlg::accept() {
    m_strPassword = m_passwordEdit->text().left(kMaxChars).toStdString();
    m_strUserId = m_userEdit->text().left(kMaxChars).toStdString();
    if (m_pState != nullptr) {
        char user[128] = {};
        char password[128] = {};
        // At most 127 bytes are copied into a zeroed buffer of 128, so the last byte stays zero
        // and the text is terminated. The bound counts UTF-8 bytes, whereas kMaxChars limits
        // characters in the field, and a letter outside ASCII takes two or more bytes.
        std::memcpy(user, m_strUserId.c_str(), std::min<std::size_t>(m_strUserId.size(), 127));
        std::memcpy(password, m_strPassword.c_str(),
                    std::min<std::size_t>(m_strPassword.size(), 127));
        std::int32_t direction = 1;
        DBUSER(m_pState, &direction, user, password);
        explicit_bzero(password, sizeof password);
    }
    CKesmoDialog::accept();
}

// ---------------------------------------------------------------------------------------
// Text response.

CGetrspDlg::CGetrspDlg(QWidget* parent) : CKesmoDialog(168, parent) {
    setWindowTitle(QString::fromStdString(ProductName()));
    auto* top = new QVBoxLayout(this);
    auto* prompt = new QLabel;
    prompt->setObjectName(ControlName(1124));
    prompt->setWordWrap(true);
    prompt->setTextFormat(Qt::PlainText);
    // Room for three lines is kept even for a short prompt.
    prompt->setMinimumHeight(3 * prompt->fontMetrics().lineSpacing());
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(prompt);
    m_answerEdit = namedEdit(1073);
    m_answerEdit->setMaxLength(kMaxChars);
    top->addWidget(m_answerEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AddOkCancel(buttons, this, QStringLiteral("&Cancel"));
    top->addLayout(buttons);
}

int CGetrspDlg::DoModal() {
    // The label has no member of its own and is found by name. The id must match the one set in
    // the constructor, because the pointer is used without a null test.
    findChild<QLabel*>(ControlName(1124))->setText(QString::fromStdString(m_strPrompt));
    // The previous response is offered as the starting text, cut to what the field accepts. After
    // Cancel m_strResponse is left as it was.
    m_answerEdit->setText(QString::fromStdString(m_strResponse).left(kMaxChars));
    const int result = CKesmoDialog::DoModal();
    if (result == IDOK) m_strResponse = m_answerEdit->text().toStdString();
    return result;
}

// ---------------------------------------------------------------------------------------
// Go to line.

CGoToDlg::CGoToDlg(QWidget* parent, int line, int maxLine)
    : CKesmoDialog(134, parent), m_nLine(line), m_nMaxLine(maxLine) {
    setWindowTitle(QStringLiteral("Go To Line"));
    auto* group = new QGroupBox;
    auto* fields = new QVBoxLayout(group);
    fields->addWidget(new QLabel(QStringLiteral("Go to line number:")));
    auto* editRow = new QHBoxLayout;
    m_lineEdit = namedEdit(1005);
    // The validator admits digits only, so no minus sign can be typed, but it lets the field be
    // empty and knows no upper bound. accept therefore still checks the range.
    m_lineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    // The line edit has the focus and gets the arrow keys first; the filter lets the dialog see
    // them before it does.
    m_lineEdit->installEventFilter(this);
    editRow->addWidget(m_lineEdit);
    auto* upDown = new QWidget;
    upDown->setObjectName(ControlName(1004));
    auto* arrows = new QVBoxLayout(upDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    auto* up = new QToolButton;
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton;
    down->setArrowType(Qt::DownArrow);
    arrows->addWidget(up);
    arrows->addWidget(down);
    // The arrow buttons and the arrow keys share StepLine, so both wrap in the same way.
    connect(up, &QToolButton::clicked, this, [this] { StepLine(1); });
    connect(down, &QToolButton::clicked, this, [this] { StepLine(-1); });
    editRow->addWidget(upDown);
    fields->addLayout(editRow);

    auto* buttons = new QVBoxLayout;
    AddOkCancel(buttons, this, QStringLiteral("&Cancel"));
    connect(AddButton(buttons, 3, QStringLiteral("&Top")), &QPushButton::clicked, this,
            &CGoToDlg::OnTop);
    connect(AddButton(buttons, 4, QStringLiteral("&Bottom")), &QPushButton::clicked, this,
            &CGoToDlg::OnBottom);
    connect(AddButton(buttons, 5, QStringLiteral("&Help")), &QPushButton::clicked, this,
            &CGoToDlg::OnHelp);
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addWidget(group);
    top->addLayout(buttons);
}

int CGoToDlg::DoModal() {
    m_lineEdit->setText(QString::number(m_nLine));
    // The current number is selected, so that typing a new one replaces it.
    m_lineEdit->selectAll();
    m_lineEdit->setFocus();
    return CKesmoDialog::DoModal();
}

void CGoToDlg::accept() {
    int value = 0;
    // The line must lie between 1 and m_nMaxLine. A refused entry keeps the dialog open and
    // m_nLine unchanged.
    if (!ReadIntegerField(this, m_lineEdit, 1, m_nMaxLine, &value)) return;
    m_nLine = value;
    CKesmoDialog::accept();
}

// Top and Bottom choose a line and close at once through done. They bypass accept, so whatever
// stands in the field is neither read nor checked.
void CGoToDlg::OnTop() {
    m_nLine = 1;
    done(IDOK);
}

void CGoToDlg::OnBottom() {
    m_nLine = m_nMaxLine;
    done(IDOK);
}

// Moves the number in the field and wraps at both ends. With 10 lines, up from 10 gives 11 and so
// 1, while down from 1 gives 0 and so 10. Only the text changes; m_nLine waits for accept.
void CGoToDlg::StepLine(int delta) {
    bool ok = false;
    long long v = m_lineEdit->text().toLongLong(&ok);
    // Empty text, or a number too long for long long, counts as 1 before the step, so up from an
    // empty field gives 2 when there are that many lines.
    if (!ok) v = 1;
    v += delta;
    // A typed number far above the end also lands on 1: with 10 lines, down from 500 gives 499 and
    // then 1.
    if (v > m_nMaxLine) v = 1;
    if (v < 1) v = m_nMaxLine;
    m_lineEdit->setText(QString::number(v));
}

bool CGoToDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_lineEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            StepLine(key == Qt::Key_Up ? 1 : -1);
            // Returning true consumes the key, so the line edit does not handle it as well.
            return true;
        }
    }
    return CKesmoDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Number of blocks.

CBlocksDlg::CBlocksDlg(QWidget* parent) : CKesmoDialog(237, parent) {
    setWindowTitle(QStringLiteral("Number of Blocks"));
    auto* group = new QGroupBox;
    auto* fields = new QVBoxLayout(group);
    fields->addWidget(new QLabel(QStringLiteral("Number of blocks:")));
    m_blocksEdit = namedEdit(1241);
    fields->addWidget(m_blocksEdit);
    auto* buttons = new QVBoxLayout;
    // The buttons are added one by one here because OK has to run OnBnClickedOk, which does the
    // range check.
    connect(AddButton(buttons, 1, QStringLiteral("OK"), true), &QPushButton::clicked, this,
            &CBlocksDlg::OnBnClickedOk);
    connect(AddButton(buttons, 2, QStringLiteral("Cancel")), &QPushButton::clicked, this,
            &CBlocksDlg::reject);
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addWidget(group);
    top->addLayout(buttons);
}

int CBlocksDlg::DoModal() {
    m_blocksEdit->setText(QString::number(m_nBlocks));
    return CKesmoDialog::DoModal();
}

bool CBlocksDlg::ExchangeFromControls() {
    int value = 0;
    // The whole int range is allowed at this stage, so that a number below 1 gets the more
    // specific message in OnBnClickedOk.
    if (!ReadIntegerField(this, m_blocksEdit, INT_MIN, INT_MAX, &value)) return false;
    m_nBlocks = value;
    return true;
}

void CBlocksDlg::OnBnClickedOk() {
    if (!ExchangeFromControls()) return;
    // For 0 or a negative number control falls through to the warning and the dialog stays open.
    if (m_nBlocks >= 1) {
        CKesmoDialog::accept();
        return;
    }
    QMessageBox::warning(this, QString::fromStdString(ProductName()),
                         QStringLiteral("Invalid block value (must be greater than 0)."),
                         QMessageBox::Ok);
}

// ---------------------------------------------------------------------------------------
// Interrupting a calc section.

CIntCalcDlg::CIntCalcDlg(QWidget* parent) : CKesmoDialog(301, parent) {
    setWindowTitle(QStringLiteral(" Interrupt Calc Section"));
    auto* groupBox = new QGroupBox;
    auto* radios = new QVBoxLayout(groupBox);
    m_group = new QButtonGroup(this);
    const struct {
        int id;
        const char* text;
    } choices[] = {{1276, "Interrupt both Solver and Calc script"},
                   {1277, "Interrupt Solver but continue Calc script"},
                   {1261, "Don't interrupt"}};
    // A button's group id is its position in choices, 0 to 2, and that is what m_nChoice holds.
    // Reordering the entries changes what a stored choice means.
    int index = 0;
    for (const auto& c : choices) {
        auto* r = new QRadioButton(QString::fromLatin1(c.text));
        r->setObjectName(ControlName(c.id));
        m_group->addButton(r, index++);
        radios->addWidget(r);
    }
    // The cast is valid because the group holds radio buttons only.
    m_btnInterruptBoth = static_cast<QRadioButton*>(m_group->button(0));
    auto* buttons = new QVBoxLayout;
    AddOkCancel(buttons, this);
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addWidget(groupBox);
    top->addLayout(buttons);
}

int CIntCalcDlg::DoModal() {
    // The first button is checked as a fallback. If m_nChoice names a button, checking that one
    // clears the first, as the group is exclusive; otherwise the first stays. One button is thus
    // checked when checkedId is read, and it cannot give -1.
    m_btnInterruptBoth->setChecked(true);
    if (QAbstractButton* b = m_group->button(m_nChoice)) b->setChecked(true);
    const int result = CKesmoDialog::DoModal();
    if (result == IDOK) m_nChoice = m_group->checkedId();
    return result;
}

// ---------------------------------------------------------------------------------------
// File dialog.

namespace {
// These are the bit values of the Windows open-file flags, so callers can pass the usual
// combinations. Only these two bits are looked at.
constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;
constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
}  // namespace

// Turns description and pattern pairs separated by bars into Qt name filters. "Text
// (*.txt)|*.txt;*.log|All|*.*||" gives "Text (*.txt *.log)" and "All (*)".
QStringList ConvertFileFilter(const std::string& filter) {
    QStringList out;
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    // The step of two walks the pairs, and a last part without a partner is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // The double bar that ends such a string yields an empty description, which stops the
        // loop.
        if (description.isEmpty()) break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");  // every file, dot or not
        }
        // The description may already show its patterns; the toolkit reads the last group.
        if (description.endsWith(QLatin1Char(')'))) {
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            // A description that consists only of a bracketed part has its bracket at 0 and is
            // kept, since cutting it would leave no text.
            if (open > 0) description = description.left(open).trimmed();
        }
        out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
    }
    return out;
}

CFileDialog2::CFileDialog2(bool openFileDialog, const std::string& defaultExt,
                           const std::string& fileName, unsigned flags, const std::string& filter,
                           QWidget* parent)
    : QFileDialog(parent), m_filters(ConvertFileFilter(filter)) {
    // Qt wants this option set before other properties of the dialog are changed, so it comes
    // first.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(openFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Only an open dialog with the must-exist flag insists on an existing file; the others accept
    // a new name.
    setFileMode(openFileDialog && (flags & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile
                                                                   : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so a save dialog without the prompt flag has to turn
    // the question off.
    if (!openFileDialog && (flags & OFN_OVERWRITEPROMPT) == 0)
        setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!defaultExt.empty()) setDefaultSuffix(QString::fromStdString(defaultExt));
    if (!m_filters.isEmpty()) setNameFilters(m_filters);
    if (!fileName.empty()) selectFile(QString::fromStdString(fileName));
}

// The fields of m_ofn are applied here and not in the constructor, so callers can fill them in
// after creating the dialog. An empty title or directory leaves the toolkit's own.
int CFileDialog2::DoModal() {
    if (!m_ofn.lpstrTitle.empty()) setWindowTitle(QString::fromStdString(m_ofn.lpstrTitle));
    if (!m_ofn.lpstrInitialDir.empty())
        setDirectory(QString::fromStdString(m_ofn.lpstrInitialDir));
    // nFilterIndex counts from 1, so 2 selects m_filters[1]. With 0 or a number past the end the
    // toolkit's selection stands.
    if (m_ofn.nFilterIndex >= 1 && m_ofn.nFilterIndex <= m_filters.size())
        selectNameFilter(m_filters[m_ofn.nFilterIndex - 1]);
    const int result = exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    // Written back after Cancel too, so the caller sees the filter last selected either way.
    m_ofn.nFilterIndex = GetFilterIndex();
    return result;
}

std::string CFileDialog2::GetPathName() const {
    const QStringList files = selectedFiles();
    // Only the first selected file is returned; an empty string means that there is none.
    return files.isEmpty() ? std::string() : files.front().toStdString();
}

int CFileDialog2::GetFilterIndex() const {
    // The lookup compares the full filter text with the list given to the dialog and adds 1 to the
    // position. Equal entries give the first of them, and an unknown text or an empty list gives
    // 1.
    const qsizetype i = m_filters.indexOf(selectedNameFilter());
    return i < 0 ? 1 : static_cast<int>(i) + 1;
}
