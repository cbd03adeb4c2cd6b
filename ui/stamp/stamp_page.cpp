/*
 * The Stamp page chooses the record's watermark: a text one from a list the user can add to, edit
 * and trim, or a bitmap one from a list of files. It also sets the watermark's placement and
 * whether it prints on the first page only. Both lists live in a WatermarkList, read when the page
 * is created and written back after each change to them. Text entry 0 and bitmap slot 0 stand for
 * "none". Choices are refused while poster printing is on, and each handled change goes straight
 * into the record and redraws the preview.
 */
#include "ui/stamp/stamp_page.h"

#include <algorithm>

#include "base/utf16.h"
#include "common/install_layout.h"
#include "platform/dialog/front_end.h"
#include "platform/known_folders.h"
#include "ui/sheets/conflict_rules.h"
#include "ui/sheets/settings_page.h"
#include "ui/stamp/stamp_controls.h"
#include "ui/stamp/watermark_editor.h"
#include "ui/stamp/watermark_list.h"
#include "ui/stamp/watermark_preview.h"
#include "ui/ui_text.h"

namespace marvo::ui {
namespace {

using dialog::Answer;
using dialog::Buttons;
using dialog::Dialog;
using dialog::Event;
using namespace stamp;

// Index of the none entry in both the text list and the bitmap box.
constexpr int kNone = 0;

dialog::MessageBoxSpec Warning(std::u16string_view captionKey, std::u16string_view textKey, Buttons buttons = Buttons::Ok) {
  return {UiText(captionKey), UiText(textKey), buttons, dialog::Icon::Warning};
}

class StampPage : public SettingsPage {
 public:
  // 3 places this page among the document pages, which gives it the named-settings group and its
  // help topics.
  explicit StampPage(SheetContext& context)
      : SettingsPage(context, 3), list_(install::SharedDataFolder() / install::kWatermarkListFile) {}

 private:
  // Bitmap watermarks are offered for a printer of this computer only, not for a connection to
  // another server's printer ("\\server\printer").
  bool LocalPrinter() const {
    const std::u16string name = const_cast<StampPage*>(this)->Record().dm.dmDeviceName.Text();
    // rfind at position 0 tests for a leading "\\". For example, "\\server\printer" is remote and
    // "Office" is local.
    return name.rfind(u"\\\\", 0) != 0;
  }

  void LoadControls(Dialog& d, bool creating) override {
    PrivateSettings& p = Record().priv;
    if (creating) {
      // The list file is read only when the page is created; later reloads keep the edits made
      // since then.
      list_.Read();
      d.SetRange(kXArrows, 0, 100);
      d.SetRange(kYArrows, 0, 100);
      d.SetTextLimit(kX, 3);
      d.SetTextLimit(kY, 3);
    }
    // 2 means first page only; any other stored value shows the box cleared.
    d.SetChecked(kFirstPageOnly, p.watermarkPages == 2);
    // A remote printer cannot keep the bitmap kind, so the record itself is put back to text.
    if (!LocalPrinter()) p.watermarkKind = 0;
    d.CheckRadio(p.watermarkKind == 1 ? kBitmapKind : kTextKind);
    d.CheckRadio(p.watermarkPlacement == 1 ? kAtCoordinates : kCentred);
    for (LeI32* field : {&p.watermarkX, &p.watermarkY}) {
      // Stored coordinates outside 0..100 are reset to the middle; for example, 250 becomes 50.
      if (*field < 0 || *field > 100) *field = 50;
    }
    ShowCoordinates(d);
    FillTexts(d);
    int text = kNone;
    if (!p.textWatermark.name.Text().empty()) {
      // Entries from 1 on are compared with the record's text watermark. The last match wins, and
      // no match leaves the none entry selected.
      for (size_t i = 1; i < list_.texts.size(); ++i) {
        if (Names(p.textWatermark, list_.texts[i])) text = static_cast<int>(i);
      }
    }
    d.Select(kTextList, text);
    FillBitmaps(d);
    ApplyKind(d);
  }

