/*
 * Gives dialogs their shared buttons, result codes and F1 help. AddOkCancel wires the buttons to
 * accept and reject, and DoModal turns the result of exec into one of two codes.
 */
#include "frontend/dialogs/dialog_base.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "frontend/dialogs/help_topics.h"
#include "frontend/dialogs/help_viewer.h"

QString ControlName(int id) { return QStringLiteral("ctl%1").arg(id); }

QPushButton* AddButton(QBoxLayout* row, int id, const QString& text, bool isDefault) {
    auto* b = new QPushButton(text);
    b->setObjectName(ControlName(id));
    b->setDefault(isDefault);
    // Qt makes buttons in a dialog auto-default, so a focused one would otherwise take Enter.
    b->setAutoDefault(isDefault);
    row->addWidget(b);
    return b;
}

void AddOkCancel(QBoxLayout* row, QDialog* dialog, const QString& cancelText) {
    QObject::connect(AddButton(row, 1, QStringLiteral("OK"), true), &QPushButton::clicked, dialog,
                     &QDialog::accept);
    QObject::connect(AddButton(row, 2, cancelText), &QPushButton::clicked, dialog,
                     &QDialog::reject);
}

CKesmoDialog::CKesmoDialog(int templateId, QWidget* parent)
    : QDialog(parent), m_nTemplateId(templateId) {
    setObjectName(QStringLiteral("dlg%1").arg(templateId));
}

// Any result other than IDOK counts as a cancel.
int CKesmoDialog::DoModal() { return exec() == IDOK ? IDOK : IDCANCEL; }

// Closes with 2 instead of Qt's own 0 for a rejected dialog.
void CKesmoDialog::reject() { done(IDCANCEL); }

void CKesmoDialog::OnHelp() {
    ShowHelpForId(nullptr, kDialogHelpBase + static_cast<std::uint32_t>(m_nTemplateId));
}

void CKesmoDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}
