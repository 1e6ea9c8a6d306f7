// The options sheet: one page per group of engine parameters, read from a parameter
// snapshot and sent back to the engine when OK finds changes.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

#include "frontend/dialogs/parameter_snapshot.h"

class QLineEdit;
class QTabWidget;

struct OptionsPage {
    int templateId;
    const char* title;
};
// The pages in the order they are shown.
extern const std::vector<OptionsPage> kOptionsPages;
// The page (index into kOptionsPages) that shows parameter `number` (1-based).
int OptionsPageOfParameter(int number);

class COptionsPropertySheet : public QDialog {
    Q_OBJECT
public:
    // A null parent: the main window.
    COptionsPropertySheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);
    // IDOK or IDCANCEL.
    int DoModal();
    // The field of parameter `number` (1-based); null for parameters without a value.
    QLineEdit* Field(int number) const;
    QTabWidget* Pages() const { return m_tabs; }

    CKESMOTolerances m_tolerances;

public slots:
    void accept() override;
    void reject() override;
    void OnHelp();
    // Every field back to its parameter's default, in the fields only.
    void OnDefaults();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Reads every field into the snapshot; false (after telling the user) on a bad one.
    bool ReadFields(bool* changed);
    void Refuse(int number, const QString& text);
    std::vector<QLineEdit*> m_fields;  // by parameter number, index 0 unused
    QTabWidget* m_tabs;
};
