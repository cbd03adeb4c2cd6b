/*
 * Lays out and runs the About dialog. OnInit fills the labels from the text table by their keys
 * and writes the build's version into kVersion. OK or Cancel ends the dialog with the clicked id,
 * and the logo control is drawn from the picture kLogoPicture.
 */
#include "ui/sheets/about_dialog.h"

#include "base/utf16.h"
#include "ui/ui_pictures.h"
#include "ui/ui_text.h"

namespace marvo::ui {
namespace {

using dialog::ControlKind;
using dialog::kNoId;

constexpr int kLogo = 100;
constexpr int kVersion = 101;
constexpr uint32_t kLogoPicture = 572;

constexpr dialog::ControlSpec kControls[] = {
    {kLogo, ControlKind::Picture, 61, 8, 78, 18, {}},
    {kNoId, ControlKind::Static, 20, 34, 160, 9, u"ABOUT_TEXT_1"},
    {kNoId, ControlKind::Static, 20, 46, 160, 9, u"ABOUT_TEXT_2"},
    {kNoId, ControlKind::Static, 20, 58, 40, 9, u"ABOUT_TEXT_3"},
    {kVersion, ControlKind::Static, 62, 58, 118, 9, {}},
    {kNoId, ControlKind::Static, 20, 70, 160, 9, u"ABOUT_TEXT_4"},
    {dialog::IDOK, ControlKind::PushButton, 75, 88, 50, 14, u"ABOUT_BUT_1", dialog::kDefault},
};
constexpr dialog::DialogLayout kLayout{kAboutDialog, 200, 110, u"ABOUT_CAPTION", kControls};
static_assert(dialog::IsWellFormed(kLayout));

class About : public dialog::DialogLogic {
 public:
  void OnInit(dialog::Dialog& d) override {
    d.LoadLabels(&UiText);
    d.SetText(kVersion, Utf8ToUtf16(MARVO_VERSION));
  }
  void OnNotify(dialog::Dialog& d, const dialog::Notification& n) override {
    // Every other notification is ignored, so only these two buttons close the dialog.
    if (n.event == dialog::Event::Clicked && (n.id == dialog::IDOK || n.id == dialog::IDCANCEL)) d.EndDialog(n.id);
  }
  std::optional<dialog::Image> OnDraw(dialog::Dialog&, int id, dialog::Size) override {
    // Controls other than the logo get no image from here.
    return id == kLogo ? UiPicture(kLogoPicture) : std::nullopt;
  }
};

}  // namespace

const dialog::DialogLayout& AboutLayout() { return kLayout; }

// The dialog logic is created fresh for each showing and handed to RunModal.
void RunAbout(dialog::Dialog& owner) { owner.RunModal(kLayout, std::make_unique<About>()); }

}  // namespace marvo::ui
