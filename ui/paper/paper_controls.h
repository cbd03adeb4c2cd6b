#pragma once
// The control numbers of the Paper page and of the custom paper dialog.

namespace marvo::ui::paper {

// The Paper page (dialog 512).
inline constexpr int kSizeLabel = 100;
inline constexpr int kSize = 101;
inline constexpr int kCustomButton = 102;
inline constexpr int kFeedEdge = 103;
inline constexpr int kMedium = 170;
inline constexpr int kManualDuplex = 1028;

// The custom paper dialog (dialog 503).
inline constexpr int kCustomName = 260;
inline constexpr int kCustomWidth = 152;
inline constexpr int kCustomLength = 153;
inline constexpr int kCustomWidthArrows = 154;
inline constexpr int kCustomLengthArrows = 155;
inline constexpr int kCustomSave = 156;
inline constexpr int kCustomDelete = 157;

}  // namespace marvo::ui::paper
