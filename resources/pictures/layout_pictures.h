#pragma once
// The page preview's pictures of the settings library, one per layout: which sheet each numbered
// picture shows. draw_pictures draws every entry from these rows at build time, and the Layout
// page's preview chooses its picture from the same rows, so the two cannot disagree.
#include <cstdint>

namespace marvo::resources {

// A picture is 96 x 135 pixels for a portrait sheet and 135 x 96 for a landscape one; 2 pages per
// sheet turn the sheet, so those pictures are the other way round.
inline constexpr int kLayoutPictureShort = 96;
inline constexpr int kLayoutPictureLong = 135;

struct LayoutPicture {
  uint16_t id;
  uint8_t pagesPerSheet;  // 1, 2, 4 or 9
  bool landscape;
  bool rotate180;
  bool mirror;
  bool poster;    // 1 page per sheet only
  uint8_t order;  // page order 1 to 4; 2 pages per sheet: 3 for orders 3 and 4, 1 for the others; 1 page: 0
};

// The border drawn around each page of an N-up sheet: black lines on white, combined with a
// layout picture by AND.
struct BorderPicture {
  uint16_t id;
  uint8_t pagesPerSheet;
  bool landscape;
  bool dashed;
};

namespace layout_rows {
constexpr bool L = true, P = false;  // landscape, portrait
constexpr bool R = true, U = false;  // turned by 180 degrees, upright
constexpr bool M = true, N = false;  // mirrored, not mirrored (4 and 9 pages)
}  // namespace layout_rows

inline constexpr LayoutPicture kLayoutPictures[] = {
#define ONE(o, r, poster, off, on) {off, 1, layout_rows::o, layout_rows::r, false, poster, 0}, {on, 1, layout_rows::o, layout_rows::r, true, poster, 0}
#define TWO(o, r, off3, off1, on3, on1)                                                                        \
  {off3, 2, layout_rows::o, layout_rows::r, false, false, 3}, {off1, 2, layout_rows::o, layout_rows::r, false, false, 1}, \
  {on3, 2, layout_rows::o, layout_rows::r, true, false, 3}, {on1, 2, layout_rows::o, layout_rows::r, true, false, 1}
#define GRID(n, o, r, m, a, b, c, d)                                                                             \
  {a, n, layout_rows::o, layout_rows::r, layout_rows::m, false, 1}, {b, n, layout_rows::o, layout_rows::r, layout_rows::m, false, 2}, \
  {c, n, layout_rows::o, layout_rows::r, layout_rows::m, false, 3}, {d, n, layout_rows::o, layout_rows::r, layout_rows::m, false, 4}
    // clang-format off
    ONE(L, R, true, 533, 534),   ONE(L, R, false, 513, 532),
    ONE(L, U, true, 1055, 1079), ONE(L, U, false, 1053, 1077),
    ONE(P, R, true, 558, 557),   ONE(P, R, false, 540, 545),
    ONE(P, U, true, 1054, 1078), ONE(P, U, false, 1052, 1076),
    TWO(L, R, 575, 514, 576, 515),
    TWO(L, U, 573, 1037, 574, 1061),
    TWO(P, R, 535, 537, 536, 538),
    TWO(P, U, 1051, 1050, 1075, 1074),
    GRID(4, L, R, N, 522, 518, 520, 516),
    GRID(4, L, R, M, 523, 519, 521, 517),
    GRID(4, L, U, N, 1038, 1039, 1040, 1041),
    GRID(4, L, U, M, 1062, 1063, 1064, 1065),
    GRID(4, P, R, N, 546, 541, 543, 539),
    GRID(4, P, R, M, 547, 542, 544, 548),
    GRID(4, P, U, N, 1046, 1047, 1048, 1049),
    GRID(4, P, U, M, 1070, 1071, 1072, 1073),
    GRID(9, L, R, N, 530, 526, 528, 524),
    GRID(9, L, R, M, 531, 527, 529, 525),
    GRID(9, L, U, N, 1034, 1033, 1035, 1036),
    GRID(9, L, U, M, 1058, 1057, 1059, 1060),
    GRID(9, P, R, N, 555, 551, 553, 556),
    GRID(9, P, R, M, 549, 552, 554, 550),
    GRID(9, P, U, N, 1042, 1043, 1044, 1045),
    GRID(9, P, U, M, 1066, 1067, 1068, 1069),
// clang-format on
#undef ONE
#undef TWO
#undef GRID
};

// 2 pages per sheet, landscape, turned and mirrored, with a page order outside 1 to 4: the sheet
// shows this picture (the 4-page one of order 1).
inline constexpr uint16_t kOddOrderTwoUpPicture = 523;

inline constexpr BorderPicture kBorderPictures[] = {
    {580, 2, false, false}, {583, 2, false, true}, {588, 4, false, false}, {587, 4, false, true},
    {592, 9, false, false}, {591, 9, false, true}, {581, 2, true, false},  {582, 2, true, true},
    {585, 4, true, false},  {584, 4, true, true},  {590, 9, true, false},  {589, 9, true, true},
};

// The picture's size: the sheet as the layout turns it.
constexpr bool LayoutPictureIsWide(uint8_t pagesPerSheet, bool landscape) { return landscape != (pagesPerSheet == 2); }

}  // namespace marvo::resources
