/*
 * Checks a settings record against the combinations the printer refuses. Holds tests one conflict,
 * using the public duplex, scale and media fields and the private poster, N-up, duplex-layout and
 * watermark fields. FindConflict tries every conflict in a fixed order and returns the first that
 * holds. ConflictText gives the user's sentence, and two pairs of conflicts share one sentence.
 */
#include "common/settings_conflicts.h"

namespace marvo {
namespace {

constexpr int16_t kManualDuplex = 5;
constexpr uint32_t kMediaThick = 257;
constexpr uint32_t kMediaTransparency = 2;

// Treats duplex value 5 together with 2 and 3 as duplex printing, so PosterWithDuplex holds for
// any of them, while DuplexWithMedium tests 5 alone.
bool AnyDuplex(const DevMode& dm) { return dm.dmDuplex == kManualDuplex || dm.dmDuplex == 2 || dm.dmDuplex == 3; }

}  // namespace

bool Holds(SettingsConflict conflict, const PrintSettings& record) {
  const DevMode& dm = record.dm;
  const PrivateSettings& p = record.priv;
  // Any pagesPerSheet other than 1 counts as N-up. Poster and the duplex layout are on only at
  // exactly 1, and every scale but 100 counts as scaled.
  const bool nup = p.pagesPerSheet != 1;
  const bool poster = p.poster == 1;
  const bool layout = p.duplexLayout == 1;
  const bool scaled = dm.dmScale != 100;
  switch (conflict) {
    case SettingsConflict::PosterWithDuplex: return poster && AnyDuplex(dm);
    case SettingsConflict::DuplexWithMedium:
      return dm.dmDuplex == kManualDuplex && (dm.dmMediaType == kMediaThick || dm.dmMediaType == kMediaTransparency);
    case SettingsConflict::PosterWithWatermark:
      // An empty name or path means that watermark is off, so either one being set is enough for
      // the conflict.
      return poster && (!p.textWatermark.name.Text().empty() || !p.bitmapWatermarkPath.Text().empty());
    case SettingsConflict::NupWithPosterOrLayout: return nup && (layout || poster);
    case SettingsConflict::NupWithScale: return nup && scaled;
    case SettingsConflict::PosterWithDuplexLayout: return poster && layout;
    case SettingsConflict::PosterWithScale: return poster && scaled;
    case SettingsConflict::DuplexLayoutWithScale: return layout && scaled;
    // Only values 2 and 3 count as two-sided here, so manual duplex 5 with the layout still holds
    // this conflict.
    case SettingsConflict::DuplexLayoutWithoutDuplex: return layout && dm.dmDuplex != 2 && dm.dmDuplex != 3;
  }
  // Reached only for a value outside the enum, which reports no conflict.
  return false;
}

std::optional<SettingsConflict> FindConflict(const PrintSettings& record) {
  // The list order decides which conflict is reported when several hold: a poster record with
  // duplex 2 and scale 50 reports PosterWithDuplex, not PosterWithScale.
  for (SettingsConflict c :
       {SettingsConflict::PosterWithDuplex, SettingsConflict::DuplexWithMedium, SettingsConflict::PosterWithWatermark,
        SettingsConflict::NupWithPosterOrLayout, SettingsConflict::NupWithScale,
        SettingsConflict::PosterWithDuplexLayout, SettingsConflict::PosterWithScale,
        SettingsConflict::DuplexLayoutWithScale, SettingsConflict::DuplexLayoutWithoutDuplex}) {
    if (Holds(c, record)) return c;
  }
  return std::nullopt;
}

std::string_view ConflictText(SettingsConflict conflict) {
  switch (conflict) {
    case SettingsConflict::PosterWithDuplex: return "Poster printing conflict with manual duplex printing";
    case SettingsConflict::DuplexWithMedium: return "Duplex printing does not support thick and transparencys";
    case SettingsConflict::PosterWithWatermark: return "Poster printing conflict with Watermark printing";
    case SettingsConflict::NupWithPosterOrLayout:
    case SettingsConflict::PosterWithDuplexLayout:
      return "N-up and poster printing cannot be combined with each other or with the duplex layout";
    case SettingsConflict::NupWithScale:
    case SettingsConflict::PosterWithScale: return "N-up and poster printing need a scale of 100 percent";
    case SettingsConflict::DuplexLayoutWithScale: return "The duplex layout needs a scale of 100 percent";
    case SettingsConflict::DuplexLayoutWithoutDuplex: return "The duplex layout needs two-sided printing";
  }
  // Empty text for a value outside the enum.
  return "";
}

}  // namespace marvo
