/*
 * Builds the launcher's window from a fixed layout and drives it through a DialogLogic subclass.
 * RunLauncher picks the Chinese or the other labels and colours from the system language. It then
 * hands a Launcher to RunDialog and folds the dialog's result into an exit code. The toolkit calls
 * OnInit to load labels and ask for the banner, OnDraw to paint it, and OnNotify for clicks. Each
 * button starts or ends programs only through the LauncherServices the caller passed in.
 */
#include "autorun/launcher.h"

#include <memory>

#include "common/install_layout.h"
#include "common/language_table.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/front_end.h"

namespace marvo::autorun {
namespace {

using dialog::ControlSpec;
using dialog::Dialog;
using dialog::Event;
using dialog::Image;
using dialog::Notification;
using enum dialog::ControlKind;

// The banner fills the top 110 units across the full width, and the buttons sit below it, from 122
// to 144 of the 156. The last text field is a label key resolved in OnInit, not the text shown.
constexpr ControlSpec kControls[] = {
    {kBanner, Picture, 0, 0, 240, 110, u""},
    {kInstall, PushButton, 40, 122, 70, 22, u"INSTALL", dialog::kDefault},
    {kExit, PushButton, 130, 122, 70, 22, u"EXIT"},
};
constexpr dialog::DialogLayout kLayout{kLauncherDialog, 240, 156, u"CAPTION", kControls};
// A layout that fails IsWellFormed stops the build, not the running program.
static_assert(dialog::IsWellFormed(kLayout));

// The launcher's skin: the maker's colours with a printer, one set of colours for Chinese systems
// (red and gold) and one for the others (blue and white).
Image Banner(dialog::Size size, bool chinese) {
  const uint32_t sky = chinese ? 0xFFB71C1C : 0xFF1565C0, accent = chinese ? 0xFFFFD54F : 0xFFFFFFFF;
  Image image(size, sky);
  const int w = size.width, h = size.height;
  auto fill = [&](int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y) {
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) image.At(x, y) = colour;
    }
  };
  // With a 240 by 110 banner, h / 6 is 18, so the band covers rows 92 to 109. Because fill clips
  // every rectangle to the image, a smaller banner never writes outside it.
  fill(0, h - h / 6, w, h, accent);                                   // a band along the bottom
  fill(w / 2 - 50, h / 2 - 10, w / 2 + 50, h / 2 + 30, 0xFF37474F);   // the printer's body
  fill(w / 2 - 34, h / 2 - 34, w / 2 + 34, h / 2 - 10, accent);       // the paper going in
  fill(w / 2 - 34, h / 2 + 30, w / 2 + 34, h / 2 + 40, accent);       // the page coming out
  fill(w / 2 + 30, h / 2, w / 2 + 40, h / 2 + 6, 0xFF66BB6A);         // its ready light
  return image;
}

class Launcher : public dialog::DialogLogic {
 public:
  Launcher(std::filesystem::path root, bool chinese, const LauncherServices& services)
      : root_(std::move(root)), chinese_(chinese), services_(services) {}
  void OnInit(Dialog& d) override {
    d.LoadLabels([&](std::u16string_view key) -> std::u16string {
      if (key == u"CAPTION") return u"AutoRun";
      if (key == u"INSTALL") return chinese_ ? u"安装(&I)" : u"Install(&I)";
      // Every key other than CAPTION and INSTALL gets the exit label.
      return chinese_ ? u"退出(&X)" : u"Exit(&X)";
    });
    d.Redraw(kBanner);
  }
  // The control id is ignored: any control asked to draw gets the banner, at whatever size the
  // toolkit passes.
  std::optional<Image> OnDraw(Dialog&, int, dialog::Size size) override { return Banner(size, chinese_); }
  void OnNotify(Dialog& d, const Notification& n) override {
    if (n.event != Event::Clicked) return;
    // Computed once, because Install starts this file and Exit ends processes of this name.
    const std::string installer(install::FileName(install::Deliverable::Setup));
    if (n.id == kInstall) {
      // A failed start is not reported: the launcher ends anyway.
      services_.start(root_ / installer);
      // EndDialog(0) comes before the launchers are ended by name. Both buttons call endProcesses,
      // which in main.cpp also destroys the single-start window.
      d.EndDialog(0);
      services_.endProcesses(std::string(install::FileName(install::Deliverable::Autorun)));
    } else if (n.id == kExit) {
      services_.endProcesses(installer);
      d.EndDialog(1);
    }
  }

 private:
  std::filesystem::path root_;
  bool chinese_;
  // Held by reference, so the services must outlive the launcher.
  const LauncherServices& services_;
};

}  // namespace

const dialog::DialogLayout& LauncherLayout() { return kLayout; }

int RunLauncher(const std::filesystem::path& mediumRoot, uint16_t systemLangId, const LauncherServices& services) {
  // Only a language id that the table maps to Simplified_Chinese picks the Chinese labels and the
  // red skin. Any other id, known or not, gets the others.
  const bool chinese = languages::FolderOfLangId(systemLangId) == "Simplified_Chinese";
  const intptr_t result = dialog::RunDialog(kLayout, std::make_unique<Launcher>(mediumRoot, chinese, services));
  // Install ends the dialog with 0 and gives 0. Exit's 1, and any other result, give 1.
  return result == 0 ? 0 : 1;
}

}  // namespace marvo::autorun
