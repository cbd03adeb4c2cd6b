// The dialog model: the platform habits dialog logic relies on, and what the user may act on.
#include "platform/dialog/dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/dialog/front_end.h"

namespace marvo::dialog {
namespace {

constexpr int kEdit = 10, kArrows = 11, kCombo = 12, kNames = 13, kBox = 14, kRadioA = 15, kRadioB = 16,
              kRadioC = 17, kRadioD = 18, kButton = 19, kBar = 20, kPicture = 21;

constexpr ControlSpec kControls[] = {
    {kNoId, ControlKind::Group, 0, 0, 100, 100, u"GROUP"},
    {kEdit, ControlKind::Edit, 5, 5, 30, 12, {}},
    {kArrows, ControlKind::UpDown, 35, 5, 10, 12, {}, 0, kEdit},
    {kCombo, ControlKind::ComboBox, 5, 20, 60, 12, {}},
    {kNames, ControlKind::EditableComboBox, 5, 35, 60, 12, {}},
    {kBox, ControlKind::CheckBox, 5, 50, 60, 10, u"BOX"},
    {kRadioA, ControlKind::RadioButton, 5, 60, 60, 10, {}, kGroupStart},
    {kRadioB, ControlKind::RadioButton, 5, 70, 60, 10, {}},
    {kRadioC, ControlKind::RadioButton, 5, 80, 60, 10, {}, kGroupStart},
    {kRadioD, ControlKind::RadioButton, 5, 90, 60, 10, {}},
    {kButton, ControlKind::PushButton, 70, 5, 30, 14, {}, kDisabled},
    {kBar, ControlKind::ScrollBar, 70, 20, 30, 10, {}},
    {kPicture, ControlKind::Picture, 70, 40, 20, 16, {}},
};
constexpr DialogLayout kLayout{700, 110, 110, u"TITLE", kControls};
static_assert(IsWellFormed(kLayout));

// Records what reaches the logic; draws a picture of the size asked.
class Recorder : public DialogLogic {
 public:
  std::vector<Notification>* seen;
  explicit Recorder(std::vector<Notification>* out) : seen(out) {}
  void OnInit(Dialog& d) override { d.SetText(kEdit, u"filled"); }
  void OnNotify(Dialog&, const Notification& n) override { seen->push_back(n); }
  std::optional<Image> OnDraw(Dialog&, int, Size size) override { return Image(size, kOpaqueBlack); }
};

class DialogModel : public ::testing::Test {
 protected:
  DialogModel() : dialog(kLayout, std::make_unique<Recorder>(&seen)) {
    dialog.Start();
    fromInit = seen;
    seen.clear();
  }
  std::vector<Notification> fromInit;
  std::vector<Notification> seen;
  Dialog dialog;

};

TEST_F(DialogModel, InitIsHeardLikeAnyChangeAndPicturesAreDrawnAtTheirPixelSize) {
  EXPECT_EQ(dialog.Text(kEdit), u"filled");
  // Filling an edit while initialising is heard as a change, as on the platform: pages that must
  // not react to it keep their own "initialising" state.
  ASSERT_EQ(fromInit.size(), 1u);
  EXPECT_EQ(fromInit[0].id, kEdit);
  // 20 x 16 dialog units are 30 x 26 pixels.
  EXPECT_EQ(dialog.Get(kPicture).picture.Dimensions(), (Size{30, 26}));
  EXPECT_THROW(dialog.Get(999), std::out_of_range);
}

TEST_F(DialogModel, ProgramSettingAnEditNotifiesButCheckingAndSelectingDoNot) {
  dialog.SetText(kEdit, u"7");
  dialog.SetText(kEdit, u"7");  // the same text is no change
  dialog.SetText(kNames, u"typed");
  dialog.SetChecked(kBox, true);
  dialog.AddItem(kCombo, u"a");
  dialog.Select(kCombo, 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].id, kEdit);
  EXPECT_EQ(seen[0].event, Event::Changed);
}

TEST_F(DialogModel, UserActionsNotifyTheirEvents) {
  dialog.AddItem(kCombo, u"a");
  dialog.AddItem(kCombo, u"b");
  EXPECT_TRUE(dialog.UserType(kEdit, u"1500"));  // the limit binds keys, not a whole text put in
  EXPECT_TRUE(dialog.UserLeave(kEdit));
  EXPECT_TRUE(dialog.UserSelect(kCombo, 1));
  EXPECT_TRUE(dialog.UserCheck(kBox, true));
  EXPECT_TRUE(dialog.UserCheck(kBox, true));  // already ticked: nothing happens
  const std::vector<std::pair<int, Event>> expected = {
      {kEdit, Event::Changed}, {kEdit, Event::FocusLost}, {kCombo, Event::SelectionChanged}, {kBox, Event::Clicked}};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(std::pair(seen[i].id, seen[i].event), expected[i]) << i;
  EXPECT_EQ(dialog.Text(kEdit), u"1500");
  EXPECT_EQ(dialog.Selection(kCombo), 1);
}

TEST_F(DialogModel, UserCannotActOnDisabledHiddenOrWrongKindsOfControls) {
  EXPECT_FALSE(dialog.UserClick(kButton));  // disabled
  dialog.Show(kBox, false);
  EXPECT_FALSE(dialog.UserCheck(kBox, true));  // hidden
  EXPECT_FALSE(dialog.UserType(kBox, u"x"));
  EXPECT_FALSE(dialog.UserSelect(kCombo, 0));  // no such entry
  EXPECT_FALSE(dialog.UserCheck(kRadioA, false));  // a radio button is unchecked by checking another
  EXPECT_TRUE(seen.empty());
}

TEST_F(DialogModel, RadioButtonsUncheckTheirOwnGroupOnly) {
  dialog.CheckRadio(kRadioA);
  dialog.CheckRadio(kRadioC);
  EXPECT_TRUE(dialog.UserCheck(kRadioB, true));
  EXPECT_FALSE(dialog.Checked(kRadioA));
  EXPECT_TRUE(dialog.Checked(kRadioB));
  EXPECT_TRUE(dialog.Checked(kRadioC));  // the next group is left alone
  EXPECT_FALSE(dialog.Checked(kRadioD));
}

TEST_F(DialogModel, UpDownStepsTheNumberTheEditShowsWithinItsRange) {
  dialog.SetRange(kArrows, 1, 999);
  dialog.SetNumber(kEdit, 5);
  seen.clear();
  EXPECT_TRUE(dialog.UserSpin(kArrows, 1));
  EXPECT_EQ(dialog.Text(kEdit), u"6");
  EXPECT_EQ(seen.back().id, kEdit);  // the edit tells the logic, as typing would
  dialog.SetText(kEdit, u"998");     // typed over: the arrows start from there
  dialog.UserSpin(kArrows, 5);
  EXPECT_EQ(dialog.Text(kEdit), u"999");
  dialog.SetText(kEdit, u"x");
  dialog.UserSpin(kArrows, -1);  // no number: from the arrows' own position
  EXPECT_EQ(dialog.Text(kEdit), u"998");
  dialog.Enable(kEdit, false);  // nor through its arrows can a disabled edit change
  EXPECT_FALSE(dialog.UserSpin(kArrows, -1));
  EXPECT_EQ(dialog.Text(kEdit), u"998");
}

TEST_F(DialogModel, NumbersAreWholeDecimalsWithBlanksAround) {
  const struct {
    std::u16string text;
    std::optional<long> number;
  } cases[] = {{u"12", 12}, {u" 7 ", 7}, {u"-3", -3}, {u"", std::nullopt}, {u"1a", std::nullopt}, {u"1.5", std::nullopt}};
  for (const auto& c : cases) {
    dialog.SetText(kEdit, c.text);
    EXPECT_EQ(dialog.Number(kEdit), c.number) << std::string(c.text.begin(), c.text.end());
  }
}

TEST_F(DialogModel, ScrollBarsPassTheirCodeAndPosition) {
  EXPECT_TRUE(dialog.UserScroll(kBar, ScrollCode::Track, 40));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].event, Event::Scrolled);
  EXPECT_EQ(seen[0].scroll, ScrollCode::Track);
  EXPECT_EQ(seen[0].position, 40);
}

