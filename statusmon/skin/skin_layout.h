#pragma once
// The status window's skin: its size, where each control is, and the owner-drawn buttons with
// their bitmaps and pointer states. Toolkit-free, so that the pictures drawn at build time, the GTK
// window and the tests share one description.
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace marvo::statusmon::skin {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  constexpr bool Contains(double px, double py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};

// The dialog "General" is 343 x 260 dialog units: 515 x 423 pixels in the default dialog font.
inline constexpr int kWidth = 515, kHeight = 423;
inline constexpr Rect kTitleBar{0, 0, kWidth, 34};
inline constexpr Rect kTitleText{14, 7, 400, 22};

// Controls by their numbers.
namespace control {
constexpr int kStatus = 10, kPicture = 21, kAdvice = 22;
constexpr int kPage = 13, kPaperSize = 14, kPaperMedia = 15, kJobName = 16, kToner = 1059, kPrinterName = 1065;
constexpr int kPageLabel = 1036, kPaperSizeLabel = 1026, kPaperMediaLabel = 1035, kJobNameLabel = 1044,
              kTonerLabel = 1027, kPrinterNameLabel = 1063;
}  // namespace control

// Where a control is; nothing for a number the window does not have.
std::optional<Rect> ControlRect(int id);
// The panel behind the job fields, and the picture's frame.
inline constexpr Rect kFieldsPanel{18, 222, 479, 128};
inline constexpr Rect kPictureFrame{14, 44, 208, 168};

// An owner-drawn button: its number, place and bitmaps ([BitMapName] keys, or built-in resource
// ids for the title bar's). A button without a disabled bitmap is never drawn disabled.
struct SkinButton {
  int id;
  Rect rect;
  std::u16string_view normal, over, pressed, disabled;
  std::string_view label;  // drawn into its bitmaps
};
std::span<const SkinButton> Buttons();
const SkinButton* ButtonAt(double x, double y);

// The pointer on the owner-drawn buttons: which one it is over, which one is held down, and what
// a press and a release do.
class ButtonTracker {
 public:
  enum class State { Normal, Over, Pressed, Disabled };

  void Move(double x, double y);
  void Leave();
  // A press on an enabled button holds it; a press anywhere else starts dragging the window (true).
  bool Press(double x, double y, const std::function<bool(int id)>& enabled);
  // The button clicked by this release: the one held, when the pointer is still over it.
  std::optional<int> Release(double x, double y);
  State StateOf(int id, bool enabled) const;

 private:
  std::optional<int> over_, held_;
};

}  // namespace marvo::statusmon::skin
