#include "common/settings_conflicts.h"

namespace marvo {
namespace {

constexpr int16_t kManualDuplex = 5;
constexpr uint32_t kMediaThick = 257;
constexpr uint32_t kMediaTransparency = 2;

bool AnyDuplex(const DevMode& dm) { return dm.dmDuplex == kManualDuplex || dm.dmDuplex == 2 || dm.dmDuplex == 3; }

}  // namespace

std::optional<SettingsConflict> FindConflict(const PrintSettings& record) {
  const DevMode& dm = record.dm;
  const PrivateSettings& p = record.priv;
  const bool nup = p.pagesPerSheet != 1;
  const bool poster = p.poster == 1;
  const bool layout = p.duplexLayout == 1;
  const bool scaled = dm.dmScale != 100;
  if (poster && AnyDuplex(dm)) return SettingsConflict::PosterWithDuplex;
  if (dm.dmDuplex == kManualDuplex && (dm.dmMediaType == kMediaThick || dm.dmMediaType == kMediaTransparency)) {
    return SettingsConflict::DuplexWithMedium;
  }
  if (poster && (!p.textWatermark.name.Text().empty() || !p.bitmapWatermarkPath.Text().empty())) {
    return SettingsConflict::PosterWithWatermark;
  }
  if (nup && (layout || poster)) return SettingsConflict::NupWithPosterOrLayout;
  if (nup && scaled) return SettingsConflict::NupWithScale;
  if (poster && layout) return SettingsConflict::PosterWithDuplexLayout;
  if (poster && scaled) return SettingsConflict::PosterWithScale;
  if (layout && scaled) return SettingsConflict::DuplexLayoutWithScale;
  if (layout && dm.dmDuplex != 2 && dm.dmDuplex != 3) return SettingsConflict::DuplexLayoutWithoutDuplex;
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
  return "";
}

}  // namespace marvo
