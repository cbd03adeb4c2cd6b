/*
 * Logic of the Basic settings page. LoadControls puts the DevMode and private settings into the
 * controls and first corrects values out of range. ControlChanged writes each change back through
 * Store or CopiesTyped and redraws the previews the change affects. Only a value that really
 * differs marks the sheet changed. Before Apply, the collation choice is written to the settings
 * command file.
 */
#include "ui/basic/basic_page.h"

#include <algorithm>
#include <filesystem>

#include "base/utf16.h"
#include "common/install_layout.h"
#include "common/paper_tables.h"
#include "platform/dialog/front_end.h"
#include "platform/profile.h"
#include "ui/basic/basic_controls.h"
#include "ui/basic/collation_preview.h"
#include "ui/page_papers.h"
#include "ui/preview/page_preview.h"
#include "ui/sheets/settings_page.h"

namespace marvo::ui {
namespace {

using dialog::Dialog;
using dialog::Event;
using namespace basic;

constexpr int kMinCopies = 1;
constexpr int kMaxCopies = 999;

class BasicPage : public SettingsPage {
 public:
  explicit BasicPage(SheetContext& context) : SettingsPage(context, 0) {}

 private:
  void LoadControls(Dialog& d, bool creating) override {
    DevMode& dm = Record().dm;
    // Only when the page is created: a paper code that is neither a page paper nor a custom code
    // becomes A4 in a metric locale and Letter elsewhere.
    if (creating && !FindPagePaper(dm.dmPaperSize) && !IsPageCustomCode(dm.dmPaperSize)) {
      dm.dmPaperSize = IsMetricLocale() ? kPaperA4 : kPaperLetter;
    }
    d.CheckRadio(dm.dmOrientation == 1 ? kPortrait : kLandscape);
    // Copies outside 1..999, including zero or a negative value, are reset to 1.
    if (dm.dmCopies <= 0 || dm.dmCopies >= 1000) dm.dmCopies = 1;
    if (creating) {
      d.SetRange(kCopiesArrows, kMinCopies, kMaxCopies);
      // Three characters are enough for 999.
      d.SetTextLimit(kCopies, 3);
    }
    ShowCopies(d);
    d.SetChecked(kCollate, dm.dmCollate == 1);
    d.SetChecked(kReverse, Record().priv.reverseOrder == 1);
    // Any other resolution becomes 600 dpi, and the Y resolution is set to match.
    if (dm.dmPrintQuality != 600 && dm.dmPrintQuality != 1200) {
      dm.dmPrintQuality = 600;
      dm.dmYResolution = 600;
    }
    d.CheckRadio(dm.dmPrintQuality == 1200 ? kDpi1200 : kDpi600);
  }

  void ShowCopies(Dialog& d) {
    d.SetNumber(kCopies, Record().dm.dmCopies);
    d.SetPosition(kCopiesArrows, Record().dm.dmCopies);
  }

  // Every change of the copies field: the number clamped to 1..999 (an empty field counts as 1);
  // text that is no number is undone.
  void CopiesTyped(Dialog& d) {
    const auto number = ClampedNumber(d, kCopies, kMinCopies, kMaxCopies, kMinCopies);
    if (!number) {
      ShowCopies(d);
      return;
    }
    // The clamp to 1..999 makes the narrowing cast lossless.
    const auto copies = static_cast<int16_t>(*number);
    if (copies == Record().dm.dmCopies) return;
    Record().dm.dmCopies = copies;
    d.SetPosition(kCopiesArrows, copies);
    SettingChanged(d);
  }

  void ControlChanged(Dialog& d, const dialog::Notification& n) override {
    DevMode& dm = Record().dm;
    PrivateSettings& p = Record().priv;
    switch (n.id) {
      case kPortrait:
      case kLandscape:
        // Orientation is 1 for portrait and 2 for landscape.
        if (n.event == Event::Clicked && Store(dm.dmOrientation, d.Checked(kPortrait) ? 1 : 2, d)) {
          d.Redraw(kPagePreview);
        }
        break;
      case kCopies:
        if (n.event == Event::Changed) CopiesTyped(d);
        // Rewrites the field from the stored value on leaving it, so an empty field shows 1.
        if (n.event == Event::FocusLost) ShowCopies(d);
        break;
      case kCollate:
        if (n.event == Event::Clicked && Store(dm.dmCollate, d.Checked(kCollate) ? 1 : 0, d)) d.Redraw(kCollationPreview);
        break;
      case kReverse:
        if (n.event == Event::Clicked && Store(p.reverseOrder, d.Checked(kReverse) ? 1u : 0u, d)) {
          d.Redraw(kCollationPreview);
        }
        break;
      case kDpi600:
      case kDpi1200:
        if (n.event == Event::Clicked) {
          const int16_t dpi = d.Checked(kDpi1200) ? 1200 : 600;
          // Only a change of dmPrintQuality marks the sheet changed. Both values are set together,
          // so they stay equal.
          dm.dmYResolution = dpi;
          Store(dm.dmPrintQuality, dpi, d);
        }
        break;
      default:
        break;
    }
  }

  // Stores a value that changed and marks the sheet changed; false when it was the same.
  template <typename Field, typename Value>
  bool Store(Field& field, Value value, Dialog& d) {
    if (field == value) return false;
    field = value;
    SettingChanged(d);
    return true;
  }

  std::optional<dialog::Image> OnDraw(Dialog& d, int id, dialog::Size size) override {
    if (id == kCollationPreview) {
      return DrawCollationPreview(State().marvorc, Record().dm.dmCollate == 1, Record().priv.reverseOrder == 1, size);
    }
    if (id == kPagePreview) return DrawPagePreview(Record(), size);
    return SettingsPage::OnDraw(d, id, size);
  }

  // The renderer learns the collation choice from the settings command file.
  void BeforeApply(Dialog& d) override {
    const auto file = install::SharedDataFolder() / install::kSettingsCommandFile;
    install::EnsureSharedDataFolder();
    const std::u16string collate = Utf8ToUtf16(std::to_string(Record().dm.dmCollate));
    if (!profile::Write(file, install::kSettingsCommandSection, u"Collate", collate)) {
      // Read right after the failed write, before another call can change the last error.
      const uint32_t error = GetLastError();
      d.MessageBox({u"Error", u"WritePrivateProfileString failed with error = " + Utf8ToUtf16(std::to_string(error)) + u",0",
                    dialog::Buttons::Ok, dialog::Icon::Error});
    }
  }
};

}  // namespace

std::unique_ptr<dialog::PageLogic> CreateBasicPage(SheetContext& context) { return std::make_unique<BasicPage>(context); }

}  // namespace marvo::ui
