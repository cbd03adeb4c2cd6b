/*
 * Runs the Paper page. The size list holds the built-in papers first and the table's custom papers
 * after them. Each item's data is an index into kPagePapers for entries below kBuiltIns and a
 * table slot for later entries. LoadControls fills the lists only when the controls are created
 * and then selects the entries that match the record. Each control event writes the record and
 * runs the conflict rules, reverting the setting when one holds. The custom paper button runs the
 * custom paper dialog on the shared table and then rebuilds the custom part of the size list.
 */
#include "ui/paper/paper_page.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/custom_paper_store.h"
#include "common/paper_tables.h"
#include "common/printer_handle.h"
#include "ui/page_papers.h"
#include "ui/paper/custom_paper_dialog.h"
#include "ui/paper/paper_controls.h"
#include "ui/preview/page_preview.h"
#include "ui/sheets/conflict_rules.h"
#include "ui/sheets/settings_page.h"
#include "ui/ui_text.h"

namespace marvo::ui {
namespace {

using dialog::Dialog;
using dialog::Event;
using namespace paper;

struct Medium {
  std::u16string_view textKey;
  uint32_t code;
};
// The position in kMedia is the medium list's selection index, and code is what the record's
// dmMediaType stores.
constexpr std::array<Medium, 7> kMedia = {{{u"PAPER_PAPER_MEDIA_PLAIN", 1},
                                           {u"PAPER_PAPER_MEDIA_THICK", 257},
                                           {u"PAPER_PAPER_MEDIA_ENVELOPE", 258},
                                           {u"PAPER_PAPER_MEDIA_TRANSPARENCY", 2},
                                           {u"PAPER_PAPER_MEDIA_CARD", 259},
                                           {u"PAPER_PAPER_MEDIA_PREPRINTED", 260},
                                           {u"PAPER_PAPER_MEDIA_LABEL", 263}}};
constexpr int kPlain = 0;
constexpr int kShortEdge = 0, kLongEdge = 1;
// dmDuplex holds this value while manual duplex is ticked and 0 otherwise.
constexpr int16_t kManualDuplexOn = 5;
constexpr int kBuiltIns = static_cast<int>(kPagePapers.size());  // the size list's custom papers follow them
constexpr int kLetterEntry = 0, kA4Entry = 1;

// The printer's custom papers through the sheet's callback; none when it fails.
std::vector<CustomPaper> EnumeratePapers(SheetContext& context) {
  // The first call passes no buffer and only learns how many papers there are.
  uint32_t bytes = 0;
  int32_t count = 0;
  if (!context.enumCustomPapers(context.printer, nullptr, 0, &bytes, &count) || count <= 0) return {};
  std::vector<CustomPaperExchange> stored(static_cast<size_t>(count));
  const auto size = static_cast<uint32_t>(stored.size() * sizeof(CustomPaperExchange));
  // The second call fills a buffer sized for that count. A failure or a zero count on either call
  // gives no papers.
  if (!context.enumCustomPapers(context.printer, stored.data(), size, &bytes, &count) || count <= 0) return {};
  // If the second call reports fewer papers than the first, the extra entries are dropped.
  stored.resize(std::min(stored.size(), static_cast<size_t>(count)));
  std::vector<CustomPaper> papers;
  for (const CustomPaperExchange& paper : stored) papers.push_back(FromExchange(paper));
  return papers;
}

// Whether the user may administer the printer (and so keep its custom papers).
bool MayAdminister(HANDLE printer) {
  const auto name = PrinterNameOfHandle(printer);
  // An administrator is a user for whom the printer opens by name with PRINTER_ALL_ACCESS. A
  // handle whose name cannot be found counts as no administrator.
  return name && OpenPrinterByName(name->c_str(), PRINTER_ALL_ACCESS);
}

class PaperPage : public SettingsPage {
 public:
  explicit PaperPage(SheetContext& context) : SettingsPage(context, 1) {}

 private:
  CustomPaperTable& Table() { return State().customPapers; }