  void ShowCoordinates(Dialog& d) {
    d.SetNumber(kX, Record().priv.watermarkX);
    d.SetPosition(kXArrows, Record().priv.watermarkX);
    d.SetNumber(kY, Record().priv.watermarkY);
    d.SetPosition(kYArrows, Record().priv.watermarkY);
  }

  void FillTexts(Dialog& d) {
    d.ClearItems(kTextList);
    for (const auto& t : list_.texts) d.AddItem(kTextList, t.name);
  }

  void FillBitmaps(Dialog& d) {
    d.ClearItems(kBitmaps);
    // The none item shows text entry 0's name and carries item data 0, which StoreBitmap turns
    // into an empty path.
    d.AddItem(kBitmaps, list_.texts[0].name, 0);
    int selected = 0;
    if (LocalPrinter()) {
      const std::u16string path = Record().priv.bitmapWatermarkPath.Text();
      for (size_t slot = 1; slot < list_.bitmaps.size(); ++slot) {
        // Empty slots are skipped, so a box index and its slot can differ; the item data keeps the
        // slot.
        if (!list_.bitmaps[slot]) continue;
        const int index = d.AddItem(kBitmaps, list_.bitmaps[slot]->name, static_cast<intptr_t>(slot));
        // The record holds the path in UTF-16, so the slot's path is converted before comparing;
        // the last match is selected.
        if (!path.empty() && Utf8ToUtf16(list_.bitmaps[slot]->path.string()) == path) selected = index;
      }
    }
    d.Select(kBitmaps, selected);
  }

  // Text or bitmap: the other kind's controls show its none entry and are disabled.
  void ApplyKind(Dialog& d) {
    const bool local = LocalPrinter();
    const bool bitmap = Record().priv.watermarkKind == 1;
    if (bitmap) {
      // A bitmap is always centred, so the bitmap kind also resets the placement in the record.
      Record().priv.watermarkPlacement = 0;
      d.CheckRadio(kCentred);
      d.Select(kTextList, kNone);
    } else {
      d.Select(kBitmaps, kNone);
    }
    d.Enable(kBitmapKind, local);
    d.Enable(kCentred, !bitmap);
    d.Enable(kAtCoordinates, !bitmap);
    const bool coordinates = !bitmap && Record().priv.watermarkPlacement == 1;
    for (int id : {kX, kY, kXArrows, kYArrows}) d.Enable(id, coordinates);
    d.Enable(kTextList, !bitmap);
    d.Enable(kNew, !bitmap);
    // Edit and Delete need a real text entry, not the none entry.
    const bool textChosen = !bitmap && d.Selection(kTextList) > kNone;
    d.Enable(kEdit, textChosen);
    d.Enable(kDelete, textChosen);
    d.Enable(kBitmaps, bitmap && local);
    d.Enable(kSpecify, bitmap && local);
    d.Enable(kBitmapDelete, bitmap && local && d.Selection(kBitmaps) > kNone);
  }

  // Poster printing takes no watermark: the choice goes back to the none entry.
  bool RefusedWithPoster(Dialog& d) {
    // A choice is refused only when the record's poster value is 1. ConflictAt supplies the
    // message, and PosterWithWatermark is used when it reports nothing.
    if (Record().priv.poster != 1) return false;
    const auto conflict = ConflictAt(CheckPoint::WatermarkChosen, Record());
    d.MessageBox(ConflictMessage(conflict.value_or(SettingsConflict::PosterWithWatermark), State().marvorc));
    return true;
  }

  void TextChosen(Dialog& d) {
    // Choosing none is never refused; a refused text goes back to none before it is stored.
    if (d.Selection(kTextList) > kNone && RefusedWithPoster(d)) d.Select(kTextList, kNone);
    StoreText(d);
  }

  void StoreText(Dialog& d) {
    // A negative selection, meaning nothing is selected, counts as none.
    const int chosen = std::max(d.Selection(kTextList), kNone);
    CopyToRecord(list_.texts[static_cast<size_t>(chosen)], chosen == kNone, Record().priv.textWatermark);
    d.Enable(kEdit, chosen > kNone);
    d.Enable(kDelete, chosen > kNone);
  }

