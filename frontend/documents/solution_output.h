// What the text documents produce for the user from the engine: the report or chart of a
// solution-report settings object, and the solve of a model window.
#pragma once

class CSolutionDlg;
class CTextDoc;

// The variables recorded from the latest solution report whose names the settings'
// template selects, as a text report window or a chart window.
void ProduceSolutionReportOrChart(CSolutionDlg& settings);
// Hands the model window's text to the engine as a command file that ends in GO.
void SolveModelText(CTextDoc& doc);
