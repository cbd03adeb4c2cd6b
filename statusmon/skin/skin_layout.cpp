/*
 * Places the status window's controls and owner-drawn buttons at fixed pixel rectangles, and
 * follows the pointer over those buttons. ControlRect and ButtonAt search the constant tables from
 * the start, so the first entry that matches wins. ButtonTracker keeps two things: the button
 * under the pointer, which Move, Press and Release all refresh, and the button held down since the
 * last press. A release clicks only when both name the same button, and StateOf works out each
 * button's drawn look from the same pair.
 */
#include "statusmon/skin/skin_layout.h"

#include <utility>

namespace marvo::statusmon::skin {
namespace {

using namespace control;

struct Placed {
  int id;
  Rect rect;
};

// Status and advice beside the picture; below them the job fields, two rows across and two rows
// of two; the buttons along the bottom.
constexpr int kLabelX = 30, kValueX = 160, kSecondLabelX = 262, kSecondValueX = 392;
// The rows are 30 px apart, so a row height of 24 leaves a 6 px gap between rows.
constexpr int kRowY[] = {230, 260, 290, 320};
constexpr int kRowHeight = 24;
constexpr Placed kControls[] = {
    {kPicture, {18, 48, 200, 160}},
    {kStatus, {236, 50, 262, 52}},
    {kAdvice, {236, 106, 262, 104}},
    {kPrinterNameLabel, {kLabelX, kRowY[0], 128, kRowHeight}},
    {kPrinterName, {kValueX, kRowY[0], 327, kRowHeight}},
    {kJobNameLabel, {kLabelX, kRowY[1], 128, kRowHeight}},
    {kJobName, {kValueX, kRowY[1], 327, kRowHeight}},
    {kPageLabel, {kLabelX, kRowY[2], 128, kRowHeight}},
    {kPage, {kValueX, kRowY[2], 96, kRowHeight}},
    {kTonerLabel, {kSecondLabelX, kRowY[2], 128, kRowHeight}},
    {kToner, {kSecondValueX, kRowY[2], 95, kRowHeight}},
    {kPaperSizeLabel, {kLabelX, kRowY[3], 128, kRowHeight}},
    {kPaperSize, {kValueX, kRowY[3], 96, kRowHeight}},
    {kPaperMediaLabel, {kSecondLabelX, kRowY[3], 128, kRowHeight}},
    {kPaperMedia, {kSecondValueX, kRowY[3], 95, kRowHeight}},
};

constexpr int kButtonY = 366, kButtonHeight = 40, kButtonWidth = 113, kButtonGap = 9;
// Buttons are 122 px apart: index 2 starts at 18 + 2 * 122 = 262, and index 3 ends at 384 + 113 =
// 497, the same right edge as kFieldsPanel (18 + 479).
constexpr int ButtonX(int index) { return 18 + index * (kButtonWidth + kButtonGap); }

// The numbers match the button constants the status monitor handles. Info Page and About have no
// disabled bitmap, so they are never drawn disabled.
constexpr SkinButton kButtons[] = {
    {201, {ButtonX(0), kButtonY, kButtonWidth, kButtonHeight}, u"IDB_BITMAP_GOU", u"IDB_BITMAP_GOD", u"IDB_BITMAP_GOF",
     u"IDB_BITMAP_GOX", "Continue"},
    {208, {ButtonX(1), kButtonY, kButtonWidth, kButtonHeight}, u"IDB_BITMAP_DELETEU", u"IDB_BITMAP_DELETED",
     u"IDB_BITMAP_DELETEF", u"IDB_BITMAP_DELETEX", "Close"},
    {210, {ButtonX(2), kButtonY, kButtonWidth, kButtonHeight}, u"IDB_BITMAP_TESTU", u"IDB_BITMAP_TESTD",
     u"IDB_BITMAP_TESTF", u"", "Info Page"},
    {511, {ButtonX(3), kButtonY, kButtonWidth, kButtonHeight}, u"IDB_BITMAP_ABOUTU", u"IDB_BITMAP_ABOUTD",
     u"IDB_BITMAP_ABOUTF", u"", "About"},
    // The title bar's minimise and close use the program's own bitmaps: 144/145 and 142/143.
    {1008, {445, 6, 26, 22}, u"144", u"145", u"145", u"", "minimise"},
    {1016, {477, 6, 26, 22}, u"142", u"143", u"143", u"", "close"},
};

}  // namespace

std::optional<Rect> ControlRect(int id) {
  for (const Placed& placed : kControls)
    if (placed.id == id) return placed.rect;
  return std::nullopt;
}

std::span<const SkinButton> Buttons() { return kButtons; }

// Contains is half-open, so the point x = 131 (button 0's left edge 18 plus its width 113) falls
// in the 9 px gap and finds no button.
const SkinButton* ButtonAt(double x, double y) {
  for (const SkinButton& button : kButtons)
    if (button.rect.Contains(x, y)) return &button;
  return nullptr;
}

void ButtonTracker::Move(double x, double y) {
  const SkinButton* button = ButtonAt(x, y);
  // Leaving every button clears over_, so no button stays highlighted.
  over_ = button ? std::optional(button->id) : std::nullopt;
}

void ButtonTracker::Leave() { over_.reset(); }

// held_ is cleared first. A press on a disabled button therefore holds nothing and returns false:
// it neither drags the window nor leads to a click.
bool ButtonTracker::Press(double x, double y, const std::function<bool(int)>& enabled) {
  Move(x, y);
  held_.reset();
  if (!over_) return true;
  if (enabled(*over_)) held_ = over_;
  return false;
}

std::optional<int> ButtonTracker::Release(double x, double y) {
  Move(x, y);
  // Taking held_ out means each press gives at most one click, even if Release is called twice.
  const auto held = std::exchange(held_, std::nullopt);
  return held && held == over_ ? held : std::nullopt;
}

ButtonTracker::State ButtonTracker::StateOf(int id, bool enabled) const {
  if (!enabled) return State::Disabled;
  // While a button is held it shows Pressed with the pointer on it and Over when the pointer has
  // moved off, so the user can still see which button a release would click.
  if (held_ == id) return over_ == id ? State::Pressed : State::Over;
  // Another button under the pointer stays Normal while some button is held, so hovering does not
  // highlight anything during a press.
  return over_ == id && !held_ ? State::Over : State::Normal;
}

}  // namespace marvo::statusmon::skin
