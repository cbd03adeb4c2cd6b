/*
 * Exercises the engine's object services with no device context: bitmap surfaces and their line
 * layout; device surfaces with their associated device, hooks, banding mark and abort flag; clip
 * enumeration in portions; realized brush records; and palettes. Each test creates, inspects and
 * deletes its own objects, and handles are checked to fail once they are deleted.
 */
#include <gtest/gtest.h>

#include "platform/gdi/engine.h"

namespace marvo::test {
namespace {

TEST(EngineSurfaces, BitmapsAreTopDownWithWholeWordLines) {
  // A 33-pixel 1-bit line needs 5 bytes, but the line width given is 8. Three lines of 8 bytes
  // make 24 bytes, and top-down order puts scan 0 at the start of the bits.
  HBITMAP bitmap = EngCreateBitmap({33, 3}, 8, BMF_1BPP, BMF_TOPDOWN, nullptr);
  ASSERT_NE(bitmap, nullptr);
  SURFOBJ* so = EngLockSurface(bitmap);
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->lDelta, 8);
  EXPECT_EQ(so->pvScan0, so->pvBits);
  EXPECT_EQ(so->cjBits, 24u);
  EXPECT_EQ(so->iType, STYPE_BITMAP);
  EngUnlockSurface(so);
  EXPECT_TRUE(EngDeleteSurface(bitmap));
}

TEST(EngineSurfaces, BadSizesAndStaleHandlesAreRefused) {
  struct Case {
    SIZEL size;
    LONG width;
    ULONG format;
  };
  // In order, the refused cases are: width 6, not a whole number of 32-bit words; width 4, shorter
  // than the 5 bytes a 33-pixel line needs; zero width; an unknown format; and a size whose byte
  // count overflows.
  for (const Case& c : {Case{{33, 3}, 6, BMF_1BPP}, Case{{33, 3}, 4, BMF_1BPP}, Case{{0, 3}, 4, BMF_1BPP},
                        Case{{8, 8}, 8, 99}, Case{{0x7FFFFFF0, 0x7FFFFFF0}, 0x7FFFFFFC, BMF_32BPP}}) {
    SetLastError(0);
    EXPECT_EQ(EngCreateBitmap(c.size, c.width, c.format, BMF_TOPDOWN, nullptr), nullptr);
    EXPECT_NE(GetLastError(), 0u);
  }
  HBITMAP bitmap = EngCreateBitmap({8, 8}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
  ASSERT_TRUE(EngDeleteSurface(bitmap));
  SetLastError(0);
  // A deleted handle fails with ERROR_INVALID_HANDLE and can no longer be locked.
  EXPECT_FALSE(EngDeleteSurface(bitmap));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(EngLockSurface(bitmap), nullptr);
}

TEST(EngineSurfaces, DeviceSurfaceCarriesItsSetupAndAbortState) {
  HDEV hdev = gdi::CreateDevice();
  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(0x1234), {100, 50}, BMF_1BPP);
  ASSERT_NE(surface, nullptr);
  // The hooks passed here come back unchanged in the surface setup.
  ASSERT_TRUE(EngAssociateSurface(surface, hdev, HOOK_BITBLT | HOOK_COPYBITS));
  ASSERT_TRUE(EngMarkBandingSurface(surface));
  gdi::SurfaceSetup setup;
  ASSERT_TRUE(gdi::GetSurfaceSetup(surface, &setup));
  EXPECT_EQ(setup.hdev, hdev);
  EXPECT_EQ(setup.hooks, HOOK_BITBLT | HOOK_COPYBITS);
  EXPECT_TRUE(setup.banding);

  SURFOBJ* so = EngLockSurface(surface);
  EXPECT_EQ(so->iType, STYPE_DEVICE);
  EXPECT_FALSE(EngCheckAbort(so));
  gdi::AbortDevice(hdev);
  // Aborting the device makes EngCheckAbort report true for the device's surface.
  EXPECT_TRUE(EngCheckAbort(so));
  // A bitmap of no device answers for the device the thread draws for.
  HBITMAP scratch = EngCreateBitmap({8, 8}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
  EXPECT_FALSE(EngCheckAbort(EngLockSurface(scratch)));
  {
    gdi::DeviceScope scope(hdev);
    // Inside the scope the thread draws for hdev, so the scratch bitmap reports hdev's abort.
    EXPECT_TRUE(EngCheckAbort(EngLockSurface(scratch)));
  }
  EngDeleteSurface(scratch);
  EngDeleteSurface(surface);
  gdi::DeleteDevice(hdev);
}

TEST(EngineClip, EnumeratesTheRegionInPortions) {
  std::vector<RECTL> rects;
  for (LONG i = 0; i < 11; ++i) rects.push_back({i, 0, i + 1, 1});
  gdi::Clip clip(rects);
  EXPECT_EQ(clip.Obj()->iDComplexity, DC_COMPLEX);
  EXPECT_EQ(clip.Obj()->rclBounds.right, 11);
  // Starting the enumeration reports all 11 one-pixel rectangles.
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip.Obj(), 1, CT_RECTANGLES, CD_ANY, 0), 11u);
  ENUMRECTS portion;
  std::vector<RECTL> seen;
  bool more;
  do {
    // The buffer is a single ENUMRECTS, so the rectangles come back over several calls. The
    // do-while also keeps the portion of the last call, the one that returns false.
    more = CLIPOBJ_bEnum(clip.Obj(), sizeof portion, reinterpret_cast<ULONG*>(&portion));
    seen.insert(seen.end(), portion.arcl, portion.arcl + portion.c);
  } while (more);
  ASSERT_EQ(seen.size(), 11u);
  EXPECT_EQ(seen[10].left, 10);
}

TEST(EngineBrush, RealizedRecordLivesWithTheBrush) {
  gdi::Brush brush(1);
  void* record = BRUSHOBJ_pvAllocRbrush(brush.Obj(), 64);
  ASSERT_NE(record, nullptr);
  // The record that was allocated is returned again for the same brush.
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.Obj()), record);
  // A solid brush has nothing to realize.
  gdi::Brush solid(0);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid.Obj()), nullptr);
}

TEST(EnginePalette, MakesIndexedPalettesOnly) {
  ULONG colors[2] = {0x000000, 0xFFFFFF};
  HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(EngDeletePalette(palette));
  // A palette with zero colours is refused.
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, colors, 0, 0, 0), nullptr);
}

}  // namespace
}  // namespace marvo::test
