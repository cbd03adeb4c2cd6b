/*
 * Runs the Layout page. It maps the three combos to the record's private settings, the scale edit
 * and scroll bar to dmScale, and the density edit and arrows to the density setting. Four check
 * boxes set the raster effects. Every handler writes Record() directly, calls SettingChanged when
 * a value changes, and redraws the page preview, which OnDraw paints from the record.
 * ApplyEnabling ties the scale, order and border controls to the pages-per-sheet entry and must
 * run after that combo's selection is set. Conflict rules are checked when poster is chosen, when
 * a scale is typed, and when the user leaves the page.
 */
#include "ui/layout/layout_page.h"

#include <algorithm>
#include <array>

#include "platform/dialog/front_end.h"
#include "ui/layout/layout_controls.h"
#include "ui/preview/page_preview.h"
#include "ui/sheets/conflict_rules.h"
#include "ui/sheets/settings_page.h"
#include "ui/ui_text.h"

namespace marvo::ui {
namespace {

using dialog::Dialog;
using dialog::Event;
using namespace layout;

// A combo entry: the text key shown and the value kept as item data and in the record.
struct Choice {
  std::u16string_view textKey;
  uint32_t value;
};

// Pages per sheet; the last entry is the 2 x 2 poster (one page per sheet, printed on four).
constexpr std::array<Choice, 5> kSheetChoices = {{{u"LAYOUT_MULTIPAGE_NUP_1", 1},
                                                  {u"LAYOUT_MULTIPAGE_NUP_2", 2},
                                                  {u"LAYOUT_MULTIPAGE_NUP_4", 4},
                                                  {u"LAYOUT_MULTIPAGE_NUP_9", 9},
                                                  {u"LAYOUT_MULTIPAGE_POSTER", 1}}};
// Index of the one-page entry in kSheetChoices.
constexpr int kOnePage = 0;
// The poster entry has value 1 like one page, so EntryOf would find entry 0 for it; the poster
// flag has to pick this index instead.
constexpr int kPosterEntry = 4;
// Border styles 0 to 2; 0 is the style forced when a negative print is laid out N-up.
constexpr std::array<Choice, 3> kBorders = {
    {{u"LAYOUT_MULTIPAGE_BORDER_1", 0}, {u"LAYOUT_MULTIPAGE_BORDER_2", 1}, {u"LAYOUT_MULTIPAGE_BORDER_3", 2}}};
constexpr std::array<Choice, 4> kOrders = {{{u"LAYOUT_MULTIPAGE_LAYOUTSTYLE_1", 1},
                                            {u"LAYOUT_MULTIPAGE_LAYOUTSTYLE_2", 2},
                                            {u"LAYOUT_MULTIPAGE_LAYOUTSTYLE_3", 3},
                                            {u"LAYOUT_MULTIPAGE_LAYOUTSTYLE_4", 4}}};

// Scale in percent; 400 needs three characters, which is why the edit is limited to 3.
constexpr int kMinScale = 25, kMaxScale = 400, kNormalScale = 100;
// Density 0 to 4, a single character in its edit; out-of-range stored values become 2.
constexpr int kMinDensity = 0, kMaxDensity = 4, kNormalDensity = 2;

// Each item carries its Choice value as data.
template <size_t N>
void Fill(Dialog& d, int id, const std::array<Choice, N>& choices) {
  d.ClearItems(id);
  for (const Choice& c : choices) d.AddItem(id, UiText(c.textKey), c.value);
}

// The entry holding `value`, the first when none does.
template <size_t N>
int EntryOf(const std::array<Choice, N>& choices, uint32_t value) {
  const auto it = std::find_if(choices.begin(), choices.end(), [&](const Choice& c) { return c.value == value; });
  return it == choices.end() ? 0 : static_cast<int>(it - choices.begin());
}

// True only for entries 1 to 3 (2, 4 or 9 pages per sheet); one page and poster are not N-up.
bool IsNUp(int entry) { return entry > kOnePage && entry < kPosterEntry; }

class LayoutPage : public SettingsPage {
 public:
  explicit LayoutPage(SheetContext& context) : SettingsPage(context, 2) {}

