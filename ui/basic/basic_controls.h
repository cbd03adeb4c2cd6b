/*
 * The Basic page's control ids, shared by its layout table and its page logic so both refer to the
 * same controls.
 */
#pragma once
// The Basic page's control numbers.

namespace marvo::ui::basic {

inline constexpr int kPortrait = 104;
inline constexpr int kLandscape = 105;
inline constexpr int kCollationPreview = 108;
inline constexpr int kCopies = 110;
inline constexpr int kCopiesArrows = 111;
inline constexpr int kCollate = 112;
inline constexpr int kReverse = 143;
inline constexpr int kDpi600 = 529;
inline constexpr int kDpi1200 = 530;

}  // namespace marvo::ui::basic
