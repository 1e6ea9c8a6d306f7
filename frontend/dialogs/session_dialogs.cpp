/*
 * Builds small modal dialogs whose callers set public members, call DoModal and read the outcome
 * from its return value or the members. DoModal refills the controls from the members on each
 * call, so one object can be shown repeatedly with new text or values. Input goes back into the
 * members only when the dialog closes with OK; the pause dialog instead records which of its two
 * buttons ended it.
 */
#include "frontend/dialogs/session_dialogs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "frontend/dialogs/field_exchange.h"

namespace {

QLabel* textLabel(int id) {
    auto* l = new QLabel;
    l->setObjectName(ControlName(id));
    l->setWordWrap(true);
    // Plain text keeps Qt from reading a message that contains tags or angle brackets as rich
    // text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

CMoreDlg::CMoreDlg(QWidget* parent) : CKesmoDialog(154, parent) {
    setWindowTitle(QString::fromStdString(ProductName()));
    auto* row = new QHBoxLayout(this);
    connect(AddButton(row, 1, QStringLiteral("...&More..."), true), &QPushButton::clicked, this,
            &CMoreDlg::accept);
}

CPauseDlg::CPauseDlg(QWidget* parent) : CKesmoDialog(1539, parent) {
    setWindowTitle(QString::fromStdString(ProductName()));
    auto* top = new QVBoxLayout(this);
    m_textLabel = textLabel(1000);
    top->addWidget(m_textLabel);
    auto* row = new QHBoxLayout;
    row->addStretch();
    connect(AddButton(row, 1, QStringLiteral("&Resume"), true), &QPushButton::clicked, this,
            &CPauseDlg::OnResume);
    connect(AddButton(row, 2, QStringLiteral("&Interrupt")), &QPushButton::clicked, this,
            &CPauseDlg::OnInterrupt);
    top->addLayout(row);
}

int CPauseDlg::DoModal() {
    m_textLabel->setText(QString::fromStdString(m_strText));
    // On the first run there is no stored position, and the placing is left to the toolkit.
    if (m_bPlaced) move(m_lastPos);
    CKesmoDialog::DoModal();
    // The base result is dropped: the handlers below have set m_nResult before closing.
    return m_nResult;
}

void CPauseDlg::OnResume() {
    m_nResult = kResume;
    done(IDOK);
}

// Calls done directly, because reject is overridden to resume and would turn the interrupt into
// its opposite.
void CPauseDlg::OnInterrupt() {
    m_nResult = kInterrupt;
    done(IDCANCEL);
}

// Closing the window is not a request to interrupt.
void CPauseDlg::reject() { OnResume(); }

// Resume, Interrupt and closing the window all end here, so the position is noted in one place,
// before the base class closes the window. pos and move both include the window frame, so the
// stored point can be used again as it is.
void CPauseDlg::done(int r) {
    m_lastPos = pos();
    m_bPlaced = true;
    CKesmoDialog::done(r);
}

CWarnDlg::CWarnDlg(QWidget* parent, const std::string& text)
    : CKesmoDialog(167, parent), m_strText(text) {
    setWindowTitle(QStringLiteral("Kesmo Warning"));
    auto* top = new QVBoxLayout(this);
    m_textLabel = textLabel(1000);
    top->addWidget(m_textLabel);
    auto* row = new QHBoxLayout;
    row->addStretch();
    AddOkCancel(row, this);
    top->addLayout(row);
}

int CWarnDlg::DoModal() {
    // Set here and not in the constructor, so that a change to m_strText between runs is shown.
    m_textLabel->setText(QString::fromStdString(m_strText));
    return CKesmoDialog::DoModal();
}

CRuntimeDataDlg::CRuntimeDataDlg(QWidget* parent) : CKesmoDialog(1541, parent) {
    setWindowTitle(QStringLiteral("Kesmo Runtime Input"));
    auto* top = new QVBoxLayout(this);
    m_promptLabel = textLabel(1001);
    m_nameLabel = textLabel(1002);
    m_valueEdit = new QLineEdit;
    m_valueEdit->setObjectName(ControlName(1003));
    top->addWidget(m_promptLabel);
    top->addWidget(m_nameLabel);
    top->addWidget(m_valueEdit);
    auto* row = new QHBoxLayout;
    row->addStretch();
    AddOkCancel(row, this);
    top->addLayout(row);
}

int CRuntimeDataDlg::DoModal() {
    m_promptLabel->setText(QString::fromStdString(m_strPrompt));
    m_nameLabel->setText(QString::fromStdString(m_strName));
    // Fifteen digits show 0.1 as 0.1; seventeen would show 0.10000000000000001.
    m_valueEdit->setText(QString::number(m_dValue, 'g', 15));
    return CKesmoDialog::DoModal();
}

void CRuntimeDataDlg::accept() {
    double value = 0.0;
    // When the field is refused the dialog stays open and m_dValue keeps its earlier value.
    if (!ReadRealField(this, m_valueEdit, &value)) return;
    m_dValue = value;
    CKesmoDialog::accept();
}

CTileDlg::CTileDlg(QWidget* parent) : CKesmoDialog(155, parent) {
    setWindowTitle(QStringLiteral("Tile Windows"));
    auto* group = new QGroupBox;
    auto* radios = new QVBoxLayout(group);
    m_group = new QButtonGroup(this);
    auto* horizontal = new QRadioButton(QStringLiteral("H&orizontal"));
    horizontal->setObjectName(ControlName(1064));
    auto* vertical = new QRadioButton(QStringLiteral("&Vertical"));
    vertical->setObjectName(ControlName(1065));
    // The group ids 0 and 1 are the values of m_nChoice, while 1064 and 1065 only name the
    // controls.
    m_group->addButton(horizontal, 0);
    m_group->addButton(vertical, 1);
    radios->addWidget(horizontal);
    radios->addWidget(vertical);
    auto* row = new QVBoxLayout;
    AddOkCancel(row, this);
    row->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addWidget(group);
    top->addLayout(row);
}

int CTileDlg::DoModal() {
    // Starting from m_nChoice also undoes a selection that was made and then cancelled in an
    // earlier run. A value without a button is skipped.
    if (QAbstractButton* b = m_group->button(m_nChoice)) b->setChecked(true);
    const int result = CKesmoDialog::DoModal();
    if (result == IDOK && m_group->checkedId() >= 0) m_nChoice = m_group->checkedId();
    return result;
}
