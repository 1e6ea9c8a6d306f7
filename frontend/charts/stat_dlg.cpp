/*
 * Builds the status window and decides which of the engine's reports reach its labels.
 * UpdateStatus takes single counts and the start and end of a solve, UpdateSolverStatus a whole
 * record, and UpdateMemory the memory figures; the first two share one time stamp, so each can
 * hold back the other. Counts, model class and memory are also kept in members, from which Refresh
 * can rewrite their labels. In the other direction, the flag that OnInterrupt sets goes into the
 * record at the next UpdateSolverStatus call, after pending events have run.
 */
#include "frontend/charts/stat_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "engine/core/ksmtype.h"
#include "engine/reports/query_exports.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/documents/engine_values.h"

namespace {
// So far back that the next update always passes.
constexpr std::int64_t kLongAgo = std::numeric_limits<std::int64_t>::min() / 4;
// Objective, bound and best objective are shown only below this magnitude; otherwise the label
// keeps its earlier text. 1e30 is written, -1e300 is not, and a NaN fails the comparison too.
constexpr double kNoValueLimit = 1e200;

QString integerText(std::int64_t v) { return QString::number(v); }

QString realText(double v) { return QString::number(v, 'g', 10); }

// The field that STATUPD code 1 to 7 names.
CStatDlg::Field countField(int code) {
    // The order is that of the codes and of m_counts: code 4 is IntegerVariables here and
    // m_counts[3] there. The index is not checked, so callers must pass 1 to 7, as ShowCount does.
    static constexpr CStatDlg::Field fields[] = {
        CStatDlg::Field::Variables,         CStatDlg::Field::Constraints,
        CStatDlg::Field::Nonzeros,          CStatDlg::Field::IntegerVariables,
        CStatDlg::Field::NonlinearNonzeros, CStatDlg::Field::NonlinearConstraints,
        CStatDlg::Field::NonlinearVariables};
    return fields[code - 1];
}
}  // namespace

