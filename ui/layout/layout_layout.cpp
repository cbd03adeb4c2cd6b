// Where the Layout page's controls sit, in dialog units.
#include "ui/layout/layout_controls.h"
#include "ui/layout/layout_page.h"
#include "ui/named_settings/named_settings_panel.h"
#include "ui/sheets/settings_page.h"

namespace marvo::ui {
namespace {

using dialog::ControlKind;
using dialog::kDisabled;
using dialog::kGroupStart;
using dialog::kHidden;
using dialog::kNoId;
using namespace layout;

// The flags of the margin and booklet controls, which start hidden and disabled.
constexpr uint32_t kUnused = kHidden | kDisabled;

// The margin group and the booklet box sit over part of the scale group. Because they start
// hidden, this overlap never shows. kMarginNoAdjust carries kGroupStart, so the two margin radio
// buttons form one group. The named settings button has no text key; the named settings code holds
// the texts for its save and delete modes.
constexpr dialog::ControlSpec kControls[] = {
    {kNoId, ControlKind::Group, 7, 4, 110, 86, u"LAYOUT_MULTIPAGE_CAPTION"},
    {kNoId, ControlKind::Static, 13, 15, 98, 9, u"LAYOUT_MULTIPAGE_PAGE"},
    {kPagesPerSheet, ControlKind::ComboBox, 13, 24, 98, 13, {}},
    {kNoId, ControlKind::Static, 13, 39, 98, 9, u"LAYOUT_MULTIPAGE_BORDER"},
    {kBorder, ControlKind::ComboBox, 13, 48, 98, 13, {}},
    {kNoId, ControlKind::Static, 13, 63, 98, 9, u"LAYOUT_MULTIPAGE_SORT"},
    {kOrder, ControlKind::ComboBox, 13, 72, 98, 13, {}},
    {kNoId, ControlKind::Group, 7, 94, 110, 50, u"LAYOUT_SCALE_CAPTION"},
    {kNoId, ControlKind::Static, 13, 105, 98, 18, u"LAYOUT_SCALE_TEXT"},
    {kScale, ControlKind::Edit, 13, 126, 32, 12, {}},
    {kScaleBar, ControlKind::ScrollBar, 49, 127, 62, 10, {}},
    {kPagePreview, ControlKind::Picture, 144, 6, 100, 92, {}},
    {kNoId, ControlKind::Group, 121, 100, 126, 57, u"LAYOUT_EFFECTS_CAPTION"},
    {kNoId, ControlKind::Static, 126, 112, 62, 9, u"LAYOUT_EFFECTS_CONCENTRATION"},
    {kDensity, ControlKind::Edit, 190, 110, 20, 12, {}},
    {kDensityArrows, ControlKind::UpDown, 210, 110, 10, 12, {}, 0, kDensity},
    {kNoId, ControlKind::Static, 126, 124, 110, 9, u"LAYOUT_EFFECTS_TEXT"},
    {kNegative, ControlKind::CheckBox, 126, 135, 54, 10, u"LAYOUT_EFFECTS_NEGATIVE"},
    {kTonerSave, ControlKind::CheckBox, 182, 135, 64, 10, u"LAYOUT_EFFECTS_PROVIENCE_INK"},
    {kMirror, ControlKind::CheckBox, 126, 146, 54, 10, u"LAYOUT_EFFECTS_MIRROR"},
    {kRotate180, ControlKind::CheckBox, 182, 146, 64, 10, u"LAYOUT_EFFECTS_ROTATED180"},
    {kNoId, ControlKind::Group, 7, 126, 118, 30, u"LAYOUT_MARGIN_CAPTION", kUnused},
    {kMarginNoAdjust, ControlKind::RadioButton, 13, 140, 50, 10, u"LAYOUT_MARGIN_NO_ADJUST", kUnused | kGroupStart},
    {kMarginAdjust, ControlKind::RadioButton, 65, 140, 50, 10, u"LAYOUT_MARGIN_Yes_ADJUST", kUnused},
    {kMarginX, ControlKind::Edit, 13, 150, 20, 12, {}, kUnused},
    {kMarginY, ControlKind::Edit, 40, 150, 20, 12, {}, kUnused},
    {kBooklet, ControlKind::CheckBox, 13, 130, 60, 10, {}, kUnused},
    {kNamedSettingsGroup, ControlKind::Group, 7, 160, 238, 34, u"CFGNAME_STATIC_CAPTION"},
    {kNamedSettingsCombo, ControlKind::EditableComboBox, 16, 174, 150, 13, {}},
    {kNamedSettingsButton, ControlKind::PushButton, 174, 173, 62, 14, {}},
};

// Same size as the device page; the caption comes from the LAYOUT_CAPTION text.
constexpr dialog::DialogLayout kLayout{kLayoutDialog, 252, 200, u"LAYOUT_CAPTION", kControls};
// A malformed control table fails the build rather than the dialog.
static_assert(dialog::IsWellFormed(kLayout));

}  // namespace

// Returns the static table, valid for the program's lifetime.
const dialog::DialogLayout& LayoutLayout() { return kLayout; }

}  // namespace marvo::ui