  // The names the editor must not reuse: every real entry except the one being edited. Passing 0
  // excludes nothing, since entry 0 is never listed.
  std::vector<std::u16string> NamesBut(size_t except) const {
    std::vector<std::u16string> names;
    for (size_t i = 1; i < list_.texts.size(); ++i) {
      if (i != except) names.push_back(list_.texts[i].name);
    }
    return names;
  }

  void NewText(Dialog& d) {
    // The size includes the none entry, so at most kMaxWatermarks - 1 text watermarks can exist.
    if (list_.texts.size() >= kMaxWatermarks) {
      d.MessageBox(Warning(u"STAMP_EDITWM_WM_WARING_TITLE2", u"STAMP_EDITWM_WM_WARING2"));
      return;
    }
    // A copy of the none entry gives the new watermark its starting settings, under the untitled
    // name.
    WatermarkDefinition definition = list_.texts[0];
    definition.name = UiText(u"STAMP_TEXTWM_NO_TITLE");
    // Only OK adds the edited copy to the list.
    if (d.RunModal(WatermarkEditorLayout(), CreateWatermarkEditor(definition, NamesBut(0), true)) != dialog::IDOK) return;
    list_.texts.push_back(definition);
    d.AddItem(kTextList, definition.name);
    d.Select(kTextList, static_cast<int>(list_.texts.size() - 1));
    TextListChanged(d);
  }

  void EditText(Dialog& d) {
    const int chosen = d.Selection(kTextList);
    if (chosen <= kNone) return;
    WatermarkDefinition& definition = list_.texts[static_cast<size_t>(chosen)];
    if (d.RunModal(WatermarkEditorLayout(), CreateWatermarkEditor(definition, NamesBut(static_cast<size_t>(chosen)), false)) !=
        dialog::IDOK) {
      return;
    }
    // The list is refilled so that a changed name shows; then the same index is selected again.
    FillTexts(d);
    d.Select(kTextList, chosen);
    TextListChanged(d);
  }

  void DeleteText(Dialog& d) {
    const int chosen = d.Selection(kTextList);
    if (chosen <= kNone) return;
    list_.texts.erase(list_.texts.begin() + chosen);
    FillTexts(d);
    // Selects the entry that moved into the deleted place, or the new last entry. For example,
    // deleting 3 of entries 0..3 selects 2.
    d.Select(kTextList, std::min(chosen, static_cast<int>(list_.texts.size()) - 1));
    TextListChanged(d);
  }

  void TextListChanged(Dialog& d) {
    if (d.Selection(kTextList) > kNone && RefusedWithPoster(d)) d.Select(kTextList, kNone);
    // The text list is written after each add, edit or delete; a failed write is only reported.
    if (!list_.WriteTexts()) TellWriteFailed(d);
    StoreText(d);
  }

  void TellWriteFailed(Dialog& d) {
    d.MessageBox({u"Error", u"WritePrivateProfileString failed with error = " + Utf8ToUtf16(std::to_string(GetLastError())) + u",0",
                  Buttons::Ok, dialog::Icon::Error});
  }

  void StoreBitmap(Dialog& d) {
    const int index = std::max(d.Selection(kBitmaps), kNone);
    // The item data is the bitmap slot, so items removed from the box do not shift the mapping.
    const auto slot = static_cast<size_t>(d.ItemData(kBitmaps, index));
    Record().priv.bitmapWatermarkPath.Set(slot == 0 || !list_.bitmaps[slot] ? u"" : Utf8ToUtf16(list_.bitmaps[slot]->path.string()));
    d.Enable(kBitmapDelete, index > kNone);
  }

