#pragma once
// The Layout page's control numbers.

namespace marvo::ui::layout {

inline constexpr int kPagesPerSheet = 243;
inline constexpr int kBorder = 252;
inline constexpr int kOrder = 255;
inline constexpr int kScaleBar = 546;
inline constexpr int kScale = 547;
inline constexpr int kDensity = 548;
inline constexpr int kDensityArrows = 549;
inline constexpr int kNegative = 248;
inline constexpr int kTonerSave = 249;
inline constexpr int kMirror = 1027;
inline constexpr int kRotate180 = 1033;
// Never shown and connected to no setting: margin adjustment and booklet printing.
inline constexpr int kBooklet = 245;
inline constexpr int kMarginNoAdjust = 1042;
inline constexpr int kMarginAdjust = 1043;
inline constexpr int kMarginX = 1044;
inline constexpr int kMarginY = 1045;

}  // namespace marvo::ui::layout
