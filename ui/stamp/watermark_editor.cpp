/*
 * Edits one text watermark definition in place: the editor holds a reference to the caller's
 * definition plus an untouched copy, and every font, style, size, density or angle change is
 * written straight into the reference before the preview redraws from it. OnInit fills the
 * controls while `filling_` mutes the notifications that filling raises. Typing the text renames
 * the definition through UniqueWatermarkName against the other entries' names. Cancel copies the
 * saved original back over the reference, and OK closes only when the text has a non-space
 * character.
 */
#include "ui/stamp/watermark_editor.h"

#include <algorithm>
#include <array>

#include "base/utf16.h"
#include "ui/sheets/settings_page.h"
#include "ui/stamp/font_families.h"
#include "ui/stamp/stamp_controls.h"
#include "ui/stamp/watermark_preview.h"
#include "ui/ui_text.h"

namespace marvo::ui {
namespace {

using dialog::ControlKind;
using dialog::Dialog;
using dialog::Event;
using dialog::kNoId;
using namespace stamp;

constexpr dialog::ControlSpec kControls[] = {
    {kNoId, ControlKind::Group, 7, 4, 150, 44, u"STAMP_EDITWM_WM_CAPTION"},
    {kEditorName, ControlKind::Static, 13, 16, 138, 9, {}},
    {kNoId, ControlKind::Static, 13, 30, 30, 9, u"STAMP_EDITWM_WM_TEXT"},
    {kEditorText, ControlKind::Edit, 45, 28, 106, 13, {}},
    {kNoId, ControlKind::Group, 7, 52, 150, 104, u"STAMP_EDITWM_FONT_CAPTION"},
    {kNoId, ControlKind::Static, 13, 66, 56, 9, u"STAMP_EDITWM_WM_FONT"},
    {kEditorFont, ControlKind::ComboBox, 71, 64, 80, 13, {}},
    {kNoId, ControlKind::Static, 13, 84, 56, 9, u"STAMP_EDITWM_WM_STYLE"},
    {kEditorStyle, ControlKind::ComboBox, 71, 82, 80, 13, {}},
    {kNoId, ControlKind::Static, 13, 102, 56, 9, u"STAMP_EDITWM_FONT_SIZE"},
    {kEditorSize, ControlKind::Edit, 71, 100, 30, 13, {}},
    {kEditorSizeArrows, ControlKind::UpDown, 101, 100, 10, 13, {}, 0, kEditorSize},
    {kNoId, ControlKind::Static, 13, 120, 56, 9, u"STAMP_EDITWM_FONT_CONCENTRATION"},
    {kEditorDensity, ControlKind::ComboBox, 71, 118, 80, 13, {}},
    {kNoId, ControlKind::Static, 13, 138, 56, 9, u"STAMP_EDITWM_FONT_ANGLE"},
    {kEditorAngle, ControlKind::Edit, 71, 136, 30, 13, {}},
    {kEditorAngleArrows, ControlKind::UpDown, 101, 136, 10, 13, {}, 0, kEditorAngle},
    {kEditorPreview, ControlKind::Picture, 165, 8, 90, 120, {}},
    {dialog::IDOK, ControlKind::PushButton, 165, 140, 42, 14, u"STAMP_EDITWM_BUT_OK", dialog::kDefault},
    {dialog::IDCANCEL, ControlKind::PushButton, 213, 140, 42, 14, u"STAMP_EDITWM_BUT_CANCEL"},
};
constexpr dialog::DialogLayout kLayout{kWatermarkEditorDialog, 262, 162, u"STAMP_EDITWM_CAPTION", kControls};
static_assert(dialog::IsWellFormed(kLayout));

// Listed in order of style value, so the selected index is the style itself (0 plain through 3
// bold italic).
constexpr std::array<std::u16string_view, 4> kStyles = {u"STAMP_EDITWM_WM_STYLE_1", u"STAMP_EDITWM_WM_STYLE_2",
                                                        u"STAMP_EDITWM_WM_STYLE_3", u"STAMP_EDITWM_WM_STYLE_4"};
// Item i of the darkness combo box stands for kDensities[i] percent.
constexpr std::array<int, 5> kDensities = {20, 40, 60, 80, 100};
constexpr int kPale = 1;
constexpr int kMinSize = 12, kMaxSize = 288, kMinAngle = 0, kMaxAngle = 360;
// The edit takes up to 63 characters, but only the first 31 are kept in the definition and used
// for its name.
constexpr size_t kTypedChars = 63, kKeptChars = 31;

class WatermarkEditor : public dialog::DialogLogic {
 public:
  // `d_` aliases the caller's definition and receives every edit; `original_` is the snapshot
  // Cancel restores.
  WatermarkEditor(WatermarkDefinition& definition, std::vector<std::u16string> others, bool isNew)
      : d_(definition), original_(definition), others_(std::move(others)), isNew_(isNew) {}