  void BitmapChosen(Dialog& d) {
    const int index = d.Selection(kBitmaps);
    if (index > kNone && RefusedWithPoster(d)) d.Select(kBitmaps, kNone);
    // Read again, because a refusal may have selected none.
    const auto slot = static_cast<size_t>(d.ItemData(kBitmaps, std::max(d.Selection(kBitmaps), kNone)));
    // A listed file that no longer exists is dropped from the list, the box and the list file, and
    // the box goes back to none.
    if (slot != 0 && list_.bitmaps[slot] && !std::filesystem::exists(list_.bitmaps[slot]->path)) {
      d.MessageBox(Warning(u"STAMP_BITMAPWM_WARING4_TITLE ", u"STAMP_BITMAPWM_WARING4 "));
      list_.bitmaps[slot].reset();
      d.RemoveItem(kBitmaps, d.Selection(kBitmaps));
      d.Select(kBitmaps, kNone);
      if (!list_.WriteBitmaps()) TellWriteFailed(d);
    }
    StoreBitmap(d);
  }

  void SpecifyBitmap(Dialog& d) {
    // Slot 0 is the none slot and is not counted, so at most kMaxWatermarks - 1 bitmaps are kept.
    const auto used = std::count_if(list_.bitmaps.begin() + 1, list_.bitmaps.end(), [](const auto& b) { return b.has_value(); });
    if (static_cast<size_t>(used) + 1 >= kMaxWatermarks) {
      d.MessageBox(Warning(u"STAMP_BITMAPWM_WARING3_TITLE", u"STAMP_BITMAPWM_WARING3"));
      return;
    }
    const auto file = dialog::ChooseOpenFile({u"BMP File", u"*.BMP", platform::KnownFolder(platform::Folder::UserDocuments)}, &d);
    if (!file) return;
    // A file that cannot be read as a bitmap is refused. One with other than 8 or 24 bits per
    // pixel needs the user's Yes.
    const auto bits = BitmapBitsPerPixel(*file);
    if (!bits) {
      d.MessageBox(Warning(u"STAMP_BITMAPWM_WARING3_TITLE", u"STAMP_BITMAPWM_WARING2"));
      return;
    }
    if (*bits != 8 && *bits != 24 &&
        d.MessageBox(Warning(u"STAMP_BITMAPWM_WARING3_TITLE", u"STAMP_BITMAPWM_WARING", Buttons::YesNo)) != Answer::Yes) {
      return;
    }
    const std::u16string name = Utf8ToUtf16(file->filename().string());
    // A bitmap with the same file name replaces that slot once the user agrees. Otherwise the
    // first empty slot is taken.
    auto slot = std::find_if(list_.bitmaps.begin() + 1, list_.bitmaps.end(), [&](const auto& b) { return b && b->name == name; });
    if (slot != list_.bitmaps.end()) {
      if (d.MessageBox(Warning(u"STAMP_BITMAPWM_WARING3_TITLE", u"STAMP_BITMAPWM_WARING5", Buttons::YesNo)) != Answer::Yes) return;
    } else {
      slot = std::find_if(list_.bitmaps.begin() + 1, list_.bitmaps.end(), [](const auto& b) { return !b.has_value(); });
    }
    *slot = BitmapWatermark{name, std::filesystem::absolute(*file)};
    if (!list_.WriteBitmaps()) TellWriteFailed(d);
    FillBitmaps(d);
    // The slot's box index is looked up after the refill. BitmapChosen then checks the file and
    // stores its path in the record.
    d.Select(kBitmaps, FindSlot(d, static_cast<size_t>(slot - list_.bitmaps.begin())));
    BitmapChosen(d);
  }

  int FindSlot(Dialog& d, size_t slot) {
    for (int i = 0; i < d.ItemCount(kBitmaps); ++i) {
      if (static_cast<size_t>(d.ItemData(kBitmaps, i)) == slot) return i;
    }
    return kNone;
  }

  void DeleteBitmap(Dialog& d) {
    const int index = d.Selection(kBitmaps);
    if (index <= kNone) return;
    list_.bitmaps[static_cast<size_t>(d.ItemData(kBitmaps, index))].reset();
    d.RemoveItem(kBitmaps, index);
    // index - 1 selects the item above, which is none when the first bitmap is deleted.
    d.Select(kBitmaps, index - 1);
    if (!list_.WriteBitmaps()) TellWriteFailed(d);
    StoreBitmap(d);
  }

