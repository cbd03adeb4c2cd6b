#pragma once
// The document and page flow of a device: starting and ending documents and pages, and carrying
// a document across a device reset.
#include <string_view>

#include "driver/device_state.h"

namespace marvo::driver {

// Once per document: chooses the job kind from the document name. A second call inside the same
// document changes nothing.
void StartDocument(DeviceState& state, std::u16string_view docName);

// The start of a page or of a poster's next sheet: counts it, decides whether it is recorded and
// whether it is a turned back side (or, with N-up, where it goes on its sheet), and for a new
// physical page writes or records its page header.
bool BeginPage(DeviceState& state);

// Starts a page: counts it, decides whether it is recorded and whether it is a turned back side,
// and writes or records its page header. Without banding it also starts the page's only band.
bool StartPage(DeviceState& state);

// Finishes a page drawn as one band; with banding there is nothing to send (false).
bool SendPage(DeviceState& state);

// Ends the document: sends an open N-up sheet, replays recorded pages (or adds the missing back side of a duplex job) and
// writes the job trailer; resets the process's per-document state and the settings file's keys.
// A cancelled document gets nothing more in its stream.
bool EndDocument(DeviceState& state, bool cancelled);

// Carries the document of `old` into `fresh` when an application resets its device mid-document.
// False when an N-up sheet or recorded pages that had to be sent first could not be.
bool ResetDevice(DeviceState& old, DeviceState& fresh);

}  // namespace marvo::driver