  void OnInit(Dialog& dialog) override {
    dialog.LoadLabels(&UiText);
    // SetText and Select below raise notifications; OnNotify ignores them while this is set, so
    // filling does not write back into `d_`.
    filling_ = true;
    if (isNew_) d_.name = UniqueWatermarkName(d_.text, others_);
    dialog.SetText(kEditorName, d_.name);
    dialog.SetTextLimit(kEditorText, kTypedChars);
    dialog.SetText(kEditorText, d_.text);
    for (const std::u16string& family : TrueTypeFamilies()) dialog.AddItem(kEditorFont, family);
    // A face this computer lacks (the shipped definitions name Arial) is still offered, so the
    // definition keeps it; the renderer prints it in the font the system substitutes.
    if (!d_.face.empty() && dialog.FindItem(kEditorFont, d_.face) < 0) dialog.AddItem(kEditorFont, d_.face);
    dialog.Select(kEditorFont, dialog.FindItem(kEditorFont, d_.face));
    for (auto key : kStyles) dialog.AddItem(kEditorStyle, UiText(key));
    // An out-of-range style still selects one of the four entries; `d_.style` itself is left
    // unchanged until the user picks.
    dialog.Select(kEditorStyle, std::clamp(d_.style, 0, 3));
    dialog.SetRange(kEditorSizeArrows, kMinSize, kMaxSize);
    dialog.SetTextLimit(kEditorSize, 3);
    dialog.SetNumber(kEditorSize, d_.size);
    dialog.SetPosition(kEditorSizeArrows, d_.size);
    for (size_t i = 0; i < kDensities.size(); ++i) {
      // Label keys are numbered from 1 (`..._CONCENTRATION_1` to `_5`), matching kDensities by
      // index.
      dialog.AddItem(kEditorDensity, UiText(u"STAMP_EDITWM_FONT_CONCENTRATION_" + Utf8ToUtf16(std::to_string(i + 1))));
    }
    const auto density = std::find(kDensities.begin(), kDensities.end(), d_.density);
    // A density outside the table, such as the default 25, selects entry 1 (40%) on screen, while
    // `d_.density` stays 25 until another entry is chosen.
    dialog.Select(kEditorDensity, density == kDensities.end() ? kPale : static_cast<int>(density - kDensities.begin()));
    dialog.SetRange(kEditorAngleArrows, kMinAngle, kMaxAngle);
    dialog.SetTextLimit(kEditorAngle, 3);
    dialog.SetNumber(kEditorAngle, d_.angle);
    dialog.SetPosition(kEditorAngleArrows, d_.angle);
    filling_ = false;
  }

  // Font, style, density, size and angle cases break to the preview redraw at the end; text, OK,
  // Cancel and other controls return, and TextTyped redraws by itself.
  void OnNotify(Dialog& dialog, const dialog::Notification& n) override {
    if (filling_) return;
    switch (n.id) {
      case kEditorText:
        if (n.event == Event::Changed) TextTyped(dialog);
        return;
      case kEditorFont:
        // The face is cut to 33 characters, the same limit the list file keeps.
        if (n.event == Event::SelectionChanged) d_.face = dialog.Item(kEditorFont, dialog.Selection(kEditorFont)).substr(0, 33);
        break;
      case kEditorStyle:
        if (n.event == Event::SelectionChanged) d_.style = dialog.Selection(kEditorStyle);
        break;
      case kEditorDensity:
        if (n.event == Event::SelectionChanged) d_.density = kDensities[static_cast<size_t>(dialog.Selection(kEditorDensity))];
        break;
      case kEditorSize:
        NumberEvent(dialog, n, kEditorSize, kEditorSizeArrows, kMinSize, kMaxSize, d_.size);
        break;
      case kEditorAngle:
        NumberEvent(dialog, n, kEditorAngle, kEditorAngleArrows, kMinAngle, kMaxAngle, d_.angle);
        break;
      case dialog::IDOK:
        if (n.event == Event::Clicked) Ok(dialog);
        return;
      case dialog::IDCANCEL:
        if (n.event == Event::Clicked) {
          // Restored before the dialog ends, so the caller's definition is exactly as it was
          // passed in.
          d_ = original_;
          dialog.EndDialog(dialog::IDCANCEL);
        }
        return;
      default:
        return;
    }
    dialog.Redraw(kEditorPreview);
  }

