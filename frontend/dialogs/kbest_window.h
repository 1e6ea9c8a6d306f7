// The modeless window that lists the solutions a K-best solve stored and makes the chosen
// one current.
#pragma once

#include <vector>

#include "frontend/dialogs/dialog_base.h"

class QComboBox;
class QTreeWidget;
class CTextDoc;

// Template 300.
class CNextBestDlg : public CKesmoDialog {
    Q_OBJECT
public:
    explicit CNextBestDlg(QWidget* owner = nullptr);

    // Reloads the stored solutions and shows the window; returns at once.
    void ShowSolutions();
    // Makes solution k (1-based) current and prints its reports; false when the engine is
    // busy or holds no such solution.
    bool SelectSolution(int k);
    int SolutionCount() const { return static_cast<int>(m_objectives.size()); }

    // The document whose solve stored the solutions, when it still exists.
    CTextDoc* m_pDoc = nullptr;

public slots:
    void OnSelect();
    void OnVariableChanged();
    void reject() override;

private:
    void Reload();
    std::vector<double> m_objectives;
    QTreeWidget* m_list;
    QComboBox* m_variables;
};
