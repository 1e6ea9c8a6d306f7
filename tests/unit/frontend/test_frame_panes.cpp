/*
 * Checks the clock and caret pane texts and how a progress total becomes a scale, range and step.
 */
#include <gtest/gtest.h>

#include "frontend/frame/status_pane_texts.h"

namespace {

TEST(FramePanes, Clock) {
  EXPECT_EQ(ClockPaneText(9, 5), " 9:05 am");
  EXPECT_EQ(ClockPaneText(12, 30), "12:30 pm");
  EXPECT_EQ(ClockPaneText(23, 59), "11:59 pm");
  // Midnight stays 0, while noon is 12 pm.
  EXPECT_EQ(ClockPaneText(0, 7), " 0:07 am");
  EXPECT_EQ(ClockPaneText(13, 0), " 1:00 pm");
}

TEST(FramePanes, Caret) { EXPECT_EQ(CaretPaneText(3, 1), "Ln 3, Col 1"); }

TEST(FramePanes, ProgressPlans) {
  // The range is total / scale, rounded down: 65535 / 2 = 32767. The step is a fortieth of the
  // total, 1638 here, and at least 1.
  struct Case {
    int total, scale, range, step;
  } cases[] = {{100, 1, 100, 2}, {10, 1, 10, 1}, {1000000, 16, 62500, 25000}, {0, 1, 0, 1},
               {65535, 2, 32767, 1638}};
  for (const Case& c : cases) {
    ProgressPlan p = PlanProgress(c.total);
    EXPECT_EQ(p.scale, c.scale) << c.total;
    EXPECT_EQ(p.range, c.range) << c.total;
    EXPECT_EQ(p.step, c.step) << c.total;
  }
}

}  // namespace
