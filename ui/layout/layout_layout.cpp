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

constexpr uint32_t kUnused = kHidden | kDisabled;

constexpr dialog::ControlSpec kControls[] = {
    {kNoId, ControlKind::Group, 7, 4, 118, 70, u"LAYOUT_MULTIPAGE_CAPTION"},
    {kNoId, ControlKind::Static, 13, 18, 40, 9, u"LAYOUT_MULTIPAGE_PAGE"},
    {kPagesPerSheet, ControlKind::ComboBox, 54, 16, 66, 13, {}},
    {kNoId, ControlKind::Static, 13, 36, 40, 9, u"LAYOUT_MULTIPAGE_BORDER"},
    {kBorder, ControlKind::ComboBox, 54, 34, 66, 13, {}},
    {kNoId, ControlKind::Static, 13, 54, 40, 9, u"LAYOUT_MULTIPAGE_SORT"},
    {kOrder, ControlKind::ComboBox, 54, 52, 66, 13, {}},
    {kNoId, ControlKind::Group, 7, 78, 118, 48, u"LAYOUT_SCALE_CAPTION"},
    {kNoId, ControlKind::Static, 13, 89, 108, 18, u"LAYOUT_SCALE_TEXT"},
    {kScale, ControlKind::Edit, 13, 108, 26, 12, {}},
    {kScaleBar, ControlKind::ScrollBar, 43, 109, 77, 10, {}},
    {kPagePreview, ControlKind::Picture, 138, 6, 100, 92, {}},
    {kNoId, ControlKind::Group, 132, 100, 113, 57, u"LAYOUT_EFFECTS_CAPTION"},
    {kNoId, ControlKind::Static, 137, 112, 48, 9, u"LAYOUT_EFFECTS_CONCENTRATION"},
    {kDensity, ControlKind::Edit, 186, 110, 18, 12, {}},
    {kDensityArrows, ControlKind::UpDown, 204, 110, 10, 12, {}, 0, kDensity},
    {kNoId, ControlKind::Static, 137, 124, 104, 9, u"LAYOUT_EFFECTS_TEXT"},
    {kNegative, ControlKind::CheckBox, 137, 135, 52, 10, u"LAYOUT_EFFECTS_NEGATIVE"},
    {kTonerSave, ControlKind::CheckBox, 190, 135, 53, 10, u"LAYOUT_EFFECTS_PROVIENCE_INK"},
    {kMirror, ControlKind::CheckBox, 137, 146, 52, 10, u"LAYOUT_EFFECTS_MIRROR"},
    {kRotate180, ControlKind::CheckBox, 190, 146, 53, 10, u"LAYOUT_EFFECTS_ROTATED180"},
    {kNoId, ControlKind::Group, 7, 128, 118, 30, u"LAYOUT_MARGIN_CAPTION", kUnused},
    {kMarginNoAdjust, ControlKind::RadioButton, 13, 140, 50, 10, u"LAYOUT_MARGIN_NO_ADJUST", kUnused | kGroupStart},
    {kMarginAdjust, ControlKind::RadioButton, 65, 140, 50, 10, u"LAYOUT_MARGIN_Yes_ADJUST", kUnused},
    {kMarginX, ControlKind::Edit, 13, 150, 20, 12, {}, kUnused},
    {kMarginY, ControlKind::Edit, 40, 150, 20, 12, {}, kUnused},
    {kBooklet, ControlKind::CheckBox, 13, 130, 60, 10, {}, kUnused},
    {kNamedSettingsGroup, ControlKind::Group, 7, 160, 238, 34, u"CFGNAME_STATIC_CAPTION"},
    {kNamedSettingsCombo, ControlKind::EditableComboBox, 16, 174, 150, 13, {}},
    {kNamedSettingsButton, ControlKind::PushButton, 174, 173, 62, 14, {}},
};

constexpr dialog::DialogLayout kLayout{kLayoutDialog, 252, 200, u"LAYOUT_CAPTION", kControls};
static_assert(dialog::IsWellFormed(kLayout));

}  // namespace

const dialog::DialogLayout& LayoutLayout() { return kLayout; }

}  // namespace marvo::ui
