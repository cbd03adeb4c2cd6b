/*
 * Turns a live dialog, or an answered message box, into one compact line of JSON. DialogStateJson
 * writes the dialog's number, title, layout direction and property-sheet state. It then writes one
 * object for each numbered control, built by ControlJson, whose extra keys depend on the control's
 * kind. Since ordered_json keeps insertion order, keys always come out in the same order.
 */
#include "platform/dialog/dialog_json.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "base/utf16.h"
#include "platform/dialog/front_end.h"
#include "platform/dialog/property_sheet.h"

namespace marvo::dialog {
namespace {

using Json = nlohmann::ordered_json;

// These are the "kind" values of the JSON, kept apart from the wording KindWords gives for
// messages. A value outside the listed kinds gives an empty string.
std::string_view KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static: return "static";
    case ControlKind::Group: return "group";
    case ControlKind::Edit: return "edit";
    case ControlKind::UpDown: return "updown";
    case ControlKind::ComboBox: return "combobox";
    case ControlKind::EditableComboBox: return "editable-combobox";
    case ControlKind::ListBox: return "listbox";
    case ControlKind::CheckBox: return "checkbox";
    case ControlKind::RadioButton: return "radio";
    case ControlKind::PushButton: return "button";
    case ControlKind::ScrollBar: return "scrollbar";
    case ControlKind::Picture: return "picture";
  }
  return "";
}

Json ControlJson(const Control& c) {
  Json j;
  j["kind"] = KindName(c.desc.kind);
  j["text"] = Utf16ToUtf8(c.text);
  j["enabled"] = c.enabled;
  j["shown"] = c.shown;
  // A check box or radio button reports "checked" as true for any nonzero value. "range" is a
  // two-element array, [minimum, maximum].
  switch (c.desc.kind) {
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      j["checked"] = c.value != 0;
      break;
    case ControlKind::UpDown:
    case ControlKind::ScrollBar:
      j["position"] = c.value;
      j["range"] = {c.minimum, c.maximum};
      break;
    case ControlKind::ComboBox:
    case ControlKind::EditableComboBox:
    case ControlKind::ListBox: {
      Json items = Json::array();
      for (const auto& item : c.items) items.push_back(Utf16ToUtf8(item));
      j["items"] = std::move(items);
      j["selection"] = c.selection;
      break;
    }
    default:
      break;
  }
  // A limit of zero or less is left out.
  if (c.textLimit > 0) j["limit"] = c.textLimit;
  if (!c.picture.Empty()) {
    // The buffer holds eight hex digits plus the terminating NUL, so a fingerprint of 0x1a2b
    // prints as "00001a2b". Only the picture's size and fingerprint are written, never its pixels.
    char fingerprint[9];
    std::snprintf(fingerprint, sizeof fingerprint, "%08x", Fingerprint(c.picture));
    j["picture"] = {{"width", c.picture.width}, {"height", c.picture.height}, {"fingerprint", fingerprint}};
  }
  return j;
}

}  // namespace

std::string DialogStateJson(Dialog& dialog) {
  Json j;
  j["dialog"] = dialog.Id();
  j["title"] = Utf16ToUtf8(dialog.Title());
  // For a left-to-right layout the key is absent, not set to another value.
  if (RightToLeft()) j["layout"] = "rtl";
  if (PropertySheet* sheet = dialog.Sheet()) j["sheet"] = {{"apply", sheet->ApplyEnabled()}};
  Json controls = Json::object();
  for (const Control& c : dialog.Controls()) {
    // Keys are the decimal control numbers, kept in layout order. A second control with the same
    // number would overwrite the first one's entry in place.
    if (c.desc.id != kNoId) controls[std::to_string(c.desc.id)] = ControlJson(c);
  }
  j["controls"] = std::move(controls);
  // An indent of -1 gives a single line, and ensure_ascii false keeps non-ASCII text as UTF-8. The
  // replace handler writes U+FFFD for invalid UTF-8 instead of throwing.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string MessageBoxJson(const MessageBoxSpec& box, Answer answer) {
  Json j;
  j["messagebox"] = {{"caption", Utf16ToUtf8(box.caption)},
                     {"text", Utf16ToUtf8(box.text)},
                     {"buttons", ButtonsName(box.buttons)},
                     {"answer", AnswerName(answer)}};
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace marvo::dialog
