/*
 * Checks FindConflict, which returns the first refused combination of settings in a record, or
 * nothing when everything can be printed together, and checks that each conflict has a non-empty
 * ConflictText. Each case starts from metric defaults and changes only the fields its conflict
 * needs.
 */
#include "common/settings_conflicts.h"

#include <gtest/gtest.h>

#include <functional>

namespace marvo {
namespace {

TEST(SettingsConflicts, EachRefusedCombinationIsFoundFirstInThePagesOrder) {
  struct Case {
    const char* name;
    std::function<void(PrintSettings&)> set;
    std::optional<SettingsConflict> expected;
  };
  // Poster and 4-up pass alone. dmDuplex 5 conflicts with poster and with media type 257, while
  // dmDuplex 2 with that media type passes, so the medium check depends on the duplex value. A
  // duplex layout needs a non-zero dmDuplex and still conflicts with a scale of 80.
  const Case cases[] = {
      {"defaults", [](PrintSettings&) {}, std::nullopt},
      {"poster alone", [](PrintSettings& r) { r.priv.poster = 1; }, std::nullopt},
      {"4-up alone", [](PrintSettings& r) { r.priv.pagesPerSheet = 4; }, std::nullopt},
      {"poster, manual duplex", [](PrintSettings& r) { r.priv.poster = 1; r.dm.dmDuplex = 5; },
       SettingsConflict::PosterWithDuplex},
      {"manual duplex on thick paper", [](PrintSettings& r) { r.dm.dmDuplex = 5; r.dm.dmMediaType = 257; },
       SettingsConflict::DuplexWithMedium},
      {"long-edge duplex on thick paper", [](PrintSettings& r) { r.dm.dmDuplex = 2; r.dm.dmMediaType = 257; },
       std::nullopt},
      {"poster with a text watermark", [](PrintSettings& r) { r.priv.poster = 1; r.priv.textWatermark.name.Set(u"W"); },
       SettingsConflict::PosterWithWatermark},
      {"2-up with poster", [](PrintSettings& r) { r.priv.pagesPerSheet = 2; r.priv.poster = 1; },
       SettingsConflict::NupWithPosterOrLayout},
      {"9-up at 50 %", [](PrintSettings& r) { r.priv.pagesPerSheet = 9; r.dm.dmScale = 50; },
       SettingsConflict::NupWithScale},
      {"poster at 150 %", [](PrintSettings& r) { r.priv.poster = 1; r.dm.dmScale = 150; },
       SettingsConflict::PosterWithScale},
      {"duplex layout without duplex", [](PrintSettings& r) { r.priv.duplexLayout = 1; },
       SettingsConflict::DuplexLayoutWithoutDuplex},
      {"duplex layout at 80 %", [](PrintSettings& r) { r.priv.duplexLayout = 1; r.dm.dmDuplex = 2; r.dm.dmScale = 80; },
       SettingsConflict::DuplexLayoutWithScale},
  };
  for (const Case& c : cases) {
    PrintSettings record;
    InitDefaults(record, u"Olvane Marvo", true);
    c.set(record);
    EXPECT_EQ(FindConflict(record), c.expected) << c.name;
    if (c.expected) EXPECT_FALSE(ConflictText(*c.expected).empty()) << c.name;
  }
}

}  // namespace
}  // namespace marvo
