/*
 * Builds a tabbed sheet of text fields from a snapshot of the engine's parameters and checks them
 * when the user presses OK. The constructor makes one tab per entry of kOptionsPages and puts the
 * row of a parameter on the tab that OptionsPageOfParameter gives. From then on the fields hold
 * the user's edits, while m_tolerances holds the values they are compared with. OK runs accept and
 * then ReadFields, which stops at the first bad field through Refuse; Record is reached only after
 * the last field has passed. Cancel closes the sheet without writing to the engine.
 */
#include "frontend/dialogs/options_sheet.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

#include "engine/core/config.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/dialogs/dialog_base.h"
#include "frontend/dialogs/field_exchange.h"
#include "frontend/dialogs/help_topics.h"
#include "frontend/dialogs/help_viewer.h"

// The position of an entry matters, not its id: tab index, Page value and place in the
// constructor's forms are the same number. A page added or moved here needs the same change in
// Page, or parameters land on the wrong tab. templateId serves only to name the page widget and to
// pick its help topic.
const std::vector<OptionsPage> kOptionsPages = {
    {158, "Interface"},          {1542, "General Solver"},   {211, "Model Generator"},
    {160, "Linear Solver"},      {161, "Nonlinear Solver"},  {162, "Integer Solver"},
    {201, "Integer Pre-Solver"}, {205, "Global Solver"},     {1544, "Stochastic Solver"},
};

namespace {

// The values are indexes into kOptionsPages: Linear is 3 and so means the fourth entry, template
// 160.
enum Page { Interface, General, Generator, Linear, Nonlinear, Integer, PreSolver, Global, SP };

// Parameters of no page of their own go on the general page.
constexpr std::array<std::pair<int, Page>, 118> kPlacement = {{
    {1, Linear},      {2, Linear},       {3, Nonlinear},  {4, Nonlinear},  {5, Integer},
    {6, Nonlinear},   {7, Nonlinear},    {8, General},    {9, Nonlinear},  {10, General},
    {11, General},    {12, General},     {13, Integer},   {14, Integer},   {15, Integer},
    {16, Integer},    {17, Integer},     {18, Integer},   {19, Integer},   {20, Integer},
    {21, Interface},  {22, Interface},   {23, Interface}, {24, Interface}, {25, Interface},
    {26, Interface},  {27, Interface},   {28, Interface}, {29, Interface}, {30, Interface},
    {31, Interface},  {32, Generator},   {33, Interface}, {34, Interface}, {35, Generator},
    {36, Linear},     {37, Linear},      {38, Nonlinear}, {39, Nonlinear}, {40, Linear},
    {41, Linear},     {42, Generator},   {43, Linear},    {44, Linear},    {45, Linear},
    {46, General},    {47, Generator},   {48, Generator}, {49, Integer},   {50, Integer},
    {51, Integer},    {52, Integer},     {53, Integer},   {54, Integer},   {55, PreSolver},
    {56, PreSolver},  {57, PreSolver},   {58, PreSolver}, {59, PreSolver}, {60, PreSolver},
    {61, PreSolver},  {62, PreSolver},   {63, PreSolver}, {64, PreSolver}, {65, PreSolver},
    {66, PreSolver},  {67, Interface},   {68, Interface}, {69, Interface}, {70, Nonlinear},
    {71, Linear},     {72, Global},      {73, Generator}, {74, Generator}, {75, Generator},
    {76, PreSolver},  {77, PreSolver},   {79, General},   {80, Global},    {81, Global},
    {82, Global},     {83, Global},      {84, Global},    {85, Global},    {86, Global},
    {87, Generator},  {88, Nonlinear},   {91, Linear},    {92, Linear},    {93, Linear},
    {96, Generator},  {97, Generator},   {98, Nonlinear}, {99, Nonlinear}, {100, Generator},
    {101, Generator}, {102, General},    {103, Nonlinear}, {104, Integer}, {110, General},
    {111, General},   {112, SP},         {113, SP},       {114, SP},       {115, SP},
    {116, SP},        {117, SP},         {119, Generator}, {120, Integer}, {121, Integer},
    {122, SP},        {123, Nonlinear},  {124, Nonlinear}, {127, Global},  {128, Global},
    {130, Nonlinear}, {131, Integer},    {133, SP},
}};

// Twelve significant digits keep the fields readable. ReadFields allows for the digits dropped
// here, because its comparison ignores relative differences up to 1e-10.
QString realText(double v) { return QString::number(v, 'g', 12); }

}  // namespace

