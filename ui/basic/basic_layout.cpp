// Where the Basic page's controls sit, in dialog units.
#include "ui/basic/basic_controls.h"
#include "ui/basic/basic_page.h"
#include "ui/named_settings/named_settings_panel.h"
#include "ui/sheets/settings_page.h"

namespace marvo::ui {
namespace {

using dialog::ControlKind;
using dialog::kGroupStart;
using dialog::kNoId;
using dialog::kOwnerDrawn;
using namespace basic;

// Each entry gives id, kind, x, y, width and height in dialog units, then the caption's string key
// and optional fields. kGroupStart begins a radio group, which keeps the orientation buttons and
// the resolution buttons apart. The up-down entry refers to kCopies.
constexpr dialog::ControlSpec kControls[] = {
    {kNoId, ControlKind::Group, 7, 7, 118, 42, u"BASIC_DIRECTION_CAPTION"},
    {kPortrait, ControlKind::RadioButton, 16, 20, 100, 10, u"BASIC_DIRECTION_Y", kGroupStart},
    {kLandscape, ControlKind::RadioButton, 16, 33, 100, 10, u"BASIC_DIRECTION_X"},
    {kNoId, ControlKind::Group, 7, 54, 118, 66, u"BASIC_COPYS_CAPTION"},
    {kCopies, ControlKind::Edit, 16, 67, 34, 13, {}},
    {kCopiesArrows, ControlKind::UpDown, 50, 67, 11, 13, {}, 0, kCopies},
    {kCollate, ControlKind::CheckBox, 16, 87, 50, 10, u"BASIC_COPYS_COLLATE"},
    {kReverse, ControlKind::CheckBox, 16, 102, 50, 10, u"BASIC_COPYS_REVERSE"},
    {kCollationPreview, ControlKind::Picture, 68, 82, 52, 32, {}},
    {kNoId, ControlKind::Group, 7, 125, 118, 30, u"BASIC_DPI_CAPTION"},
    {kDpi600, ControlKind::RadioButton, 16, 138, 48, 10, u"BASIC_DPI_1", kGroupStart},
    {kDpi1200, ControlKind::RadioButton, 66, 138, 55, 10, u"BASIC_DPI_2"},
    {kPagePreview, ControlKind::Picture, 138, 10, 100, 92, {}},
    {kAboutButton, ControlKind::PushButton, 149, 112, 78, 12, u"ABOUT_CAPTION", kOwnerDrawn},
    {kNamedSettingsGroup, ControlKind::Group, 7, 160, 238, 34, u"CFGNAME_STATIC_CAPTION"},
    {kNamedSettingsCombo, ControlKind::EditableComboBox, 16, 174, 150, 13, {}},
    {kNamedSettingsButton, ControlKind::PushButton, 174, 173, 62, 14, {}},
};

// The page is 252 by 200 dialog units. The static_assert checks the table when the code is
// compiled, so a malformed layout stops the build.
constexpr dialog::DialogLayout kLayout{kBasicDialog, 252, 200, u"BASIC_CAPTION", kControls};
static_assert(dialog::IsWellFormed(kLayout));

}  // namespace

const dialog::DialogLayout& BasicLayout() { return kLayout; }

}  // namespace marvo::ui
