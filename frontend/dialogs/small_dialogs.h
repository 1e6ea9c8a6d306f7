// The small modal dialogs: database user, text response, go to line, number of blocks,
// interrupting a calc section, and the program's file dialog.
#pragma once

#include <QFileDialog>
#include <string>

#include "frontend/dialogs/dialog_base.h"

class QLineEdit;
class QRadioButton;
class QButtonGroup;
struct KSMTYPE;

// Template 203: the engine's database user id and password, handed to the engine on OK.
class CDBUserDlg : public CKesmoDialog {
    Q_OBJECT
public:
    static constexpr int kMaxChars = 127;
    // Opens with the values the engine holds (the application's engine when state is null).
    explicit CDBUserDlg(QWidget* parent = nullptr, KSMTYPE* state = nullptr);
    ~CDBUserDlg() override;

    std::string m_strUserId;
    std::string m_strPassword;

public slots:
    void accept() override;

private:
    KSMTYPE* m_pState;
    QLineEdit* m_userEdit;
    QLineEdit* m_passwordEdit;
};

// Template 168: a prompt and a one-line answer.
class CGetrspDlg : public CKesmoDialog {
    Q_OBJECT
public:
    static constexpr int kMaxChars = 199;
    explicit CGetrspDlg(QWidget* parent = nullptr);
    int DoModal() override;

    std::string m_strPrompt;
    std::string m_strResponse;

private:
    QLineEdit* m_answerEdit;
};

// Template 134: a line number between 1 and the document's line count.
class CGoToDlg : public CKesmoDialog {
    Q_OBJECT
public:
    CGoToDlg(QWidget* parent, int line, int maxLine);
    int DoModal() override;

    std::int32_t m_nLine;
    std::int32_t m_nMaxLine;

public slots:
    void accept() override;
    void OnTop();
    void OnBottom();
    // The up-down control: one step up or down, wrapping at the ends of 1 .. m_nMaxLine.
    void StepLine(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_lineEdit;
};

// Template 237: a block count of at least 1.
class CBlocksDlg : public CKesmoDialog {
    Q_OBJECT
public:
    explicit CBlocksDlg(QWidget* parent = nullptr);
    int DoModal() override;

    int m_nBlocks = 4;

public slots:
    void OnBnClickedOk();

private:
    bool ExchangeFromControls();
    QLineEdit* m_blocksEdit;
};

// Template 301: how to interrupt a solve that a calc section started.
class CIntCalcDlg : public CKesmoDialog {
    Q_OBJECT
public:
    explicit CIntCalcDlg(QWidget* parent = nullptr);
    int DoModal() override;

    QRadioButton* m_btnInterruptBoth;
    // 0 both, 1 the solver only, 2 none; -1 when no button is selected.
    int m_nChoice = 0;

private:
    QButtonGroup* m_group;
};

// The program's file dialog, over the toolkit's own (not the desktop's) so that it behaves
// the same everywhere. The filter is a list of description|pattern pairs closed by "||".
class CFileDialog2 : public QFileDialog {
    Q_OBJECT
public:
    struct FileName {
        std::string lpstrTitle;
        std::string lpstrInitialDir;
        int nFilterIndex = 1;  // 1-based
    };

    CFileDialog2(bool openFileDialog, const std::string& defaultExt, const std::string& fileName,
                 unsigned flags, const std::string& filter, QWidget* parent = nullptr);
    // IDOK or IDCANCEL.
    int DoModal();
    std::string GetPathName() const;
    // The 1-based filter in effect.
    int GetFilterIndex() const;

    FileName m_ofn;

private:
    QStringList m_filters;
};

// The toolkit's name filters for a filter list of description|pattern pairs.
QStringList ConvertFileFilter(const std::string& filter);
