// The status window's skin without a toolkit: where things are, how the pointer works the
// owner-drawn buttons, and the scripted front end's actions.
#include <gtest/gtest.h>

#include "statusmon/app/script.h"
#include "statusmon/skin/skin_layout.h"

namespace marvo::statusmon {
namespace {

using skin::ButtonTracker;

// Collects the rectangle of each listed control id and of each skin button. It then checks every
// rectangle against the window bounds and against each later one in the list, so every pair is
// compared exactly once.
TEST(SkinLayout, EveryControlAndButtonLiesInsideTheWindowWithoutOverlapping) {
  std::vector<skin::Rect> rects;
  for (int id : {10, 21, 22, 13, 14, 15, 16, 1059, 1065, 1036, 1026, 1035, 1044, 1027, 1063}) {
    const auto rect = skin::ControlRect(id);
    ASSERT_TRUE(rect) << id;
    rects.push_back(*rect);
  }
  for (const auto& button : skin::Buttons()) rects.push_back(button.rect);
  for (size_t i = 0; i < rects.size(); ++i) {
    const auto& a = rects[i];
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= skin::kWidth && a.y + a.height <= skin::kHeight) << i;
    for (size_t j = i + 1; j < rects.size(); ++j) {
      const auto& b = rects[j];
      // Two rectangles are apart when one lies wholly left of, right of, above or below the other.
      // Because the comparisons use <=, rectangles that only share an edge count as apart, e.g. x
      // spans 0..10 and 10..20.
      const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
  // An id with no control yields an empty result, not a zero-sized rectangle.
  EXPECT_FALSE(skin::ControlRect(999));
}

TEST(ButtonTracker, APressAndReleaseOnTheSameButtonClicksIt) {
  ButtonTracker tracker;
  const auto enabled = [](int) { return true; };
  // With nothing held, hovering marks only the button under the pointer as Over; (60, 380) lies on
  // button 201.
  tracker.Move(60, 380);
  EXPECT_EQ(tracker.StateOf(201, true), ButtonTracker::State::Over);
  EXPECT_EQ(tracker.StateOf(208, true), ButtonTracker::State::Normal);
  // Press returns whether the window should be dragged, and a press on an enabled button returns
  // false.
  EXPECT_FALSE(tracker.Press(60, 380, enabled)) << "a press on a button does not drag";
  EXPECT_EQ(tracker.StateOf(201, true), ButtonTracker::State::Pressed);
  // The release point is a few pixels from the press but still lies on 201, so the click counts
  // and its id is returned.
  EXPECT_EQ(tracker.Release(62, 384), 201);
  EXPECT_EQ(tracker.StateOf(201, true), ButtonTracker::State::Over);
}

TEST(ButtonTracker, ReleasingElsewhereDisabledButtonsAndTheRestOfTheWindow) {
  ButtonTracker tracker;
  // Every button except 201 counts as enabled in this test.
  const auto enabled = [](int id) { return id != 201; };
  // Slipping off the button before letting go clicks nothing.
  EXPECT_FALSE(tracker.Press(200, 380, enabled));
  tracker.Move(300, 380);
  EXPECT_EQ(tracker.StateOf(208, true), ButtonTracker::State::Over) << "held, but the pointer left it";
  EXPECT_EQ(tracker.Release(300, 100), std::nullopt);
  // A disabled button takes no press and draws disabled.
  EXPECT_FALSE(tracker.Press(60, 380, enabled));
  EXPECT_EQ(tracker.Release(60, 380), std::nullopt);
  // The enabled flag passed to StateOf is what yields Disabled here, whatever the tracker holds.
  EXPECT_EQ(tracker.StateOf(201, false), ButtonTracker::State::Disabled);
  // Anywhere off the buttons a press drags the window.
  EXPECT_TRUE(tracker.Press(100, 100, enabled));
  EXPECT_EQ(tracker.Release(100, 100), std::nullopt);
  tracker.Move(490, 17);
  EXPECT_EQ(tracker.StateOf(1016, true), ButtonTracker::State::Over);
  // Leave drops the hovered button, so a button the pointer was on draws Normal again.
  tracker.Leave();
  EXPECT_EQ(tracker.StateOf(1016, true), ButtonTracker::State::Normal);
}

TEST(ScriptLine, ActionsAndTheirMistakes) {
  int wait = 0;
  std::string why;
  // ParseScriptLine returns the action, or nothing with a reason placed in why. A wait line sets
  // the wait out-parameter and still returns a value.
  auto action = ParseScriptLine("click 201", &wait, &why);
  ASSERT_TRUE(action);
  EXPECT_EQ(action->kind, ScriptAction::Kind::Click);
  EXPECT_EQ(action->button, 201);
  action = ParseScriptLine("answer cancel", &wait, &why);
  ASSERT_TRUE(action);
  EXPECT_EQ(action->kind, ScriptAction::Kind::Answer);
  EXPECT_EQ(action->answer, dialog::Answer::Cancel);
  action = ParseScriptLine("wait 250", &wait, &why);
  ASSERT_TRUE(action);
  EXPECT_EQ(wait, 250);
  EXPECT_EQ(ParseScriptLine("ok", &wait, &why)->kind, ScriptAction::Kind::Ok);
  EXPECT_EQ(ParseScriptLine("close", &wait, &why)->kind, ScriptAction::Kind::Close);

  const struct {
    const char* line;
    const char* said;
  } bad[] = {{"click", "takes a number"}, {"click 2x", "takes a number"}, {"wait -1", "takes a number"},
             {"answer maybe", "unknown action"}, {"press 201", "unknown action"}, {"click 201 now", "one action a line"}};
  for (const auto& b : bad) {
    // Clearing why before each bad line means the search below sees only that line's reason.
    why.clear();
    EXPECT_FALSE(ParseScriptLine(b.line, &wait, &why)) << b.line;
    EXPECT_NE(why.find(b.said), std::string::npos) << b.line << ": " << why;
  }
}

}  // namespace
}  // namespace marvo::statusmon
