// Chart windows: one chart document shown by a chart view in a window of its own.
#pragma once

class CChartDirDoc;

// A new chart window in the main frame's window area (a window of its own without one),
// titled after the current model file; null when no window could be made.
CChartDirDoc* OpenChartWindow();
// Closes the document's window, and the document with it.
void CloseChartWindow(CChartDirDoc* doc);