  void CoordinateTyped(Dialog& d, int edit, int arrows, LeI32& field) {
    // Empty text counts as 0, text that is not a number restores the stored values, and numbers
    // are clamped to 0..100.
    const auto value = ClampedNumber(d, edit, 0, 100, 0);
    if (!value) {
      ShowCoordinates(d);
      return;
    }
    d.SetPosition(arrows, *value);
    field = *value;
  }

  void ControlChanged(Dialog& d, const dialog::Notification& n) override {
    PrivateSettings& p = Record().priv;
    const bool clicked = n.event == Event::Clicked, chosen = n.event == Event::SelectionChanged;
    switch (n.id) {
      case kTextList:
        if (!chosen) return;
        TextChosen(d);
        break;
      case kNew:
        if (!clicked) return;
        NewText(d);
        break;
      case kEdit:
        if (!clicked) return;
        EditText(d);
        break;
      case kDelete:
        if (!clicked) return;
        DeleteText(d);
        break;
      case kBitmaps:
        if (!chosen) return;
        BitmapChosen(d);
        break;
      case kSpecify:
        if (!clicked) return;
        SpecifyBitmap(d);
        break;
      case kBitmapDelete:
        if (!clicked) return;
        DeleteBitmap(d);
        break;
      case kTextKind:
      case kBitmapKind:
        if (!clicked) return;
        p.watermarkKind = d.Checked(kBitmapKind) ? 1 : 0;
        ApplyKind(d);
        StoreText(d);
        StoreBitmap(d);
        break;
      case kCentred:
      case kAtCoordinates:
        if (!clicked) return;
        p.watermarkPlacement = d.Checked(kAtCoordinates) ? 1 : 0;
        ApplyKind(d);
        break;
      case kX:
      case kY:
        // Leaving the field shows the record's values again, so what was typed gives way to what
        // was stored.
        if (n.event == Event::FocusLost) ShowCoordinates(d);
        if (n.event != Event::Changed) return;
        CoordinateTyped(d, n.id, n.id == kX ? kXArrows : kYArrows, n.id == kX ? p.watermarkX : p.watermarkY);
        break;
      case kFirstPageOnly:
        if (!clicked) return;
        // 2 prints on the first page only; 1 prints on every page.
        p.watermarkPages = d.Checked(kFirstPageOnly) ? 2 : 1;
        break;
      default:
        return;
    }
    // Every handled notification, refused or not, marks the change and redraws the preview.
    SettingChanged(d);
    d.Redraw(kPreview);
  }

  void StoreControls(Dialog& d) override {
    // Both read the current boxes, so values left in the controls reach the record before the page
    // is left or a named setting is saved.
    StoreText(d);
    StoreBitmap(d);
  }

  std::optional<dialog::Image> OnDraw(Dialog& d, int id, dialog::Size size) override {
    if (id != kPreview) return SettingsPage::OnDraw(d, id, size);
    const int text = d.Selection(kTextList);
    const bool bitmap = Record().priv.watermarkKind == 1;
    // The selected text is shown only for the text kind. The bitmap kind draws the record's path,
    // converted back to UTF-8.
    const WatermarkDefinition* shown = !bitmap && text > kNone ? &list_.texts[static_cast<size_t>(text)] : nullptr;
    return DrawWatermarkPreview(Record(), shown, bitmap ? std::filesystem::path(Utf16ToUtf8(Record().priv.bitmapWatermarkPath.Text())) : std::filesystem::path(),
                                size);
  }

  // Filled from the list file in LoadControls when the page is created, and kept for as long as
  // the page lives.
  WatermarkList list_;
};

}  // namespace

std::unique_ptr<dialog::PageLogic> CreateStampPage(SheetContext& context) { return std::make_unique<StampPage>(context); }

}  // namespace marvo::ui
