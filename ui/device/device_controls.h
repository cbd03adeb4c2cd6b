#pragma once
// The device page's controls (dialog 511).
namespace marvo::ui::device {

inline constexpr int kDeviceDialog = 511;
inline constexpr int kSleepTimeGroup = 1058;
inline constexpr int kSleepTime = 1035;
inline constexpr int kAboutGroup = 1091;
inline constexpr int kMessage1 = 1059;
inline constexpr int kMessage2 = 1092;
inline constexpr int kMessage3 = 1093;
inline constexpr int kMessage4 = 1094;
inline constexpr int kSupportButton = 550;
// The optional components, never shown: the duplex unit, trays 3 and 4, and their picture.
inline constexpr int kDuplexUnit = 258;
inline constexpr int kTray3 = 259;
inline constexpr int kTray4 = 260;
inline constexpr int kOptionsPicture = 1032;

}  // namespace marvo::ui::device
