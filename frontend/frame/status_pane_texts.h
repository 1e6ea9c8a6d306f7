// The texts and figures of the main frame's status panes that need no window.
#pragma once

#include <string>

// "%d:%02d %s" of a 24-hour time on a 12-hour clock with "am"/"pm", a blank in front when
// shorter than 8 characters.
std::string ClockPaneText(int hour, int minute);
// "Ln %d, Col %d".
std::string CaretPaneText(int line, int column);

// How a progress of total steps maps onto the control's 16-bit range.
struct ProgressPlan {
  int scale = 1;  // divisor from steps to positions
  int range = 0;  // the largest position
  int step = 1;   // steps between two moves of the control
};
inline constexpr int kProgressRangeLimit = 65535;
inline constexpr int kProgressUpdatesPerRun = 40;
ProgressPlan PlanProgress(int total);
