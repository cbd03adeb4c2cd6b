#pragma once
// What the status window shows for a status: the status and advice texts (text-table keys with
// their defaults), the animation's pictures, the frame count that drives the animation, the GO and
// DELETE buttons, and the status the spooler shows for the printer.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "statusmon/model/status_value.h"

namespace marvo::statusmon {

// Only these change the picture, the texts and the buttons: 1-8, 32-36, 48, 64, 112, 117, 125-127.
// The others (page, paper, job start, ...) only refresh the job fields.
bool IsDisplayable(uint16_t code);

struct DisplayRow {
  // The texts, looked up in the text table ("none" rows are filled with the codes). Empty when the
  // row keeps the texts shown before (status 1 with a ValueCode outside 129-134).
  std::u16string statusText, adviceText;
  bool keepTexts = false;
  // Bitmap resource ids of the pictures, in frame order.
  std::span<const int> pictures;
};
// The row of a displayable status (normalised first, see StatusValue::Normalised).
DisplayRow RowOf(StatusValue status);

// How many frames the animation of a status runs through, one a second; 0 or 1 is a still picture.
int FrameCount(StatusValue status);
// The picture of frame `frame` (1..) of a row's pictures.
int PictureOf(std::span<const int> pictures, int frame);

// What a status does to the GO and DELETE buttons; nothing for a button it leaves as it is.
struct ButtonStates {
  std::optional<bool> goEnabled, deleteEnabled;
};
ButtonStates ButtonsOf(uint16_t code);

// The spooler status the printer gets for a status (PRINTER_STATUS_* bits, 0 for none); nothing
// when the status leaves the spooler's status as it is.
std::optional<uint32_t> SpoolerStatusOf(StatusValue status);

// A "none" row's text: its first "%0Nx" (N one digit) becomes the value in at least N lower-case
// hexadecimal digits. Nothing else of the text is read as a format, since the text may come from a
// translated table.
std::u16string FillHex(std::u16string_view text, uint32_t value);

}  // namespace marvo::statusmon
