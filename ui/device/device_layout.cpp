// Where the device page's controls sit, in dialog units.
#include "ui/device/device_controls.h"
#include "ui/device/device_page.h"
#include "ui/sheets/settings_page.h"

namespace marvo::ui {
namespace {

using dialog::ControlKind;
using dialog::kDisabled;
using dialog::kHidden;
using dialog::kNoId;
using dialog::kOwnerDrawn;
using namespace device;

// Each entry gives the control's id, kind, position and size in dialog units, and its text key.
// The text key is empty where the page fills the control in at run time. Some entries also carry
// flags. The group with kNoId and the three check boxes and picture inside it start hidden, and
// all but that group also start disabled.
constexpr dialog::ControlSpec kControls[] = {
    {kSleepTimeGroup, ControlKind::Group, 7, 7, 238, 36, u"DEVICE_SETSLEEPTIME"},
    {kSleepTime, ControlKind::ComboBox, 16, 21, 120, 13, {}},
    {kAboutGroup, ControlKind::Group, 7, 50, 238, 86, u"DEVICE_ABOUT"},
    {kMessage1, ControlKind::Static, 16, 64, 220, 10, u"DEVICE_MESSAGE"},
    {kMessage2, ControlKind::Static, 16, 78, 220, 10, u"DEVICE_MESSAGE2"},
    {kMessage3, ControlKind::Static, 16, 92, 220, 10, u"DEVICE_MESSAGE3"},
    {kMessage4, ControlKind::Static, 16, 106, 220, 10, u"DEVICE_MESSAGE4"},
    {kSupportButton, ControlKind::PushButton, 16, 143, 100, 14, u"DEVICE_SUPPORTWEB"},
    {kAboutButton, ControlKind::PushButton, 160, 141, 78, 18, u"ABOUT_CAPTION", kOwnerDrawn},
    {kNoId, ControlKind::Group, 7, 166, 238, 28, {}, kHidden},
    {kDuplexUnit, ControlKind::CheckBox, 16, 178, 60, 10, {}, kHidden | kDisabled},
    {kTray3, ControlKind::CheckBox, 86, 178, 60, 10, {}, kHidden | kDisabled},
    {kTray4, ControlKind::CheckBox, 156, 178, 60, 10, {}, kHidden | kDisabled},
    {kOptionsPicture, ControlKind::Picture, 220, 170, 20, 20, {}, kHidden | kDisabled},
};

// The page is 252 by 200 dialog units, the same size as the Layout page, with its caption taken
// from the DEVICE_CAPTION text.
constexpr dialog::DialogLayout kLayout{kDeviceDialog, 252, 200, u"DEVICE_CAPTION", kControls};
// Checked at compile time, so a malformed table stops the build.
static_assert(dialog::IsWellFormed(kLayout));

}  // namespace

// Returns the table itself, which lives for the whole program.
const dialog::DialogLayout& DeviceLayout() { return kLayout; }

}  // namespace marvo::ui