  // Only the preview control is drawn here; the default PrintSettings puts the definition at the
  // record's default placement.
  std::optional<dialog::Image> OnDraw(Dialog&, int id, dialog::Size size) override {
    if (id != kEditorPreview) return std::nullopt;
    PrintSettings page{};
    page.dm.dmPaperSize = 9;  // the definition on an upright A4 page, centred
    page.dm.dmOrientation = 1;
    return DrawWatermarkPreview(page, &d_, {}, size);
  }

 private:
  void TextTyped(Dialog& dialog) {
    // The kept text is at most 31 characters even though the edit accepts 63.
    d_.text = dialog.Text(kEditorText).substr(0, kKeptChars);
    // An existing definition keeps its name while its text is the one it came with.
    if (isNew_ || d_.text != original_.text) d_.name = UniqueWatermarkName(d_.text, others_);
    // When an existing definition's text is typed back to its original, the recomputed unique name
    // is replaced by its original name, so it does not gain a "~n" suffix against itself.
    if (!isNew_ && d_.text == original_.text) d_.name = original_.name;
    dialog.SetText(kEditorName, d_.name);
    dialog.Redraw(kEditorPreview);
  }

  // Keeps an edit, its up-down arrows and a definition field in step: on FocusLost the edit is
  // rewritten with the last accepted number; on Changed a value from ClampedNumber is stored and
  // mirrored to the arrows; no value puts the stored number back into the edit.
  void NumberEvent(Dialog& dialog, const dialog::Notification& n, int edit, int arrows, int minimum, int maximum, int32_t& field) {
    if (n.event == Event::FocusLost) {
      dialog.SetNumber(edit, field);
      return;
    }
    if (n.event != Event::Changed) return;
    const auto value = ClampedNumber(dialog, edit, minimum, maximum, minimum);
    if (!value) {
      dialog.SetNumber(edit, field);
      return;
    }
    field = *value;
    dialog.SetPosition(arrows, *value);
  }

  void Ok(Dialog& dialog) {
    // Empty or all-space text shows a warning and leaves the dialog open.
    if (d_.text.find_first_not_of(u' ') == std::u16string::npos) {
      dialog.MessageBox({UiText(u"STAMP_EDITWM_WM_WARING_TITLE"), UiText(u"STAMP_EDITWM_WM_WARING"), dialog::Buttons::Ok,
                         dialog::Icon::Warning});
      return;
    }
    dialog.EndDialog(dialog::IDOK);
  }

  WatermarkDefinition& d_;
  const WatermarkDefinition original_;
  std::vector<std::u16string> others_;
  bool isNew_;
  bool filling_ = false;
};

}  // namespace

const dialog::DialogLayout& WatermarkEditorLayout() { return kLayout; }

// Example: text "Draft" with "Draft" and "Draft~1" taken gives "Draft~2"; an empty text gives an
// empty name without any search.
std::u16string UniqueWatermarkName(const std::u16string& text, const std::vector<std::u16string>& taken) {
  auto used = [&](const std::u16string& name) { return std::find(taken.begin(), taken.end(), name) != taken.end(); };
  if (text.empty()) return {};
  if (!used(text.substr(0, kKeptChars))) return text.substr(0, kKeptChars);
  for (int i = 1; i <= 20; ++i) {
    // The suffix is appended before the cut to 31 characters.
    const std::u16string candidate = (text + u"~" + Utf8ToUtf16(std::to_string(i))).substr(0, kKeptChars);
    if (!used(candidate)) return candidate;
  }
  // After 20 taken candidates the cut text is returned even though it is already in use.
  return text.substr(0, kKeptChars);
}

std::unique_ptr<dialog::DialogLogic> CreateWatermarkEditor(WatermarkDefinition& definition, std::vector<std::u16string> others,
                                                           bool isNew) {
  return std::make_unique<WatermarkEditor>(definition, std::move(others), isNew);
}

}  // namespace marvo::ui
