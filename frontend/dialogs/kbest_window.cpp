/*
 * Lists the engine's stored solutions with their objectives and one variable's values, and makes a
 * chosen solution the current one. ShowSolutions refills everything through Reload, which ends in
 * OnVariableChanged to fill the third column. Select and a double-click go through OnSelect to
 * SelectSolution. Solutions are numbered from 1 and list rows from 0, and the list must keep the
 * engine's order for that step to hold.
 */
#include "frontend/dialogs/kbest_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/reports/value_access.h"
#include "engine/solver/multiple_solutions.h"
#include "engine/solver/solve_session.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/documents/name_lists.h"

namespace {

constexpr int kStoredCountCode = 79;
constexpr int kBusyMessage = 1003;

// Gives 0 without an engine state. Negative answers become 0 too, because Reload uses the count as
// a vector size, where -1 would turn into a huge number.
int storedCount() {
    if (g_pState == nullptr) return 0;
    std::int32_t direction = 0, code = kStoredCountCode, value = 0;
    double real = 0.0;
    LINKTOKESM(g_pPool, g_pState, &direction, &code, &real, &value);
    return value < 0 ? 0 : value;
}

}  // namespace

CNextBestDlg::CNextBestDlg(QWidget* owner) : CKesmoDialog(300, owner) {
    setWindowTitle(QStringLiteral("K-Best Solution Selection"));
    setModal(false);
    auto* top = new QVBoxLayout(this);
    auto* varRow = new QHBoxLayout;
    varRow->addWidget(new QLabel(QStringLiteral("Variable:")));
    m_variables = new QComboBox;
    m_variables->setObjectName(ControlName(1271));
    varRow->addWidget(m_variables, 1);
    top->addLayout(varRow);
    m_list = new QTreeWidget;
    m_list->setObjectName(ControlName(1270));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Solution"), QStringLiteral("Objective"),
                             QStringLiteral("Variable")});
    top->addWidget(m_list, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    // Returns the button so that it can be connected in the same statement; it gets its parent
    // when the row joins the top layout.
    auto add = [&](int id, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text));
        b->setObjectName(ControlName(id));
        row->addWidget(b);
        return b;
    };
    connect(add(1, "&Select"), &QPushButton::clicked, this, &CNextBestDlg::OnSelect);
    connect(add(2, "&Close"), &QPushButton::clicked, this, &CNextBestDlg::reject);
    connect(add(1272, "&Help"), &QPushButton::clicked, this, &CNextBestDlg::OnHelp);
    top->addLayout(row);
    connect(m_variables, &QComboBox::currentIndexChanged, this,
            &CNextBestDlg::OnVariableChanged);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CNextBestDlg::OnSelect);
}

void CNextBestDlg::Reload() {
    const int n = storedCount();
    // Must be sized before the next call, which writes the objectives through the bare pointer.
    m_objectives.assign(static_cast<std::size_t>(n), 0.0);
    if (n > 0) GETMULTIMIPOBJVALS(g_pPool, g_pState, m_objectives.data());
    // Clearing and filling the box would otherwise fire OnVariableChanged while the list still
    // holds the old rows. The explicit call at the end does that work once.
    m_variables->blockSignals(true);
    m_variables->clear();
    if (n > 0) FillScalarNameList(m_variables, 1);
    m_variables->blockSignals(false);
    m_list->clear();
    for (int k = 1; k <= n; ++k) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::number(k));
        item->setText(1, QString::number(m_objectives[static_cast<std::size_t>(k - 1)], 'g', 12));
    }
    if (n > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
    OnVariableChanged();
}

void CNextBestDlg::ShowSolutions() {
    CKESMOApp* app = applinks::Application();
    // The document may have been closed since the last showing, so the pointer is dropped unless
    // the application still lists it as open.
    if (m_pDoc != nullptr && (app == nullptr || app->IsOpenTextDocument(m_pDoc) == 0))
        m_pDoc = nullptr;
    Reload();
    show();
    raise();
}

void CNextBestDlg::OnVariableChanged() {
    const int n = SolutionCount();
    std::vector<double> values(static_cast<std::size_t>(n), 0.0);
    bool known = false;
    const std::string name = m_variables->currentText().toStdString();
    if (n > 0 && !name.empty()) {
        std::int32_t len = static_cast<std::int32_t>(name.size());
        known = GETMULTIMIPTRADEOFFS(g_pPool, g_pState, name.c_str(), &len, values.data()) != 0;
    }
    // Bounded by both counts, so no missing row is touched. If the values cannot be had, the
    // column is blanked, not left with the previous variable's numbers.
    for (int k = 0; k < n && k < m_list->topLevelItemCount(); ++k)
        m_list->topLevelItem(k)->setText(
            2, known ? QString::number(values[static_cast<std::size_t>(k)], 'g', 12) : QString());
}

bool CNextBestDlg::SelectSolution(int k) {
    CKESMOApp* app = applinks::Application();
    // Checks k against a fresh count, since the list may be older than the engine's present
    // solutions.
    if (g_pState == nullptr || k < 1 || k > storedCount()) return false;
    if (app != nullptr && app->IsEngineIdle() == 0) {
        app->ShowAppMessage(kBusyMessage);
        return false;
    }
    if (m_pDoc != nullptr && (app == nullptr || app->IsOpenTextDocument(m_pDoc) == 0))
        m_pDoc = nullptr;
    std::int32_t index = k, status = 0;
    if (app != nullptr) app->SetEngineBusy(0);
    RESTOREMULTISOL(g_pPool, g_pState, &index, &status);
    // Runs only after a successful restore, while the output is flushed either way.
    if (status == 0) ENDRUN(g_pPool, g_pState);
    if (app != nullptr) {
        app->FlushOutput();
        app->SetEngineBusy(1);
    }
    return status == 0;
}

void CNextBestDlg::OnSelect() {
    const QTreeWidgetItem* item = m_list->currentItem();
    if (item == nullptr) return;
    // Row 0 is solution 1.
    SelectSolution(m_list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) + 1);
}

// Only hides, without QDialog's finished or rejected signals; the same window can be shown again
// by ShowSolutions.
void CNextBestDlg::reject() { hide(); }