  void LoadControls(Dialog& d, bool creating) override {
    DevMode& dm = Record().dm;
    if (creating) {
      // The item data is the paper's index in kPagePapers.
      for (const PagePaper& p : kPagePapers) d.AddItem(kSize, UiText(p.textKey), &p - kPagePapers.data());
      const std::vector<CustomPaper> papers = EnumeratePapers(Context());
      // The table is reloaded from the printer only when the controls are created. Later loads
      // keep the custom papers the dialog left.
      Table().Load(papers);
      AppendCustomPapers(d);
      d.AddItem(kFeedEdge, UiText(u"PAPER_PAPER_SHORT_EDGE_FEED"), kShortEdge);
      d.AddItem(kFeedEdge, UiText(u"PAPER_PAPER_LONG_EDGE_FEED"), kLongEdge);
      for (const Medium& m : kMedia) d.AddItem(kMedium, UiText(m.textKey), m.code);
      // Only administrators can open the custom paper dialog.
      d.Enable(kCustomButton, MayAdminister(Context().printer));
    }
    // If the record's paper code is in neither part of the list: on creation, the Letter entry is
    // selected; on later loads, A4 in a metric locale and Letter otherwise.
    d.Select(kSize, EntryOfCode(d, dm.dmPaperSize, creating ? kLetterEntry : IsMetricLocale() ? kA4Entry : kLetterEntry));
    ShowSizeLabel(d);
    const bool a5 = dm.dmPaperSize == kPaperA5;
    // Long edge is shown only for A5 whose feedEdge is 1. Every other paper shows short edge with
    // the list disabled.
    d.Select(kFeedEdge, a5 && Record().priv.feedEdge == 1 ? kLongEdge : kShortEdge);
    d.Enable(kFeedEdge, a5);
    const auto medium = std::find_if(kMedia.begin(), kMedia.end(), [&](const Medium& m) { return m.code == dm.dmMediaType; });
    // An unknown media type shows Plain without changing the record.
    d.Select(kMedium, medium == kMedia.end() ? kPlain : static_cast<int>(medium - kMedia.begin()));
    d.SetChecked(kManualDuplex, dm.dmDuplex == kManualDuplexOn);
  }

  void AppendCustomPapers(Dialog& d) {
    for (int slot : Table().Listed()) d.AddItem(kSize, Table().At(slot).name, slot);
  }

  // The size list's entry for a paper code: a built-in, else a custom paper, else `unknown`.
  int EntryOfCode(const Dialog& d, int code, int unknown) {
    for (int i = 0; i < d.ItemCount(kSize); ++i) {
      const auto data = static_cast<int>(d.ItemData(kSize, i));
      // The first matching entry wins, so a built-in is preferred over a custom paper with the
      // same code.
      if (i < kBuiltIns ? kPagePapers[static_cast<size_t>(data)].code == code : Table().At(data).code == code) return i;
    }
    return unknown;
  }

  // The custom paper's slot for a size entry; nothing for a built-in.
  static std::optional<int> CustomSlot(const Dialog& d, int entry) {
    // No selection (-1) is below kBuiltIns and so counts as a built-in.
    if (entry < kBuiltIns) return std::nullopt;
    return static_cast<int>(d.ItemData(kSize, entry));
  }

  void ShowSizeLabel(Dialog& d) {
    const int entry = d.Selection(kSize);
    if (const auto slot = CustomSlot(d, entry)) {
      d.SetText(kSizeLabel, PaperSizeLabel(Table().At(*slot).width, Table().At(*slot).length, false));
    } else {
      // With no selection, the label shows the first built-in paper's size.
      const PagePaper& p = kPagePapers[static_cast<size_t>(std::max(entry, 0))];
      d.SetText(kSizeLabel, PaperSizeLabel(p.width, p.length, p.inch));
    }
  }

  // Writes the selected paper into the record.
  void StoreSize(const Dialog& d) {
    DevMode& dm = Record().dm;
    const int entry = d.Selection(kSize);
    if (const auto slot = CustomSlot(d, entry)) {
      const CustomPaper& paper = Table().At(*slot);
      dm.dmPaperSize = static_cast<int16_t>(paper.code);
      // 0.001 mm divided by 100 gives the record's 0.1 mm, so a width of 210000 is stored as 2100.
      dm.dmPaperWidth = static_cast<int16_t>(paper.width / 100);
      dm.dmPaperLength = static_cast<int16_t>(paper.length / 100);
      dm.dmFormName.Set(paper.name);
    } else if (entry >= 0) {
      const PagePaper& p = kPagePapers[static_cast<size_t>(entry)];
      dm.dmPaperSize = p.code;
      dm.dmPaperWidth = static_cast<int16_t>(p.width / 100);
      dm.dmPaperLength = static_cast<int16_t>(p.length / 100);
      dm.dmFormName.Set(u"");
    }
  }

  // The user chose a paper: into the record; A5 alone may be fed long edge first, and is by default.
  void SizeChosen(Dialog& d) {
    StoreSize(d);
    ShowSizeLabel(d);
    const bool a5 = Record().dm.dmPaperSize == kPaperA5;
    // Any new paper resets the feed edge: long for A5, short for every other paper.
    d.Select(kFeedEdge, a5 ? kLongEdge : kShortEdge);
    d.Enable(kFeedEdge, a5);
    Record().priv.feedEdge = a5 ? 1u : 0u;
    SettingChanged(d);
    d.Redraw(kPagePreview);
  }