 private:
  // Combos, ranges and text limits are set only on creation; every load reselects from the record.
  // An out-of-range scale or density is corrected in the record itself, not only on screen. For
  // example, a dmScale of 10 becomes 100.
  void LoadControls(Dialog& d, bool creating) override {
    PrivateSettings& p = Record().priv;
    DevMode& dm = Record().dm;
    if (creating) {
      Fill(d, kPagesPerSheet, kSheetChoices);
      Fill(d, kBorder, kBorders);
      Fill(d, kOrder, kOrders);
      d.SetRange(kScaleBar, kMinScale, kMaxScale);
      d.SetTextLimit(kScale, 3);
      d.SetRange(kDensityArrows, kMinDensity, kMaxDensity);
      d.SetTextLimit(kDensity, 1);
    }
    // The poster flag is checked first because the poster and one-page entries share value 1.
    d.Select(kPagesPerSheet, p.poster == 1 ? kPosterEntry : EntryOf(kSheetChoices, p.pagesPerSheet));
    d.Select(kBorder, EntryOf(kBorders, p.borderStyle));
    d.Select(kOrder, EntryOf(kOrders, p.pageOrder));
    if (dm.dmScale < kMinScale || dm.dmScale > kMaxScale) dm.dmScale = kNormalScale;
    ShowScale(d);
    d.SetChecked(kNegative, p.negative == 1);
    d.SetChecked(kTonerSave, p.tonerSave == 1);
    d.SetChecked(kMirror, p.mirror == 1);
    d.SetChecked(kRotate180, p.rotate180 == 1);
    if (p.density < kMinDensity || p.density > kMaxDensity) p.density = kNormalDensity;
    ShowDensity(d);
    // Runs last because it reads the pages-per-sheet selection made above and may change the scale
    // and border.
    ApplyEnabling(d);
  }

  void ShowScale(Dialog& d) {
    d.SetNumber(kScale, Record().dm.dmScale);
    d.SetPosition(kScaleBar, Record().dm.dmScale);
  }
  void ShowDensity(Dialog& d) {
    d.SetNumber(kDensity, Record().priv.density);
    d.SetPosition(kDensityArrows, Record().priv.density);
  }

  // The scale belongs to one page per sheet; order and border to N-up, where a negative print
  // has no border.
  void ApplyEnabling(Dialog& d) {
    // The scale is reset to 100 only when leaving one page while the scale edit is still enabled.
    // Once the edit is disabled, later N-up changes keep the stored 100 without resetting it
    // again.
    const int entry = d.Selection(kPagesPerSheet);
    if (entry == kOnePage) {
      d.Enable(kScale, true);
      d.Enable(kScaleBar, true);
    } else if (d.Enabled(kScale)) {
      Record().dm.dmScale = kNormalScale;
      ShowScale(d);
      d.Enable(kScale, false);
      d.Enable(kScaleBar, false);
    }
    d.Enable(kOrder, IsNUp(entry));
    // In N-up, a negative print forces border style 0 in both the record and the combo before the
    // border is disabled.
    if (IsNUp(entry) && Record().priv.negative == 1) {
      Record().priv.borderStyle = 0;
      d.Select(kBorder, 0);
    }
    d.Enable(kBorder, IsNUp(entry) && Record().priv.negative != 1);
  }

  // Entry 4 gives poster 1 and 1 page per sheet; entry 3 gives poster 0 and 9 pages per sheet.
  void StoreSheetChoice(int entry) {
    Record().priv.poster = entry == kPosterEntry ? 1 : 0;
    Record().priv.pagesPerSheet = kSheetChoices[static_cast<size_t>(entry)].value;
  }

  // The choice is stored before the conflict check because ConflictAt reads the record. On a
  // conflict both the combo and the record go back to one page.
  void SheetChoiceChanged(Dialog& d) {
    StoreSheetChoice(d.Selection(kPagesPerSheet));
    // Poster prints neither with manual duplex nor with a watermark: back to one page.
    if (const auto conflict = ConflictAt(CheckPoint::PosterChosen, Record())) {
      d.MessageBox(ConflictMessage(*conflict, State().marvorc));
      d.Select(kPagesPerSheet, kOnePage);
      StoreSheetChoice(kOnePage);
    }
    ApplyEnabling(d);
    // The border is read again because ApplyEnabling may have reset it. A negative selection is
    // treated as entry 0.
    Record().priv.borderStyle = kBorders[static_cast<size_t>(std::max(d.Selection(kBorder), 0))].value;
    SettingChanged(d);
    d.Redraw(kPagePreview);
  }

  // When no number comes back, the edit is refilled from the stored scale. SettingChanged runs
  // only for a new value, but the bar, the conflict check and the preview follow every edit.
  void ScaleTyped(Dialog& d) {
    const auto scale = ClampedNumber(d, kScale, kMinScale, kMaxScale, kMinScale);
    if (!scale) {
      ShowScale(d);
      return;
    }
    if (*scale != Record().dm.dmScale) {
      Record().dm.dmScale = static_cast<int16_t>(*scale);
      SettingChanged(d);
    }
    d.SetPosition(kScaleBar, *scale);
    // A conflict here only shows its message; the typed scale stays.
    if (const auto conflict = ConflictAt(CheckPoint::LeavingLayout, Record())) {
      d.MessageBox(ConflictMessage(*conflict, State().marvorc));
    }
    d.Redraw(kPagePreview);
  }

