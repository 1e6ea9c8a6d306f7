/*
 * Formats the clock and caret texts and scales progress totals by integer arithmetic.
 */
#include "frontend/frame/status_pane_texts.h"

#include <cstdio>

std::string ClockPaneText(int hour, int minute) {
  const char* suffix = "am";
  if (hour >= 12) {
    suffix = "pm";
    if (hour > 12) hour -= 12;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d %s", hour, minute, suffix);
  std::string out(text);
  // 13:05 gives "1:05 pm", seven characters, so one blank goes in front.
  if (out.size() < 8) out.insert(out.begin(), ' ');
  return out;
}

std::string CaretPaneText(int line, int column) {
  char text[48];
  std::snprintf(text, sizeof text, "Ln %d, Col %d", line, column);
  return text;
}

ProgressPlan PlanProgress(int total) {
  ProgressPlan plan;
  if (total < 0) total = 0;
  // For 100000 steps, scale is 2, range 50000 and step 2500.
  plan.scale = total / kProgressRangeLimit + 1;
  plan.range = total / plan.scale;
  plan.step = total / kProgressUpdatesPerRun >= 1 ? total / kProgressUpdatesPerRun : 1;
  return plan;
}
