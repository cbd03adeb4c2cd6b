#pragma once
// A 1-bit page on an engine device with a known half-tone screen, for tests of the engine's
// drawing services.
#include <gtest/gtest.h>

#include "platform/gdi/engine.h"
#include "tests/platform_gdi/bitmaps.h"

namespace marvo::test {

// A 4 x 4 ordered screen: thresholds 8, 24, ... 248, so a grey of 128 blackens exactly half.
inline BYTE g_screen[16] = {8, 136, 40, 168, 200, 72, 232, 104, 56, 184, 24, 152, 248, 120, 216, 88};

// A white 100 x 100 page drawn for a device with that screen.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GDIINFO caps{};
    caps.ulHTPatternSize = HT_PATSIZE_USER;
    caps.cxHTPat = caps.cyHTPat = 4;
    caps.pHTPatA = g_screen;
    gdi::SetDeviceCaps(hdev_, caps);
    Fill(page_, 0xFF);
  }
  void TearDown() override { gdi::DeleteDevice(hdev_); }

  // Black pixels outside `r`.
  int BlackOutside(const RECTL& r) const {
    int n = 0;
    for (LONG y = 0; y < page_.Height(); ++y) {
      for (LONG x = 0; x < page_.Width(); ++x) {
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        n += !inside && Pixel(page_, x, y) == 0;
      }
    }
    return n;
  }
  RECTL InkBounds() const {
    RECTL b{page_.Width(), page_.Height(), 0, 0};
    for (LONG y = 0; y < page_.Height(); ++y) {
      for (LONG x = 0; x < page_.Width(); ++x) {
        if (Pixel(page_, x, y) == 0) b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1),
                                          std::max(b.bottom, y + 1)};
      }
    }
    return b;
  }

  HDEV hdev_ = gdi::CreateDevice();
  gdi::DeviceScope scope_{hdev_};
  gdi::Bitmap page_{{100, 100}, BMF_1BPP};
  gdi::Brush black_{0};
};

}  // namespace marvo::test