CStatDlg::CStatDlg(QWidget* owner) : QDialog(owner) {
    setWindowTitle("Kesmo Solver Status");
    setModal(false);
    m_clock = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    m_runTime = [] { return g_pState != nullptr ? CLOCKGETRUNTIME(g_pState) : 0.0; };
    m_positiveDefinite = [] { return EngineIntValue(86, 0) >= 1; };
    // The constant is a quarter of the smallest value, not the smallest itself, so that now - last
    // in WithinInterval does not overflow.
    m_tLastUpdate = kLongAgo;
    m_tLastMemUpdate = kLongAgo;

    // Makes the value label of one field and records it in m_fields. SetField uses these pointers
    // without a null test, so a new Field value needs its label made here in the constructor.
    auto label = [this](Field f) {
        auto* l = new QLabel(this);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(90);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_fields[static_cast<std::size_t>(f)] = l;
        return l;
    };
    auto* top = new QVBoxLayout(this);

    auto* solver = new QGroupBox("Solver Status", this);
    auto* sg = new QGridLayout(solver);
    const struct {
        const char* name;
        Field field;
    } solverRows[] = {{"Model Class:", Field::ModelClass},  {"State:", Field::State},
                      {"Objective:", Field::Objective},     {"Infeasibility:", Field::Infeasibility},
                      {"Iterations:", Field::Iterations}};
    int row = 0;
    for (const auto& r : solverRows) {
        sg->addWidget(new QLabel(r.name, solver), row, 0);
        sg->addWidget(label(r.field), row, 1);
        ++row;
    }
    top->addWidget(solver);

    auto* extended = new QGroupBox("Extended Solver Status", this);
    auto* eg = new QGridLayout(extended);
    const struct {
        const char* name;
        Field field;
    } extendedRows[] = {{"Solver Type:", Field::SolverType},
                        {"Best Obj:", Field::BestObjective},
                        {"Obj Bound:", Field::Bound},
                        {"Steps:", Field::Steps},
                        {"Active:", Field::Active}};
    row = 0;
    for (const auto& r : extendedRows) {
        eg->addWidget(new QLabel(r.name, extended), row, 0);
        eg->addWidget(label(r.field), row, 1);
        ++row;
    }
    top->addWidget(extended);

    auto* counts = new QGroupBox("Variables, Constraints, Nonzeros", this);
    auto* cg = new QGridLayout(counts);
    cg->addWidget(new QLabel("Total", counts), 0, 1);
    cg->addWidget(new QLabel("Nonlinear", counts), 0, 2);
    cg->addWidget(new QLabel("Integers", counts), 0, 3);
    cg->addWidget(new QLabel("Variables:", counts), 1, 0);
    cg->addWidget(label(Field::Variables), 1, 1);
    cg->addWidget(label(Field::NonlinearVariables), 1, 2);
    cg->addWidget(label(Field::IntegerVariables), 1, 3);
    cg->addWidget(new QLabel("Constraints:", counts), 2, 0);
    cg->addWidget(label(Field::Constraints), 2, 1);
    cg->addWidget(label(Field::NonlinearConstraints), 2, 2);
    cg->addWidget(new QLabel("Nonzeros:", counts), 3, 0);
    cg->addWidget(label(Field::Nonzeros), 3, 1);
    cg->addWidget(label(Field::NonlinearNonzeros), 3, 2);
    top->addWidget(counts);

    auto* bottom = new QGridLayout;
    bottom->addWidget(new QLabel("Generator Memory Used (K):", this), 0, 0);
    bottom->addWidget(label(Field::Memory), 0, 1);
    bottom->addWidget(new QLabel("Elapsed Runtime (hh:mm:ss):", this), 1, 0);
    bottom->addWidget(label(Field::Elapsed), 1, 1);
    bottom->addWidget(new QLabel("Update Interval:", this), 2, 0);
    m_intervalEdit = new QLineEdit(this);
    // An interval of 0 is allowed and turns the throttling off: with a steady clock, now - last is
    // never below 0.
    m_intervalEdit->setValidator(new QIntValidator(0, kMaxInterval, m_intervalEdit));
    bottom->addWidget(m_intervalEdit, 2, 1);
    top->addLayout(bottom);

    auto* buttons = new QHBoxLayout;
    m_interruptButton = new QPushButton("&Interrupt Solver", this);
    m_interruptButton->setObjectName("interruptSolver");
    m_interruptButton->setEnabled(false);
    auto* close = new QPushButton("&Close", this);
    buttons->addWidget(m_interruptButton);
    buttons->addStretch();
    buttons->addWidget(close);
    top->addLayout(buttons);

    connect(m_interruptButton, &QPushButton::clicked, this, [this] { OnInterrupt(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_intervalEdit, &QLineEdit::editingFinished, this, [this] { OnIntervalEdited(); });

    ClearStoredName();
    // Comes last because it writes through m_fields and m_intervalEdit, which must all exist by
    // now.
    Refresh();
}

// The interval field loses its focus while the children are destroyed, after this object
// is gone: its edits must not reach us then.
CStatDlg::~CStatDlg() {
    if (m_intervalEdit != nullptr) m_intervalEdit->disconnect(this);
}

QString CStatDlg::StateName(int state) {
    static const char* const names[] = {"UNKNOWN",  "OPTIMAL",    "BASIC_OPT", "INFEASIBLE",
                                        "UNBOUNDED", "FEASIBLE",  "INFORUNB",  "NEAR_OPT",
                                        "LOCAL_OPT", "LCL_INFEAS", "CUTOFF",   "NUM_ERR",
                                        "UNKNOWN",  "UNLOADED",   "LOADED"};
    // The table has 15 entries; a state outside it, such as -1 or 15, reads as UNKNOWN.
    if (state < 0 || state > 14) return names[0];
    return names[state];
}

QString CStatDlg::ModelClassName(int modelClass, bool positiveDefinite) {
    static const char* const names[] = {"",    "LP",  "PILP",  "MILP",  "QP",   "PIQP",  "MIQP",
                                        "NLP", "PINLP", "MINLP", "CONE", "PICONE", "MICONE"};
    // Entry 0 only fills the table, so that class numbers index it directly: class 4 with
    // positiveDefinite gives "QP/POSD". Numbers outside 1 to 12 give an empty name, without the
    // suffix.
    if (modelClass < 1 || modelClass > 12) return {};
    QString name = names[modelClass];
    if (positiveDefinite) name += "/POSD";
    return name;
}

QString CStatDlg::SolverTypeName(int solveClass) {
    switch (solveClass) {
    case 1: return "Global";
    case 2: return "Multistart";
    case 3: return "B-and-B";
    case 5: return "Debugger";
    case 7: return "BNP";
    default: return {};
    }
}

// Accepts the same codes that SolverTypeName names. Keep the two in step, or an accepted code
// would show its extended fields beside an empty solver type.
bool CStatDlg::HasExtendedFields(int solveClass) {
    return solveClass == 1 || solveClass == 2 || solveClass == 3 || solveClass == 5 ||
           solveClass == 7;
}

QString CStatDlg::FieldText(Field f) const { return m_fields[static_cast<std::size_t>(f)]->text(); }

bool CStatDlg::InterruptButtonEnabled() const { return m_interruptButton->isEnabled(); }

bool CStatDlg::SetUpdateInterval(int seconds) {
    if (seconds < 0 || seconds > kMaxInterval) return false;
    m_nUpdateInterval = seconds;
    m_intervalEdit->setText(QString::number(seconds));
    return true;
}

void CStatDlg::OnIntervalEdited() {
    bool ok = false;
    const int v = m_intervalEdit->text().toInt(&ok);
    // Text that is no number, or is out of range, is replaced by the interval still in force, so
    // the field and the member agree again.
    if (!ok || !SetUpdateInterval(v)) m_intervalEdit->setText(QString::number(m_nUpdateInterval));
}

void CStatDlg::SetField(Field f, const QString& text) {
    QLabel* l = m_fields[static_cast<std::size_t>(f)];
    // An unchanged text is not set again, so frequent reports with the same values leave the label
    // alone.
    if (l->text() != text) l->setText(text);
}

void CStatDlg::ShowCount(int code) {
    if (code >= 1 && code <= 7) {
        SetField(countField(code), integerText(m_counts[static_cast<std::size_t>(code - 1)]));
    } else if (code == 8) {
        // The test for class 1 or more comes first, so the engine is not asked about definiteness
        // while there is no model class.
        SetField(Field::ModelClass,
                 ModelClassName(m_nModelClass, m_nModelClass >= 1 && m_positiveDefinite()));
    }
}

// Filters twice: a second call within the same clock second returns before asking for the run
// time, and an unchanged rounded time is not formatted again. A run time of 3725.4 becomes 3725
// seconds and shows as 01:02:05; the hours do not wrap at 24.
void CStatDlg::ShowElapsed() {
    const std::int64_t now = m_clock();
    if (now == m_lastElapsedAt) return;
    m_lastElapsedAt = now;
    const auto secs = static_cast<std::int64_t>(std::llround(std::max(0.0, m_runTime())));
    if (secs == m_lastElapsed) return;
    m_lastElapsed = secs;
    SetField(Field::Elapsed, QString::asprintf("%02lld:%02lld:%02lld",
                                               static_cast<long long>(secs / 3600),
                                               static_cast<long long>(secs / 60 % 60),
                                               static_cast<long long>(secs % 60)));
}

bool CStatDlg::WithinInterval(std::int64_t now, std::int64_t last) const {
    // The interval's end is outside it: with 2 seconds and an update at 100, one at 101 is held
    // back and one at 102 passes.
    return now - last < m_nUpdateInterval;
}

void CStatDlg::PumpMessages() { applinks::PumpPendingMessages(); }

void CStatDlg::OnInterrupt() {
    if (EngineIntValue(89, 0) != 0 && EngineIntValue(85, 0) > 1) {
        // The answer replaces the flag whatever it is, while the plain question below changes the
        // flag only on Yes.
        m_nInterrupt = static_cast<std::uint32_t>(applinks::AskCalcInterrupt(this));
        return;
    }
    if (QMessageBox::question(this, "Kesmo", "Interrupt the Solver?",
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        m_nInterrupt = 1;
}

void CStatDlg::ClearSolveTime() {
    // Run times are never shown as negative, so -1 matches no earlier value and the time is
    // written again even within the same clock second.
    m_lastElapsedAt = -1;
    m_lastElapsed = -1;
    ShowElapsed();
}

// Fills slots 0 to 6 with the counts of codes 1 to 7. The parameter is really a pointer, so the
// caller must supply room for seven.
void CStatDlg::GetGenerateStatus(std::int32_t counts[7]) const {
    for (std::size_t i = 0; i < m_counts.size(); ++i) counts[i] = m_counts[i];
}

// Only hides the window. The object, its counts and the interrupt flag live on, and later reports
// still update the labels; Escape comes here too, through reject.
void CStatDlg::OnCancel() { hide(); }

void CStatDlg::Refresh() {
    for (int code = 1; code <= 8; ++code) ShowCount(code);
    ClearSolveTime();
    // Until UpdateMemory has stored a figure, m_memoryK is -1 and the label stays empty.
    if (m_memoryK >= 0) SetField(Field::Memory, integerText(m_memoryK));
    m_intervalEdit->setText(QString::number(m_nUpdateInterval));
}

// Blanks the solver fields for a new run. The counts survive unless clearCounts is nonzero, and
// Refresh then writes them back; the memory figure and the interrupt flag are kept.
void CStatDlg::Reset(int clearCounts) {
    for (Field f : {Field::State, Field::ModelClass, Field::SolverType, Field::Steps, Field::Active,
                    Field::Objective, Field::BestObjective, Field::Bound, Field::Infeasibility,
                    Field::Iterations})
        SetField(f, {});
    // The label was just blanked, so the remembered state must go as well; otherwise a new report
    // of the same state would be skipped and the field would stay empty.
    m_shownState = -1;
    m_nModelClass = 0;
    m_tLastUpdate = kLongAgo;
    if (clearCounts != 0) m_counts.fill(0);
    Refresh();
}

void CStatDlg::SetInterruptButton(int on) {
    m_interruptButton->setEnabled(on != 0);
    // Enabling the button starts with a clear flag, so an interrupt from an earlier solve does not
    // stop the next. Disabling keeps the flag for whoever still reads it.
    if (on != 0) m_nInterrupt = 0;
}

void CStatDlg::UpdateMemory(std::int64_t freeWords, std::int64_t totalWords) {
    const std::int64_t now = m_clock();
    // Zero or negative freeWords bypasses the interval; the sign is only that signal, and the
    // amount is taken without it below.
    if (freeWords > 0 && WithinInterval(now, m_tLastMemUpdate)) return;
    m_tLastMemUpdate = now;
    // There are 256 words to the K. With 1024000 words in total and 512000 free, given as either
    // 512000 or -512000, the result is 2000.
    const std::int64_t used = (totalWords - std::llabs(freeWords)) / 256;
    if (used == m_memoryK) return;
    m_memoryK = used;
    SetField(Field::Memory, integerText(used));
}

void CStatDlg::UpdateStateText(int state) {
    if (state == m_shownState) return;
    m_shownState = state;
    SetField(Field::State, StateName(state));
}

void CStatDlg::UpdateStatus(int code, int value) {
    // The pumped events may destroy this dialog. The guarded pointer is then null, and no member
    // may be touched after that.
    const QPointer<CStatDlg> self(this);
    PumpMessages();
    if (!self) return;
    if (code == 0) {
        if (value == 0) {
            // The solving state is set before the idle pass, so whatever runs there already finds
            // a solve in progress.
            applinks::SetSolving(true);
            applinks::RunIdleProcessing();
            SetInterruptButton(1);
        } else {
            // At the end the labels are rewritten from the members, and the elapsed time is
            // brought up to date whatever the interval.
            Refresh();
            applinks::SetSolving(false);
            SetInterruptButton(0);
        }
        return;
    }
    const std::int64_t now = m_clock();
    // A positive code obeys the interval, and one that comes too early is dropped, not stored for
    // later. A negative code always passes: -3 sets the same count as 3, but at once.
    if (code > 0 && WithinInterval(now, m_tLastUpdate)) return;
    m_tLastUpdate = now;
    ShowElapsed();
    const int field = std::abs(code);
    if (field >= 1 && field <= 7) {
        m_counts[static_cast<std::size_t>(field - 1)] = value;
        ShowCount(field);
    } else if (field == 8) {
        m_nModelClass = value;
        ShowCount(8);
    }
}

void CStatDlg::UpdateSolverStatus(std::int32_t* record, const double* values) {
    const QPointer<CStatDlg> self(this);
    PumpMessages();
    if (!self) return;
    // Written after the events have run and before any early return, so a click just handled
    // reaches the caller even when nothing is redrawn.
    record[5] = static_cast<std::int32_t>(m_nInterrupt);
    if (record[12] >= 1) return;
    const std::int64_t now = m_clock();
    // A nonzero record[1], a raised interrupt or phase 3 is shown at once; other records wait for
    // the interval.
    const bool forced = record[1] != 0 || m_nInterrupt != 0 || record[10] == 3;
    if (!forced && WithinInterval(now, m_tLastUpdate)) return;
    m_tLastUpdate = now;
    ShowElapsed();

    UpdateStateText(record[0]);
    if (record[14] != m_nModelClass) {
        m_nModelClass = record[14];
        ShowCount(8);
    }
    SetField(Field::Iterations, integerText(record[3]));
    const int solveClass = record[2];
    const bool extended = HasExtendedFields(solveClass);
    // A class without extended fields clears the solver type.
    SetField(Field::SolverType, extended ? SolverTypeName(solveClass) : QString());
    if (extended) {
        SetField(Field::Steps, integerText(record[4]));
        SetField(Field::Active, integerText(record[11]));
    }
    // The generation counts mean something only while a generation phase posts them; a
    // solve's record leaves them as they were, and must not blank the model's counts.
    if (record[10] >= 1 && record[10] <= 3) {
        // Pairs of count code and record word: {3, 6} puts record[6] into m_counts[2], the
        // nonzeros.
        const std::pair<int, int> counts[] = {{3, 6}, {5, 7}, {6, 8}, {7, 9}};
        for (const auto& [code, word] : counts) {
            m_counts[static_cast<std::size_t>(code - 1)] = record[word];
            ShowCount(code);
        }
    }
    if (values != nullptr) {
        SetField(Field::Infeasibility, realText(values[0]));
        if (std::fabs(values[1]) < kNoValueLimit) SetField(Field::Objective, realText(values[1]));
        if (extended) {
            if (std::fabs(values[2]) < kNoValueLimit) SetField(Field::Bound, realText(values[2]));
            if (std::fabs(values[3]) < kNoValueLimit)
                SetField(Field::BestObjective, realText(values[3]));
        }
    }
}

void CStatDlg::ClearStoredName() {
    // Text typed into the interval field but not yet accepted is lost here, as the stored interval
    // is written over it.
    m_strName.clear();
    m_intervalEdit->setText(QString::number(m_nUpdateInterval));
}
