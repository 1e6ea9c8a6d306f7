/*
 * Reads a number from a line edit, and on bad input shows a warning and puts the user back in the
 * field. Both readers trim the text, let the option parsers convert it and write *out only on
 * success.
 */
#include "frontend/dialogs/field_exchange.h"

#include <QLineEdit>
#include <QMessageBox>
#include <climits>

#include "frontend/app/kesmo_app.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/dialogs/parameter_snapshot.h"

std::string ProductName() {
    CKESMOApp* app = applinks::Application();
    // A missing application or an unset name falls back to the fixed title.
    if (app != nullptr && !app->m_strProductName.empty()) return app->m_strProductName;
    return "Kesmo";
}

namespace {

void refuse(QWidget* dialog, QLineEdit* field, const QString& text) {
    QMessageBox::warning(dialog, QString::fromStdString(ProductName()), text, QMessageBox::Ok);
    // Comes after the message box has closed, since the box takes the focus. With everything
    // selected, typing replaces the refused text.
    field->setFocus();
    field->selectAll();
}

}  // namespace

bool ReadIntegerField(QWidget* dialog, QLineEdit* field, int min, int max, int* out) {
    const std::string text = field->text().trimmed().toStdString();
    int isNone = 0, bad = 0;
    // Empty text skips the parser and is refused below, as is anything for which the parser sets
    // either flag.
    const int value = text.empty() ? 0 : ParseIntOption(text, &isNone, &bad);
    if (text.empty() || bad != 0 || isNone != 0) {
        refuse(dialog, field, QStringLiteral("Please enter an integer."));
        return false;
    }
    // Both limits are allowed: with 1 and 10, 0 and 11 are refused.
    if (value < min || value > max) {
        refuse(dialog, field,
               QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max));
        return false;
    }
    *out = value;
    return true;
}

bool ReadRealField(QWidget* dialog, QLineEdit* field, double* out) {
    const std::string text = field->text().trimmed().toStdString();
    int isNone = 0, bad = 0;
    const double value = text.empty() ? 0.0 : ParseRealOption(text, &isNone, &bad);
    if (text.empty() || bad != 0 || isNone != 0) {
        refuse(dialog, field, QStringLiteral("Please enter a number."));
        return false;
    }
    *out = value;
    return true;
}
