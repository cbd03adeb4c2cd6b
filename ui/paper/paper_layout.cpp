// Where the Paper page's controls sit, in dialog units.
#include "ui/named_settings/named_settings_panel.h"
#include "ui/paper/paper_controls.h"
#include "ui/paper/paper_page.h"
#include "ui/sheets/settings_page.h"

namespace marvo::ui {
namespace {

using dialog::ControlKind;
using dialog::kNoId;
using dialog::kOwnerDrawn;
using namespace paper;

// Controls with kNoId are labels and groups the page never addresses. The size label has no text
// key because the page writes the selected paper's size into it. The combo boxes start empty and
// are filled when the page's controls are created. The preview, About button and named-settings
// controls use ids declared by the shared page headers, and the About button is owner-drawn.
constexpr dialog::ControlSpec kControls[] = {
    {kNoId, ControlKind::Group, 7, 4, 128, 122, u"PAPER_PAPER_CAPTION"},
    {kNoId, ControlKind::Static, 13, 15, 108, 9, u"PAPER_PAPER_SIZE"},
    {kSize, ControlKind::ComboBox, 13, 24, 116, 13, {}},
    {kSizeLabel, ControlKind::Static, 13, 40, 116, 9, {}},
    {kCustomButton, ControlKind::PushButton, 13, 52, 72, 14, u"PAPER_PAPER_CUSTOM"},
    {kNoId, ControlKind::Static, 13, 72, 108, 9, u"PAPER_PAPER_FEED_EDGE_TEXT"},
    {kFeedEdge, ControlKind::ComboBox, 13, 81, 116, 13, {}},
    {kNoId, ControlKind::Static, 13, 98, 108, 9, u"PAPER_PAPER_MEDIUM"},
    {kMedium, ControlKind::ComboBox, 13, 107, 116, 13, {}},
    {kNoId, ControlKind::Group, 7, 129, 128, 27, u"PAPER_DUPLEX_CAPTION"},
    {kManualDuplex, ControlKind::CheckBox, 13, 141, 118, 10, u"PAPER_DUPLEX_CHECKBOX"},
    {kPagePreview, ControlKind::Picture, 144, 6, 100, 92, {}},
    {kAboutButton, ControlKind::PushButton, 155, 112, 78, 12, u"ABOUT_CAPTION", kOwnerDrawn},
    {kNamedSettingsGroup, ControlKind::Group, 7, 160, 238, 34, u"CFGNAME_STATIC_CAPTION"},
    {kNamedSettingsCombo, ControlKind::EditableComboBox, 16, 174, 150, 13, {}},
    {kNamedSettingsButton, ControlKind::PushButton, 174, 173, 62, 14, {}},
};

// The page is 252 by 200 dialog units, which covers the lowest control: the named-settings group
// ends at 194.
constexpr dialog::DialogLayout kLayout{kPaperDialog, 252, 200, u"PAPER_CAPTION", kControls};
// A layout that IsWellFormed rejects stops the build instead of failing at run time.
static_assert(dialog::IsWellFormed(kLayout));

}  // namespace

// The layout is a namespace-scope constant, so the reference stays valid for the whole program.
const dialog::DialogLayout& PaperLayout() { return kLayout; }

}  // namespace marvo::ui
