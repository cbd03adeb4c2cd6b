/*
 * Names control kinds in words and checks a dialog description for controls a person would see on
 * top of each other. OverlappingControls tests every pair with a strict rectangle intersection,
 * skips pairs involving a hidden control, and excuses a control lying wholly inside a group frame.
 * It reports each remaining pair as a readable string built by Name.
 */
#include "platform/dialog/layout.h"

#include <string>

namespace marvo::dialog {
namespace {

std::string Name(const ControlSpec& c) {
  // A label without a number gives, for example, "text without a number at 7,10".
  return std::string(KindWords(c.kind)) + (c.id == kNoId ? std::string(" without a number") : " " + std::to_string(c.id)) +
         " at " + std::to_string(c.x) + "," + std::to_string(c.y);
}

bool Intersect(const ControlSpec& a, const ControlSpec& b) {
  // The comparisons are strict, so a control at x 0 with width 10 does not intersect one at x 10.
  return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

bool Inside(const ControlSpec& inner, const ControlSpec& outer) {
  // Edges may coincide with the frame's edges.
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
         inner.y + inner.cy <= outer.y + outer.cy;
}

}  // namespace

std::string_view KindWords(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static: return "text";
    case ControlKind::Group: return "group";
    case ControlKind::Edit: return "edit";
    case ControlKind::UpDown: return "up-down";
    case ControlKind::ComboBox: return "combo box";
    case ControlKind::EditableComboBox: return "editable combo box";
    case ControlKind::ListBox: return "list box";
    case ControlKind::CheckBox: return "check box";
    case ControlKind::RadioButton: return "radio button";
    case ControlKind::PushButton: return "push button";
    case ControlKind::ScrollBar: return "scroll bar";
    case ControlKind::Picture: return "picture";
  }
  // This covers any value outside the listed kinds.
  return "control";
}

std::vector<std::string> OverlappingControls(const DialogLayout& layout) {
  std::vector<std::string> found;
  const auto& cs = layout.controls;
  for (size_t i = 0; i < cs.size(); ++i) {
    // Each unordered pair is visited once, with the earlier control in layout order named first.
    for (size_t j = i + 1; j < cs.size(); ++j) {
      const ControlSpec& a = cs[i];
      const ControlSpec& b = cs[j];
      if ((a.flags | b.flags) & kHidden || !Intersect(a, b)) continue;
      const bool aFrame = a.kind == ControlKind::Group, bFrame = b.kind == ControlKind::Group;
      // The pair is excused only when exactly one of them is a group and the other lies wholly
      // inside it. Two overlapping groups, or a control straddling a frame's edge, are still
      // reported.
      if (aFrame != bFrame && (aFrame ? Inside(b, a) : Inside(a, b))) continue;
      found.push_back(Name(a) + " and " + Name(b));
    }
  }
  return found;
}

}  // namespace marvo::dialog
