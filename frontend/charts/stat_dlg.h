// The solver status window: a modeless window that shows the engine's model counts and the
// solver's progress, and holds the interrupt flag that its Interrupt Solver button raises.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class CStatDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 144;
    static constexpr int kDefaultInterval = 2;
    static constexpr int kMaxInterval = 1000000;
    // The fields of the window.
    enum class Field {
        State,
        ModelClass,
        SolverType,
        Iterations,
        Steps,
        Active,
        Infeasibility,
        Objective,
        BestObjective,
        Bound,
        Variables,
        Constraints,
        Nonzeros,
        IntegerVariables,
        NonlinearNonzeros,
        NonlinearConstraints,
        NonlinearVariables,
        Memory,
        Elapsed,
        Count_
    };

    explicit CStatDlg(QWidget* owner = nullptr);
    ~CStatDlg() override;

    void OnInterrupt();
    void ClearSolveTime();
    void GetGenerateStatus(std::int32_t counts[7]) const;
    void OnCancel();
    void Refresh();
    void Reset(int clearCounts);
    void SetInterruptButton(int on);
    void UpdateMemory(std::int64_t freeWords, std::int64_t totalWords);
    // values may be null: a record without its doubles.
    void UpdateSolverStatus(std::int32_t* record, const double* values);
    void UpdateStateText(int state);
    void UpdateStatus(int code, int value);
    void WhatsUpCheck() {}
    // Empties the stored name and writes the members back into the controls.
    void ClearStoredName();

    // Names that the fields show.
    static QString StateName(int state);
    static QString ModelClassName(int modelClass, bool positiveDefinite);
    static QString SolverTypeName(int solveClass);
    static bool HasExtendedFields(int solveClass);

    QString FieldText(Field f) const;
    bool InterruptButtonEnabled() const;
    int UpdateInterval() const { return m_nUpdateInterval; }
    // Takes the interval as the Update Interval field would: 0 to 1000000, else unchanged.
    bool SetUpdateInterval(int seconds);

    // Wall-clock seconds and the engine's run time; replaceable so that the timing rules
    // can be driven without waiting.
    std::function<std::int64_t()> m_clock;
    std::function<double()> m_runTime;
    // True when the model was found positive (semi)definite; read for the class name.
    std::function<bool()> m_positiveDefinite;

    // 0 none; set by the Interrupt Solver button, read and written by the callbacks.
    std::uint32_t m_nInterrupt = 0;
    std::array<std::int32_t, 7> m_counts{};
    int m_nModelClass = 0;
    std::string m_strName;
    std::int64_t m_tLastUpdate = 0;
    std::int64_t m_tLastMemUpdate = 0;
    int m_nUpdateInterval = kDefaultInterval;

protected:
    void reject() override { OnCancel(); }

private:
    void SetField(Field f, const QString& text);
    void ShowCount(int code);
    void ShowElapsed();
    // True when an update at `now` falls within the interval of `last`.
    bool WithinInterval(std::int64_t now, std::int64_t last) const;
    void PumpMessages();
    void OnIntervalEdited();

    std::array<QLabel*, static_cast<int>(Field::Count_)> m_fields{};
    QLineEdit* m_intervalEdit = nullptr;
    QPushButton* m_interruptButton = nullptr;
    std::int64_t m_lastElapsed = -1;
    std::int64_t m_lastElapsedAt = -1;
    std::int64_t m_memoryK = -1;
    int m_shownState = -1;
};
