// Reading numbers from dialog fields, with the program's own messages for what it refuses.
#pragma once

#include <string>

class QWidget;
class QLineEdit;

// The product name that titles the program's small windows.
std::string ProductName();

// The field's integer in min .. max. Otherwise tells the user, gives the field the focus
// and returns false, so that the dialog stays open.
bool ReadIntegerField(QWidget* dialog, QLineEdit* field, int min, int max, int* out);
// The field's real number (decimal or exponent notation), with the same refusal.
bool ReadRealField(QWidget* dialog, QLineEdit* field, double* out);
