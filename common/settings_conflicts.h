#pragma once
// The combinations of settings the printer cannot honour together, as the settings pages refuse
// them, checked in the pages' order so that every front end reports the same conflict first.
#include <optional>
#include <string_view>

#include "common/print_settings.h"

namespace marvo {

enum class SettingsConflict {
  PosterWithDuplex,         // poster with manual (or two-sided) duplex
  DuplexWithMedium,         // manual duplex on thick paper or transparencies
  PosterWithWatermark,      // poster with a text or bitmap watermark
  NupWithPosterOrLayout,    // N-up with the poster or the duplex layout
  NupWithScale,             // N-up with a scale other than 100 percent
  PosterWithDuplexLayout,   // poster with the duplex layout
  PosterWithScale,          // poster with a scale other than 100 percent
  DuplexLayoutWithScale,    // duplex layout with a scale other than 100 percent
  DuplexLayoutWithoutDuplex // duplex layout without two-sided printing
};

// Whether the record holds this conflict.
bool Holds(SettingsConflict conflict, const PrintSettings& record);
// The first conflict the record holds, or nothing when its settings go together.
std::optional<SettingsConflict> FindConflict(const PrintSettings& record);
// What the conflict is, in a sentence for the user.
std::string_view ConflictText(SettingsConflict conflict);

}  // namespace marvo
