// The dialogs the engine's callbacks and the window commands run: paging, pause, warning,
// run-time input and window tiling.
#pragma once

#include <QPoint>
#include <string>

#include "frontend/dialogs/dialog_base.h"

class QLabel;
class QLineEdit;
class QButtonGroup;

// Template 154: one button; the engine waits in it after each screenful of output.
class CMoreDlg : public CKesmoDialog {
    Q_OBJECT
public:
    explicit CMoreDlg(QWidget* parent = nullptr);
};

// Template 1539: Resume or Interrupt; it reopens where the user last left it.
class CPauseDlg : public CKesmoDialog {
    Q_OBJECT
public:
    static constexpr int kResume = 0;
    static constexpr int kInterrupt = 1;
    explicit CPauseDlg(QWidget* parent = nullptr);
    // Shows m_strText; returns and keeps m_nResult.
    int DoModal() override;

    std::string m_strText;
    int m_nResult = kResume;

public slots:
    void OnResume();
    void OnInterrupt();
    void reject() override;

protected:
    void done(int r) override;

private:
    QLabel* m_textLabel;
    QPoint m_lastPos;
    bool m_bPlaced = false;
};

// Template 167: a warning with OK and Cancel.
class CWarnDlg : public CKesmoDialog {
    Q_OBJECT
public:
    explicit CWarnDlg(QWidget* parent = nullptr, const std::string& text = {});
    int DoModal() override;

    std::string m_strText;

private:
    QLabel* m_textLabel;
};

// Template 1541: a value for a name the model leaves open.
class CRuntimeDataDlg : public CKesmoDialog {
    Q_OBJECT
public:
    explicit CRuntimeDataDlg(QWidget* parent = nullptr);
    int DoModal() override;

    std::string m_strPrompt;
    std::string m_strName;
    double m_dValue = 0.0;

public slots:
    void accept() override;

private:
    QLabel* m_promptLabel;
    QLabel* m_nameLabel;
    QLineEdit* m_valueEdit;
};

// Template 155: tile horizontally (0) or vertically (1); the choice is kept for the run.
class CTileDlg : public CKesmoDialog {
    Q_OBJECT
public:
    explicit CTileDlg(QWidget* parent = nullptr);
    int DoModal() override;

    int m_nChoice = 0;

private:
    QButtonGroup* m_group;
};