  // Steps start from the stored scale: a line is 1 and a page is 10. For example, 395 with
  // PageRight gives 405, which is clamped to 400. The record is not written here; setting the edit
  // text is what leads to the store. End changes nothing.
  void ScaleScrolled(Dialog& d, const dialog::Notification& n) {
    int scale = Record().dm.dmScale;
    switch (n.scroll) {
      case dialog::ScrollCode::LineLeft: scale -= 1; break;
      case dialog::ScrollCode::LineRight: scale += 1; break;
      case dialog::ScrollCode::PageLeft: scale -= 10; break;
      case dialog::ScrollCode::PageRight: scale += 10; break;
      case dialog::ScrollCode::Track:
      case dialog::ScrollCode::Position: scale = n.position; break;
      case dialog::ScrollCode::Left: scale = kMinScale; break;
      case dialog::ScrollCode::Right: scale = kMaxScale; break;
      case dialog::ScrollCode::End: return;
    }
    d.SetNumber(kScale, std::clamp(scale, kMinScale, kMaxScale));  // the edit stores it
  }

  // As with the scale, an unreadable entry restores the display. An unchanged density returns
  // before SettingChanged and the redraw.
  void DensityTyped(Dialog& d) {
    const auto density = ClampedNumber(d, kDensity, kMinDensity, kMaxDensity, kMinDensity);
    if (!density) {
      ShowDensity(d);
      return;
    }
    d.SetPosition(kDensityArrows, *density);
    if (*density == Record().priv.density) return;
    Record().priv.density = *density;
    SettingChanged(d);
    d.Redraw(kPagePreview);
  }

  // field refers into the record's private settings. Only the negative box in N-up touches the
  // border: checking it forces style 0, and unchecking it enables the border combo again.
  void EffectClicked(Dialog& d, int id, LeU32& field) {
    field = d.Checked(id) ? 1u : 0u;
    if (id == kNegative && IsNUp(d.Selection(kPagesPerSheet))) {
      if (Record().priv.negative == 1) {
        Record().priv.borderStyle = 0;
        d.Select(kBorder, 0);
      }
      d.Enable(kBorder, Record().priv.negative != 1);
    }
    SettingChanged(d);
    d.Redraw(kPagePreview);
  }

  void ControlChanged(Dialog& d, const dialog::Notification& n) override {
    PrivateSettings& p = Record().priv;
    switch (n.id) {
      case kPagesPerSheet:
        if (n.event == Event::SelectionChanged) SheetChoiceChanged(d);
        break;
      case kBorder:
      case kOrder:
        if (n.event == Event::SelectionChanged) {
          // The selection index indexes kBorders and kOrders because Fill added the items in array
          // order.
          if (n.id == kBorder) p.borderStyle = kBorders[static_cast<size_t>(d.Selection(kBorder))].value;
          if (n.id == kOrder) p.pageOrder = kOrders[static_cast<size_t>(d.Selection(kOrder))].value;
          SettingChanged(d);
          d.Redraw(kPagePreview);
        }
        break;
      case kScale:
        if (n.event == Event::Changed) ScaleTyped(d);
        // Losing focus shows the stored value again, which drops any text that was not accepted.
        if (n.event == Event::FocusLost) ShowScale(d);
        break;
      case kScaleBar:
        if (n.event == Event::Scrolled) ScaleScrolled(d, n);
        break;
      case kDensity:
        if (n.event == Event::Changed) DensityTyped(d);
        if (n.event == Event::FocusLost) ShowDensity(d);
        break;
      case kNegative: EffectClicked(d, n.id, p.negative); break;
      case kTonerSave: EffectClicked(d, n.id, p.tonerSave); break;
      case kMirror: EffectClicked(d, n.id, p.mirror); break;
      case kRotate180: EffectClicked(d, n.id, p.rotate180); break;
      default: break;
    }
  }

  // Returning true keeps the user on this page after the conflict message.
  bool RefusesToLeave(Dialog& d) override {
    const auto conflict = ConflictAt(CheckPoint::LeavingLayout, Record());
    if (!conflict) return false;
    d.MessageBox(ConflictMessage(*conflict, State().marvorc));
    return true;
  }

  // The preview is drawn from the current record at the requested size; every other control goes
  // to the base page.
  std::optional<dialog::Image> OnDraw(Dialog& d, int id, dialog::Size size) override {
    if (id == kPagePreview) return DrawPagePreview(Record(), size);
    return SettingsPage::OnDraw(d, id, size);
  }
};

}  // namespace

std::unique_ptr<dialog::PageLogic> CreateLayoutPage(SheetContext& context) { return std::make_unique<LayoutPage>(context); }

}  // namespace marvo::ui
