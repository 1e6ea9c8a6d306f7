// Combo boxes filled with the model's names, in the engine's order.
#pragma once

class QComboBox;

// With onlyLowClasses set, only scalars whose class is below 4.
void FillScalarNameList(QComboBox* combo, int onlyLowClasses);
void FillSetNameList(QComboBox* combo);
void FillAttributeNameList(QComboBox* combo);
void FillRowNameList(QComboBox* combo);