int OptionsPageOfParameter(int number) {
    // Parameter 36 is found in the table and gives Linear, 3; parameter 78 has no entry, so the
    // loop runs out and it goes to General, 1.
    for (const auto& [n, page] : kPlacement)
        if (n == number) return page;
    return General;
}

// A null parent falls back to the main window, or to no parent while there is no application
// object. m_fields gets 141 slots so that parameter numbers 1 to 140 index it directly; a slot
// stays null when its parameter has no field.
COptionsPropertySheet::COptionsPropertySheet(const QString& caption, QWidget* parent,
                                             int firstPage)
    : QDialog(parent != nullptr
                  ? parent
                  : (applinks::Application() != nullptr ? applinks::Application()->m_pMainWnd.data()
                                                      : nullptr)),
      m_fields(static_cast<std::size_t>(kToleranceSlots) + 1, nullptr) {
    setWindowTitle(caption);
    m_tabs = new QTabWidget;
    std::vector<QFormLayout*> forms;
    for (const OptionsPage& page : kOptionsPages) {
        auto* inner = new QWidget;
        inner->setObjectName(QStringLiteral("page%1").arg(page.templateId));
        // The layout has to be on the page before setWidget hands the page to the scroll area.
        // Rows added further down still show, because the scroll area may resize its widget.
        auto* form = new QFormLayout(inner);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(inner);
        m_tabs->addTab(scroll, QString::fromLatin1(page.title));
        forms.push_back(form);
    }
    // m_tolerances was filled by its own constructor before this body runs. Entry i describes
    // parameter i + 1, so i = 35 is parameter 36 and its row goes to the Linear Solver form.
    for (int i = 0; i < m_tolerances.m_nCount && i < kToleranceSlots; ++i) {
        const int type = m_tolerances.m_nType[i];
        // Entries of another type get no row and keep their null slot, which OnDefaults and
        // ReadFields skip.
        if (type != kParamTypeInteger && type != kParamTypeReal) continue;
        const int number = i + 1;
        // The name is passed together with its length, so it need not end in a zero character.
        const QString name = QString::fromLatin1(PARAMTABLE.entry[static_cast<std::size_t>(number)].name.data(),
                                                 static_cast<qsizetype>(PARAMTABLE.entry[static_cast<std::size_t>(number)].name.size()));
        auto* field = new QLineEdit(type == kParamTypeInteger
                                        ? QString::number(m_tolerances.m_nValue[i])
                                        : realText(m_tolerances.m_dValue[i]));
        // ReadFields recovers the parameter name for its messages by cutting three characters off
        // this object name, so the prefix must keep that length.
        field->setObjectName(QStringLiteral("prm") + name);
        m_fields[static_cast<std::size_t>(number)] = field;
        forms[static_cast<std::size_t>(OptionsPageOfParameter(number))]->addRow(
            QStringLiteral("%1 (%2)").arg(name).arg(number), field);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::RestoreDefaults |
                                         QDialogButtonBox::Help);
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsPropertySheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionsPropertySheet::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &COptionsPropertySheet::OnHelp);
    // Restore Defaults has the reset role, for which the box emits neither accepted nor rejected.
    // Its own click signal is used instead, and the sheet stays open.
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            &COptionsPropertySheet::OnDefaults);
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_tabs);
    top->addWidget(buttons);
    // An index outside the tabs is ignored and leaves the first page showing.
    if (firstPage >= 0 && firstPage < m_tabs->count()) m_tabs->setCurrentIndex(firstPage);
}

// accept and reject close with these two codes; a result of exec other than IDOK counts as Cancel.
int COptionsPropertySheet::DoModal() { return exec() == IDOK ? IDOK : IDCANCEL; }

// The range test comes before the lookup, so 0 or 141 gives null just like a parameter without a
// field.
QLineEdit* COptionsPropertySheet::Field(int number) const {
    if (number < 1 || number > kToleranceSlots) return nullptr;
    return m_fields[static_cast<std::size_t>(number)];
}

void COptionsPropertySheet::OnHelp() {
    const int page = m_tabs->currentIndex();
    if (page < 0) return;
    // The topic follows the visible tab: on the Interface page the id is kDialogHelpBase + 158.
    ShowHelpForId(nullptr, kDialogHelpBase + static_cast<std::uint32_t>(
                                                 kOptionsPages[static_cast<std::size_t>(page)]
                                                     .templateId));
}

void COptionsPropertySheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        return;
    }
    // Keys other than F1 must reach QDialog, which handles Enter and Escape.
    QDialog::keyPressEvent(event);
}

// ResetToDefaults would not do here: it overwrites the current values in the snapshot, which
// ReadFields needs in order to see what differs from them.
void COptionsPropertySheet::OnDefaults() {
    for (int i = 0; i < m_tolerances.m_nCount && i < kToleranceSlots; ++i) {
        QLineEdit* field = Field(i + 1);
        if (field == nullptr) continue;
        field->setText(m_tolerances.m_nType[i] == kParamTypeInteger
                           ? QString::number(m_tolerances.m_nDefault[i])
                           : realText(m_tolerances.m_dDefault[i]));
    }
}

// The page is switched first, so that the field is in view behind the message, and the focus is
// set last, because the message box takes it while open. The number must belong to a parameter
// that has a field, since the pointer is used without a null test.
void COptionsPropertySheet::Refuse(int number, const QString& text) {
    QLineEdit* field = Field(number);
    m_tabs->setCurrentIndex(OptionsPageOfParameter(number));
    QMessageBox::warning(this, QString::fromStdString(ProductName()), text, QMessageBox::Ok);
    field->setFocus();
    field->selectAll();
}

bool COptionsPropertySheet::ReadFields(bool* changed) {
    *changed = false;
    CKESMOTolerances& t = m_tolerances;
    for (int i = 0; i < t.m_nCount && i < kToleranceSlots; ++i) {
        const int number = i + 1;
        QLineEdit* field = Field(number);
        if (field == nullptr) continue;
        const std::string text = field->text().toStdString();
        const QString name = field->objectName().mid(3);
        int isNone = 0, bad = 0;
        if (t.m_nType[i] == kParamTypeInteger) {
            // An empty field reads as 0 with neither flag set, so the range alone decides whether
            // it passes.
            int v = ParseIntOption(text, &isNone, &bad);
            // A none-text such as NONE stands for the default, which then goes through the same
            // range check as a typed number.
            if (isNone != 0) v = t.m_nDefault[i];
            // NOUPPERLIMIT marks a parameter without a maximum of its own; INTPARAMLIMIT then
            // serves as the bound, both in the check and in the message.
            const int max = t.m_nMaximum[i] == NOUPPERLIMIT ? INTPARAMLIMIT : t.m_nMaximum[i];
            if (bad != 0 || v < t.m_nMinimum[i] || v > max) {
                Refuse(number, QStringLiteral("%1 must be an integer between %2 and %3.")
                                   .arg(name)
                                   .arg(t.m_nMinimum[i])
                                   .arg(max));
                return false;
            }
            if (v != t.m_nValue[i]) *changed = true;
            t.m_nValue[i] = v;
        } else {
            double v = ParseRealOption(text, &isNone, &bad);
            if (isNone != 0) v = t.m_dDefault[i];
            // Reals get no substitute bound: without a maximum only the lower limit is checked,
            // and the message names only that one.
            const bool capped = t.m_dMaximum[i] != static_cast<double>(NOUPPERLIMIT);
            if (bad != 0 || v < t.m_dMinimum[i] || (capped && v > t.m_dMaximum[i])) {
                Refuse(number, capped ? QStringLiteral("%1 must be a number between %2 and %3.")
                                            .arg(name, realText(t.m_dMinimum[i]),
                                                 realText(t.m_dMaximum[i]))
                                      : QStringLiteral("%1 must be a number of at least %2.")
                                            .arg(name, realText(t.m_dMinimum[i])));
                return false;
            }
            // The text carries 12 digits, so an untouched 1/3 comes back as 0.333333333333. That
            // is a relative difference of about 1e-12, which counts as equal, and the snapshot
            // keeps its full precision.
            if (DiffersBeyondTolerance(&v, &t.m_dValue[i]) != 0) {
                *changed = true;
                t.m_dValue[i] = v;
            }
        }
    }
    return true;
}

void COptionsPropertySheet::accept() {
    bool changed = false;
    // A refused field leaves the sheet open, with the focus already on that field.
    if (!ReadFields(&changed)) return;
    if (changed) m_tolerances.Record();
    done(IDOK);
}

void COptionsPropertySheet::reject() { done(IDCANCEL); }
