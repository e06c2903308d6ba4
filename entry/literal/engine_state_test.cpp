#include "entry/literal/engine_state.h"

#include <gtest/gtest.h>

#include <string>

namespace plox {
namespace {

TEST(EngineState, ResetFreesEveryGroupSlotAndPosition) {
  line_groups[3].text = "PNEUMONIA";
  line_groups[3].modifier = "772";
  line_groups[3].line_code = 2;
  line_groups[3].order_key = 60;
  line_groups[3].slots[11].term = "PNEUMONIA";
  line_groups[3].slots[11].ern = "093870";
  injury_slots[2].ern = "999999";
  ASSERT_EQ(new_position(), 1);
  line_group_count = 4;
  reset_working_state();
  for (const line_group& g : line_groups) {
    EXPECT_TRUE(g.IsFree());
    EXPECT_TRUE(g.modifier.Empty());
    EXPECT_EQ(g.line_code, -1);
    EXPECT_EQ(g.order_key, 10000);
    for (const term_slot& s : g.slots) EXPECT_TRUE(s.Empty());
  }
  for (const term_slot& s : injury_slots) EXPECT_TRUE(s.Empty());
  EXPECT_EQ(position_count, 0);
  EXPECT_EQ(position_at(0), nullptr);
  EXPECT_EQ(line_group_count, 0);
}

TEST(EngineState, ReleaseKeepsTheModifier) {
  line_group g;
  g.text = "X";
  g.modifier = "771";
  g.line_code = 0;
  g.order_key = 20;
  g.Release();
  EXPECT_TRUE(g.IsFree());
  EXPECT_EQ(g.modifier.View(), "771");
  EXPECT_EQ(g.order_key, 10000);
  g.Reset();
  EXPECT_TRUE(g.modifier.Empty());
}

TEST(EngineState, WidthsAreCutLimits) {
  term_slot s;
  s.term = std::string(79, 'T');
  EXPECT_EQ(s.term.Length(), 79u);
  s.term = std::string(80, 'U');
  EXPECT_EQ(s.term.View(), std::string(79, 'U'));
  s.ern = "EXTERN";
  EXPECT_EQ(s.ern.View(), "EXTERN");
  line_group g;
  g.text = std::string(600, 'L');
  EXPECT_EQ(g.text.Length(), 499u);
  death_date_text = "01/02/2003 and more";
  EXPECT_EQ(death_date_text.View(), "01/02/2003");
}

TEST(EngineState, PositionsStopAtTwelve) {
  free_position_lists();
  for (int i = 0; i < kPositionCount; ++i) {
    EXPECT_EQ(new_position(), 1);
    ASSERT_NE(position_at(i), nullptr);
    EXPECT_EQ(position_at(i)->order_key, 0);
    EXPECT_EQ(position_at(i)->tokens[99].category, -1);
  }
  EXPECT_EQ(new_position(), 0);
  EXPECT_EQ(position_count, 12);
  position_count = -3;  // a count gone wrong never indexes outside the table
  EXPECT_EQ(new_position(), 0);
  EXPECT_EQ(position_at(12), nullptr);
  EXPECT_EQ(position_at(-1), nullptr);
  free_position_lists();
  EXPECT_EQ(position_count, 0);
  EXPECT_EQ(line_group_at(12), nullptr);
  EXPECT_EQ(line_group_at(-1), nullptr);
  EXPECT_EQ(line_group_at(11), &line_groups[11]);
}

}  // namespace
}  // namespace plox
