#pragma once
// The settings conflicts the pages refuse, and the moments they check them, in one table: the
// Paper, Layout and Stamp pages ask at their check points which conflict (if any) the record holds,
// and show its message.
#include <optional>

#include "common/settings_conflicts.h"
#include "platform/dialog/message_box.h"
#include "platform/resources.h"

namespace marvo::ui {

enum class CheckPoint {
  DuplexTicked,     // the manual duplex box is ticked (Paper page)
  MediumChanged,    // another medium is chosen (Paper page)
  PosterChosen,     // "2*2 Poster" is chosen (Layout page)
  WatermarkChosen,  // a watermark is chosen while poster is on (Stamp page)
  LeavingLayout,
  LeavingPaper,
};

// The first conflict the record holds at that moment, in the order the page checks them.
std::optional<SettingsConflict> ConflictAt(CheckPoint point, const PrintSettings& record);

// The warning that tells the user of a conflict: the text table's caption and text for the duplex,
// medium and watermark conflicts; the resource library's message (2010, 2011, 2012, 2023) under its
// caption (2008) for the layout ones, empty when the library holds none.
dialog::MessageBoxSpec ConflictMessage(SettingsConflict conflict, const platform::ResourceLibrary& marvorc);

}  // namespace marvo::ui