TEST_F(DialogModel, RemovingAnEntryKeepsTheSelectionOnTheSameEntry) {
  for (auto text : {u"a", u"b", u"c"}) dialog.AddItem(kCombo, text);
  dialog.Select(kCombo, 2);
  dialog.RemoveItem(kCombo, 0);
  EXPECT_EQ(dialog.Selection(kCombo), 1);
  EXPECT_EQ(dialog.Item(kCombo, 1), u"c");
  dialog.RemoveItem(kCombo, 1);
  EXPECT_EQ(dialog.Selection(kCombo), -1);
  EXPECT_EQ(dialog.FindItem(kCombo, u"b"), 0);
}

// A program that does not choose reads as its desktop's language does; its choice then holds
// whatever the desktop's language.
TEST(ProcessLayout, FollowsTheDesktopLanguageUntilTheProgramChooses) {
  const struct {
    const char* locale;
    std::optional<uint32_t> chosen;
    bool rightToLeft;
  } cases[] = {
      {"ar_EG.UTF-8", std::nullopt, true}, {"de_DE.UTF-8", std::nullopt, false}, {"C", std::nullopt, false},
      {"ar_EG.UTF-8", 0, false},           {"de_DE.UTF-8", LAYOUT_RTL, true},
  };
  for (const auto& c : cases) {
    setenv("LC_ALL", c.locale, 1);
    if (c.chosen) SetProcessDefaultLayout(*c.chosen);
    EXPECT_EQ(RightToLeft(), c.rightToLeft) << c.locale;
  }
  unsetenv("LC_ALL");
  SetProcessDefaultLayout(0);
}

TEST(DialogLayoutCheck, FindsControlsOverOthersAndControlsAcrossAFramesEdge) {
  static constexpr ControlSpec kPlaced[] = {
      {kNoId, ControlKind::Group, 0, 0, 100, 40, u"FRAME"},
      {1, ControlKind::ComboBox, 5, 10, 50, 12, {}},     // inside the frame
      {2, ControlKind::PushButton, 55, 10, 30, 14, {}},  // touches the combo box only
      {3, ControlKind::PushButton, 80, 20, 30, 14, {}},  // across the frame's edge and over button 2
      {4, ControlKind::Static, 5, 10, 50, 12, {}, kHidden},  // takes turns with the combo box
  };
  static constexpr DialogLayout kPlacedLayout{710, 120, 60, {}, kPlaced};
  const std::vector<std::string> expected = {"group without a number at 0,0 and push button 3 at 80,20",
                                             "push button 2 at 55,10 and push button 3 at 80,20"};
  EXPECT_EQ(OverlappingControls(kPlacedLayout), expected);
  EXPECT_TRUE(OverlappingControls(kLayout).empty());
}

TEST(DialogUnits, ConvertAsThePlatformRoundsThem) {
  EXPECT_EQ(DluToPixelsX(100), 150);
  EXPECT_EQ(DluToPixelsY(92), 150);
  EXPECT_EQ(DluToPixelsX(78), 117);
  EXPECT_EQ(DluToPixelsY(12), 20);
}

}  // namespace
}  // namespace marvo::dialog
