// The commands of a chart window: Copy puts the picture on the clipboard, Save and Save As
// write it as a PNG or an SVG file.
#pragma once

class CChartView;

// True when the command is one of a chart window's; false for every other.
bool RunChartCommand(CChartView& view, int id);
// Whether a chart window offers the command: Cut and Paste have nothing to work on.
bool ChartOffersCommand(int id);
// Writes the chart as a picture; the format follows the extension (.svg, else PNG).
bool SaveChartPicture(const CChartView& view, const char* path);
