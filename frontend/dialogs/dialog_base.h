// What the program's dialogs share: the OK and Cancel results, help by template id (the
// Help button and F1), and control names that carry the control ids.
#pragma once

#include <QDialog>
#include <QString>

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

class QBoxLayout;
class QPushButton;

// The object name of control `id`: "ctl" followed by the id.
QString ControlName(int id);

// A push button named for control `id`, added to `row`; only the default one answers Enter.
QPushButton* AddButton(QBoxLayout* row, int id, const QString& text, bool isDefault = false);
// OK (the default, control 1) and Cancel (control 2), closing `dialog` by accept and reject.
void AddOkCancel(QBoxLayout* row, QDialog* dialog, const QString& cancelText = QStringLiteral("Cancel"));

class CKesmoDialog : public QDialog {
    Q_OBJECT
public:
    CKesmoDialog(int templateId, QWidget* parent);

    int TemplateId() const { return m_nTemplateId; }
    // Runs the dialog modally: IDOK after OK, IDCANCEL after Cancel, Escape or the close box.
    virtual int DoModal();

public slots:
    void reject() override;
    // Help on this dialog: the main frame's help operation with 0x20000 plus the template id.
    void OnHelp();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_nTemplateId;
};
