#pragma once
// How a dialog looks: one small description per dialog, kept beside the code of the dialog, that
// lists its controls by number with their kind, their place and size in dialog units and the
// text-table key of their label. Front ends draw the description; the dialog's logic addresses the
// controls by number.
//
// Dialog units are those of the dialogs' usual 8-point font: a horizontal unit is 1.5 pixels and a
// vertical one 1.625 pixels, so every front end (and the pictures the pages draw for it) agrees on
// a control's size in pixels.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog/image.h"

namespace marvo::dialog {

enum class ControlKind : uint8_t {
  Static,            // a text
  Group,             // a frame with a title around other controls
  Edit,              // a one-line text field
  UpDown,            // arrows that step a number in the edit it belongs to
  ComboBox,          // a drop-down list to choose from
  EditableComboBox,  // a text field with a drop-down list of suggestions
  ListBox,           // a list to choose from
  CheckBox,
  RadioButton,
  PushButton,
  ScrollBar,  // horizontal
  Picture,    // drawn by the dialog's logic
};

// Control flags.
inline constexpr uint32_t kGroupStart = 0x1;  // the first radio button of a group (the others follow it)
inline constexpr uint32_t kHidden = 0x2;      // not shown when the dialog opens
inline constexpr uint32_t kDisabled = 0x4;    // disabled when the dialog opens
inline constexpr uint32_t kOwnerDrawn = 0x8;  // a push button that shows a picture the logic draws
inline constexpr uint32_t kDefault = 0x10;    // the button that Enter presses

// Numbers of the buttons that end a modal dialog, as the platform numbers them.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
// A label or frame that the logic never addresses.
inline constexpr int kNoId = -1;

struct ControlSpec {
  int id;
  ControlKind kind;
  int x, y, cx, cy;               // dialog units
  std::u16string_view labelKey;   // text-table key of the label, empty for none
  uint32_t flags = 0;
  int buddy = 0;                  // the edit an up-down steps
};

struct DialogLayout {
  int id;
  int cx, cy;                    // dialog units
  std::u16string_view titleKey;  // text-table key of the title (or page tab), empty for none
  std::span<const ControlSpec> controls;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Dialog units to pixels, rounded as the platform rounds them.
constexpr int DluToPixelsX(int dlu) { return (dlu * 6 + 2) / 4; }
constexpr int DluToPixelsY(int dlu) { return (dlu * 13 + 4) / 8; }
constexpr Rect PixelRect(const ControlSpec& c) {
  return {DluToPixelsX(c.x), DluToPixelsY(c.y), DluToPixelsX(c.cx), DluToPixelsY(c.cy)};
}
constexpr Size PixelSize(const DialogLayout& d) { return {DluToPixelsX(d.cx), DluToPixelsY(d.cy)}; }

// The controls' numbers are unique (labels without a number aside), and every up-down steps an edit.
constexpr bool IsWellFormed(const DialogLayout& layout) {
  const auto& cs = layout.controls;
  for (size_t i = 0; i < cs.size(); ++i) {
    if (cs[i].id == kNoId) continue;
    for (size_t j = i + 1; j < cs.size(); ++j) {
      if (cs[j].id == cs[i].id) return false;
    }
    if (cs[i].kind == ControlKind::UpDown) {
      bool found = false;
      for (const auto& other : cs) found = found || (other.id == cs[i].buddy && other.kind == ControlKind::Edit);
      if (!found) return false;
    }
  }
  return true;
}

// The kind in words, for messages: "combo box", "push button".
std::string_view KindWords(ControlKind kind);

// Where a person would see one control over another: each such pair, named by number and kind
// ("combo box 555 at 13,99 and push button 556 at 66,98"). A group's frame may hold controls, but one it touches
// must lie wholly inside it; a control hidden when the dialog opens may share its place with
// those it takes turns with. Rectangles that only touch do not overlap.
std::vector<std::string> OverlappingControls(const DialogLayout& layout);

}  // namespace marvo::dialog
