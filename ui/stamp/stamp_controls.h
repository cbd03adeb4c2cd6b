/*
 * Fixes the control numbers that the Stamp layout, the page's handlers and the watermark editor
 * share, so a number must match in all of them. Apart from the named-settings group, these numbers
 * are also the help context that the Stamp page gives its controls.
 */
#pragma once
// The Stamp page's and the watermark editor's control numbers.

namespace marvo::ui::stamp {

// The kind pair is a radio group; only one of the two is checked.
inline constexpr int kTextKind = 551;
inline constexpr int kBitmapKind = 552;
inline constexpr int kTextList = 173;
inline constexpr int kNew = 176;
inline constexpr int kEdit = 178;
inline constexpr int kDelete = 177;
inline constexpr int kBitmaps = 555;
inline constexpr int kSpecify = 556;
inline constexpr int kBitmapDelete = 705;
inline constexpr int kCentred = 1036;
inline constexpr int kAtCoordinates = 1037;
inline constexpr int kX = 1038;
inline constexpr int kY = 1039;
// Up-down arrows paired with the coordinate edits; the page sets their range to 0..100.
inline constexpr int kXArrows = 1040;
inline constexpr int kYArrows = 1041;
inline constexpr int kFirstPageOnly = 557;
inline constexpr int kPreview = 175;

// The watermark editor (dialog 505).
inline constexpr int kEditorName = 206;
inline constexpr int kEditorText = 184;
inline constexpr int kEditorFont = 186;
inline constexpr int kEditorStyle = 188;
inline constexpr int kEditorSize = 192;
inline constexpr int kEditorSizeArrows = 193;
inline constexpr int kEditorDensity = 704;
inline constexpr int kEditorAngle = 195;
inline constexpr int kEditorAngleArrows = 196;
inline constexpr int kEditorPreview = 189;

}  // namespace marvo::ui::stamp
