// The dialog that shows a numbered message: the engine's errors and the front end's own.
#pragma once

#include <string>

#include "frontend/dialogs/dialog_base.h"

class QPushButton;

// Template 137.
class CErrorDlg : public CKesmoDialog {
    Q_OBJECT
public:
    CErrorDlg(int number, std::string text, QWidget* parent = nullptr);
    ~CErrorDlg() override;

    // 6017 for 9999, else the number plus 5000.
    int GetHelpTopic() const;
    // The text that Copy puts on the clipboard.
    std::string ClipboardText() const;

    int m_nErrorCode;
    // The text with every "&" doubled, as the text control is given it.
    std::string m_strErrorText;
    QPushButton* m_btnInterrupt;

public slots:
    void OnExplain();
    void OnInterrupt();
    void OnCopy();

private:
    void OnInitDialog();
};
