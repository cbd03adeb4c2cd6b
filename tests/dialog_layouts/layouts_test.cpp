// The layouts of every page and dialog: no control stands over another where a person would see
// it, and every control lies within its dialog.
#include <gtest/gtest.h>

#include "autorun/launcher.h"
#include "platform/dialog/layout.h"
#include "setup/wizard/wizard_layouts.h"
#include "ui/basic/basic_page.h"
#include "ui/device/device_page.h"
#include "ui/layout/layout_page.h"
#include "ui/paper/custom_paper_dialog.h"
#include "ui/paper/paper_page.h"
#include "ui/sheets/about_dialog.h"
#include "ui/stamp/stamp_page.h"
#include "ui/stamp/watermark_editor.h"

namespace marvo {
namespace {

using dialog::DialogLayout;

// The name only labels failure messages, so a failing check points to the page or dialog it came
// from.
const struct {
  const char* name;
  const DialogLayout& layout;
} kDialogs[] = {
    {"Basic page", ui::BasicLayout()},
    {"Paper page", ui::PaperLayout()},
    {"custom paper dialog", ui::CustomPaperLayout()},
    {"Layout page", ui::LayoutLayout()},
    {"Stamp page", ui::StampLayout()},
    {"watermark editor", ui::WatermarkEditorLayout()},
    {"device page", ui::DeviceLayout()},
    {"About dialog", ui::AboutLayout()},
    {"installer's type page", setup::TypeLayout()},
    {"installer's language page", setup::LanguageLayout()},
    {"installer's agreement page", setup::AgreementLayout()},
    {"installer's progress page", setup::ProgressLayout()},
    {"installer's USB page", setup::UsbLayout()},
    {"installer's completion page", setup::CompletionLayout()},
    {"installer's documents page", setup::DocumentsLayout()},
    {"installer's hint", setup::HintLayout()},
    {"launcher", autorun::LauncherLayout()},
};

// Each overlapping pair becomes its own failure, so one run reports every overlap in every dialog
// instead of stopping at the first one.
TEST(DialogLayouts, NoControlStandsOverAnother) {
  for (const auto& d : kDialogs) {
    for (const std::string& pair : dialog::OverlappingControls(d.layout)) ADD_FAILURE() << d.name << ": " << pair;
  }
}

// Coordinates and sizes are in the layout's own units, and a control may touch the dialog's edge:
// x 7 with width 120 in a dialog 200 wide ends at 127 and passes, as would an end exactly at 200.
TEST(DialogLayouts, EveryControlLiesWithinItsDialog) {
  for (const auto& d : kDialogs) {
    for (const auto& c : d.layout.controls) {
      // A negative x or y fails even when the far edge fits.
      EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.cx <= d.layout.cx && c.y + c.cy <= d.layout.cy)
          << d.name << ": control " << c.id << " at " << c.x << "," << c.y << " (" << c.cx << " x " << c.cy << ")";
    }
  }
}

}  // namespace
}  // namespace marvo
