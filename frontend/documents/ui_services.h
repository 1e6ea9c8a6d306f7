// Small services of the windows: questions, fonts, error boxes, the output channel.
#pragma once

class QWidget;

// 1 when the engine's output goes to a divert file.
int IsOutputDiverted();
// The program's fixed-pitch font, without redrawing.
void SetFixedFont(QWidget* window);
// 1 after Yes in a Yes/No box with the text.
int AskYesNo(const char* text);
// "Error" box with the system's text for the last error (errno).
void ShowLastErrorBox();
