// Where the Stamp page's controls sit, in dialog units.
#include "ui/named_settings/named_settings_panel.h"
#include "ui/sheets/settings_page.h"
#include "ui/stamp/stamp_controls.h"
#include "ui/stamp/stamp_page.h"

namespace marvo::ui {
namespace {

using dialog::ControlKind;
using dialog::kGroupStart;
using dialog::kNoId;
using namespace stamp;

// Each row gives the id, kind, x, y, width, height and label text key. Where present, it then
// gives a group-start flag and, for an up-down, its buddy edit. The two kGroupStart radios begin
// the kind pair and the placement pair, so each pair toggles only within itself. kNoId rows are
// frames only.
constexpr dialog::ControlSpec kControls[] = {
    {kTextKind, ControlKind::RadioButton, 10, 6, 60, 10, u"STAMP_TEXTWM_RADIO_TEXT", kGroupStart},
    {kBitmapKind, ControlKind::RadioButton, 75, 6, 60, 10, u"STAMP_BITMAPWM_BITMAP"},
    {kNoId, ControlKind::Group, 7, 18, 140, 66, u"STAMP_TEXTWM_CAPTION"},
    {kTextList, ControlKind::ListBox, 13, 30, 86, 50, {}},
    {kNew, ControlKind::PushButton, 103, 30, 40, 14, u"STAMP_TEXTWM_BUT_NEW"},
    {kEdit, ControlKind::PushButton, 103, 48, 40, 14, u"STAMP_TEXTWM_BUT_EDIT"},
    {kDelete, ControlKind::PushButton, 103, 66, 40, 14, u"STAMP_TEXTWM_BUT_DELETE"},
    {kNoId, ControlKind::Group, 7, 86, 140, 34, u"STAMP_BITMAPWM_CAPTION"},
    {kBitmaps, ControlKind::ComboBox, 13, 99, 50, 13, {}},
    {kSpecify, ControlKind::PushButton, 66, 98, 42, 14, u"STAMP_BITMAPWM_BUT_SPECIFY"},
    {kBitmapDelete, ControlKind::PushButton, 110, 98, 33, 14, u"STAMP_BITMAPWM_BUT_DELETE"},
    {kNoId, ControlKind::Group, 7, 121, 238, 37, u"STAMP_WMCOORDINATE_CAPTION"},
    {kCentred, ControlKind::RadioButton, 13, 132, 110, 10, u"STAMP_WMCOORDINATE_AUTO", kGroupStart},
    {kAtCoordinates, ControlKind::RadioButton, 13, 144, 110, 10, u"STAMP_WMCOORDINATE_MANUAL"},
    {kX, ControlKind::Edit, 130, 142, 24, 12, {}},
    {kXArrows, ControlKind::UpDown, 154, 142, 10, 12, {}, 0, kX},
    {kY, ControlKind::Edit, 172, 142, 24, 12, {}},
    {kYArrows, ControlKind::UpDown, 196, 142, 10, 12, {}, 0, kY},
    {kFirstPageOnly, ControlKind::CheckBox, 156, 108, 89, 10, u"STAMP_FiRSTPAGE"},
    {kPreview, ControlKind::Picture, 160, 6, 80, 98, {}},
    {kNamedSettingsGroup, ControlKind::Group, 7, 160, 238, 34, u"CFGNAME_STATIC_CAPTION"},
    {kNamedSettingsCombo, ControlKind::EditableComboBox, 16, 174, 150, 13, {}},
    {kNamedSettingsButton, ControlKind::PushButton, 174, 173, 62, 14, {}},
};

// The page is 252 by 200 dialog units and takes its title from the STAMP_CAPTION text.
constexpr dialog::DialogLayout kLayout{kStampDialog, 252, 200, u"STAMP_CAPTION", kControls};
// Checked at compile time, so a layout that IsWellFormed rejects fails the build.
static_assert(dialog::IsWellFormed(kLayout));

}  // namespace

// Returns a reference to a static constant, so the address held in a page description stays valid
// for the whole run.
const dialog::DialogLayout& StampLayout() { return kLayout; }

}  // namespace marvo::ui
