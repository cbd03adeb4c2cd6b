#pragma once
// N-up printing: the logical pages of a sheet are collected as they are drawn, then laid out on
// the sheet in the chosen page order and sent as the sheet's lines.
#include "driver/device_state.h"

namespace marvo::driver {

// Gives the band pipeline the N-up steps: the page borders, the collector of the pages' bands and
// the end of a logical page.
void UseNupHooks(DeviceState& state);

// Starts a logical page (after the page count has grown): whether it is collected in memory or
// turned as a back page, and, for a sheet's first page, a fresh sheet.
void StartNupPage(DeviceState& state);

// Sends a sheet that is still open (its missing pages white) and ends its physical page, then
// closes the temp file and frees the sheet buffer. False when the sheet could not be sent.
bool FlushNupSheet(DeviceState& state);

// Drops the sheet's temp file, buffer and stored lines without sending anything.
void CloseNupSheet(DeviceState& state);

// A device reset in a document: when paper, resolution, orientation or pages per sheet change, an
// open sheet of `old` is sent and the next page starts a new sheet; otherwise the open sheet
// moves to `fresh`. Adjusts the page count of `old` that `fresh` takes over.
bool CarryNupSheet(DeviceState& old, DeviceState& fresh);

}  // namespace marvo::driver
