/*
 * Maps each check point to an ordered list of conflicts. ConflictAt reports the first of them that
 * Holds for the record, so a list's order sets which conflict is shown. ConflictMessage builds the
 * warning box either from the text table's keys or from strings in the resource library.
 */
#include "ui/sheets/conflict_rules.h"

#include <initializer_list>
#include <span>

#include "ui/ui_text.h"

namespace marvo::ui {
namespace {

using C = SettingsConflict;

// Poster-with-duplex is reported before duplex-with-medium when both hold.
constexpr C kDuplexTicked[] = {C::PosterWithDuplex, C::DuplexWithMedium};
constexpr C kMediumChanged[] = {C::DuplexWithMedium};
constexpr C kPosterChosen[] = {C::PosterWithDuplex, C::PosterWithWatermark};
constexpr C kWatermarkChosen[] = {C::PosterWithWatermark};
constexpr C kLeavingLayout[] = {C::NupWithPosterOrLayout,  C::NupWithScale,          C::PosterWithDuplexLayout,
                                C::PosterWithDuplex,       C::PosterWithScale,       C::DuplexLayoutWithScale,
                                C::DuplexLayoutWithoutDuplex};
constexpr C kLeavingPaper[] = {C::PosterWithDuplex, C::DuplexLayoutWithoutDuplex};

std::span<const C> Checks(CheckPoint point) {
  switch (point) {
    case CheckPoint::DuplexTicked: return kDuplexTicked;
    case CheckPoint::MediumChanged: return kMediumChanged;
    case CheckPoint::PosterChosen: return kPosterChosen;
    case CheckPoint::WatermarkChosen: return kWatermarkChosen;
    case CheckPoint::LeavingLayout: return kLeavingLayout;
    case CheckPoint::LeavingPaper: return kLeavingPaper;
  }
  // A check point outside the switch has no checks, so ConflictAt finds no conflict.
  return {};
}

struct Message {
  // The keys are used only when stringId is 0. Otherwise both keys are empty.
  std::u16string_view captionKey, textKey;  // text-table keys, or
  uint32_t stringId;                        // the resource library's message
};

Message MessageOf(C conflict) {
  switch (conflict) {
    case C::PosterWithDuplex: return {u"PAPER_DUPLEX_WARNING_TITLE_2", u"PAPER_DUPLEX_WARNING_TEXT_2", 0};
    case C::DuplexWithMedium: return {u"PAPER_DUPLEX_WARNING_TITLE_1", u"PAPER_DUPLEX_WARNING_TEXT_1", 0};
    case C::PosterWithWatermark:
      return {u"PAPER_POSTER_WATERMARK_WARNING_TITLE", u"PAPER_POSTER_WATERMARK_WARNING_TEXT", 0};
    case C::NupWithPosterOrLayout:
    // These two conflicts show the same library message, and so do the two scale conflicts below.
    case C::PosterWithDuplexLayout: return {{}, {}, 2010};
    case C::NupWithScale:
    case C::PosterWithScale: return {{}, {}, 2011};
    case C::DuplexLayoutWithScale: return {{}, {}, 2012};
    case C::DuplexLayoutWithoutDuplex: return {{}, {}, 2023};
  }
  // An unknown conflict gets empty keys and id 0, so its box is built from empty text-table keys.
  return {};
}

// Every library message shares this caption. The two sizes are the character limits passed to
// String for the caption and the text.
constexpr uint32_t kLayoutCaptionId = 2008;
constexpr size_t kCaptionChars = 64;
constexpr size_t kMessageChars = 256;

}  // namespace

std::optional<SettingsConflict> ConflictAt(CheckPoint point, const PrintSettings& record) {
  for (C conflict : Checks(point)) {
    if (Holds(conflict, record)) return conflict;
  }
  return std::nullopt;
}

dialog::MessageBoxSpec ConflictMessage(SettingsConflict conflict, const platform::ResourceLibrary& marvorc) {
  const Message m = MessageOf(conflict);
  if (m.stringId == 0) return {UiText(m.captionKey), UiText(m.textKey), dialog::Buttons::Ok, dialog::Icon::Warning};
  // A string missing from the library shows as empty text rather than failing.
  return {marvorc.String(kLayoutCaptionId, kCaptionChars).value_or(u""),
          marvorc.String(m.stringId, kMessageChars).value_or(u""), dialog::Buttons::Ok, dialog::Icon::Warning};
}

}  // namespace marvo::ui
