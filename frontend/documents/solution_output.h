// What the text documents produce for the user from the engine: the report or chart of a
// solution-report settings object, and the solve of a model window.
#pragma once

#include <string>

class CSolutionDlg;
class CTextDoc;

// The variables recorded from the latest solution report whose names the settings'
// template selects, as a text report window or a chart window.
void ProduceSolutionReportOrChart(CSolutionDlg& settings);
// Hands the model window's text to the engine as a command file that ends in GO.
void SolveModelText(CTextDoc& doc);
// Hands the model window's text to the engine followed by the command lines (CR LF ends).
void RunModelCommands(CTextDoc& doc, const std::string& commands);
// Hands command lines to the engine as they are.
void RunEngineCommands(const std::string& commands);
// Hands a script window's text to the engine as a command file.
void RunScriptText(CTextDoc& doc);
// The Solver menu's commands of a model window (generate, look, pictures, statistics,
// debug, exports, range, solution); false for any other id.
bool RunModelMenuCommand(CTextDoc& doc, int id);