  void MediumChosen(Dialog& d) {
    Record().dm.dmMediaType = kMedia[static_cast<size_t>(d.Selection(kMedium))].code;
    // On a conflict the warning is shown, and both the list and the record fall back to Plain.
    if (const auto conflict = ConflictAt(CheckPoint::MediumChanged, Record())) {
      d.MessageBox(ConflictMessage(*conflict, State().marvorc));
      d.Select(kMedium, kPlain);
      Record().dm.dmMediaType = kMedia[kPlain].code;
    }
    SettingChanged(d);
  }

  void DuplexClicked(Dialog& d) {
    Record().dm.dmDuplex = d.Checked(kManualDuplex) ? kManualDuplexOn : 0;
    // On a conflict the tick is taken back in both the check box and the record.
    if (const auto conflict = ConflictAt(CheckPoint::DuplexTicked, Record())) {
      d.MessageBox(ConflictMessage(*conflict, State().marvorc));
      d.SetChecked(kManualDuplex, false);
      Record().dm.dmDuplex = 0;
    }
    SettingChanged(d);
  }

  void CustomClicked(Dialog& d) {
    // The selection and its slot are taken before the dialog runs, because the dialog can free or
    // reorder slots.
    const int before = d.Selection(kSize);
    const std::optional<int> selected = CustomSlot(d, before);
    std::optional<int> chosen;
    d.RunModal(CustomPaperLayout(), CreateCustomPaperDialog(Context(), Table(), selected, chosen));
    while (d.ItemCount(kSize) > kBuiltIns) d.RemoveItem(kSize, kBuiltIns);
    AppendCustomPapers(d);
    if (chosen) {
      for (int i = kBuiltIns; i < d.ItemCount(kSize); ++i) {
        // The entry whose item data is the chosen slot is selected and written to the record by
        // SizeChosen.
        if (d.ItemData(kSize, i) == *chosen) d.Select(kSize, i);
      }
      SizeChosen(d);
    } else if (selected) {
      // The custom paper chosen before may be gone: the locale's usual paper instead.
      d.Select(kSize, IsMetricLocale() ? kA4Entry : kLetterEntry);
      SizeChosen(d);
    } else {
      // A built-in entry, or no selection, keeps its index through the rebuild and is selected
      // again without writing the record.
      d.Select(kSize, before);
    }
    d.Redraw(kPagePreview);
  }

  void ControlChanged(Dialog& d, const dialog::Notification& n) override {
    switch (n.id) {
      case kSize:
        if (n.event == Event::SelectionChanged) SizeChosen(d);
        break;
      case kFeedEdge:
        if (n.event == Event::SelectionChanged) {
          // feedEdge 1 means long edge first and 0 means short edge first.
          Record().priv.feedEdge = d.Selection(kFeedEdge) == kLongEdge ? 1u : 0u;
          SettingChanged(d);
        }
        break;
      case kMedium:
        if (n.event == Event::SelectionChanged) MediumChosen(d);
        break;
      case kManualDuplex:
        if (n.event == Event::Clicked) DuplexClicked(d);
        break;
      case kCustomButton:
        if (n.event == Event::Clicked) CustomClicked(d);
        break;
      default:
        break;
    }
  }

  void StoreControls(Dialog& d) override {
    // For a custom paper, the record is rewritten from the table's current paper in that slot.
    // Built-ins were already written when they were chosen.
    if (CustomSlot(d, d.Selection(kSize))) StoreSize(d);
    Record().priv.feedEdge = d.Selection(kFeedEdge) == kLongEdge ? 1u : 0u;
    Record().dm.dmDuplex = d.Checked(kManualDuplex) ? kManualDuplexOn : 0;
    // With no medium selected (-1), Plain is stored.
    Record().dm.dmMediaType = kMedia[static_cast<size_t>(std::max(d.Selection(kMedium), kPlain))].code;
  }

  // Leaving is refused whenever a conflict holds. Only poster-with-duplex also clears manual
  // duplex; the user still stays on the page and must leave again.
  bool RefusesToLeave(Dialog& d) override {
    const auto conflict = ConflictAt(CheckPoint::LeavingPaper, Record());
    if (!conflict) return false;
    d.MessageBox(ConflictMessage(*conflict, State().marvorc));
    if (*conflict == SettingsConflict::PosterWithDuplex) {
      d.SetChecked(kManualDuplex, false);
      Record().dm.dmDuplex = 0;
    }
    return true;
  }

  std::optional<dialog::Image> OnDraw(Dialog& d, int id, dialog::Size size) override {
    // Only the preview is drawn here; other owner-drawn controls go to the base page.
    if (id == kPagePreview) return DrawPagePreview(Record(), size);
    return SettingsPage::OnDraw(d, id, size);
  }
};

}  // namespace

std::unique_ptr<dialog::PageLogic> CreatePaperPage(SheetContext& context) { return std::make_unique<PaperPage>(context); }

}  // namespace marvo::ui
