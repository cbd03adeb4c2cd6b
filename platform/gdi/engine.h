#pragma once
// The engine's side of a device, for the banding host: the engine record of an enabled device
// (its capabilities, half-tone screen and abort state), what a surface was set up as, and the
// clip and brush objects the host hands to the driver's hooks.
#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/ddi.h"

namespace marvo::gdi {

// ---- Devices ----

HDEV CreateDevice();
void DeleteDevice(HDEV hdev);
// Takes what the driver reported: the half-tone screen comes from the capabilities.
void SetDeviceCaps(HDEV hdev, const GDIINFO& caps);
// The driver's device state and its brush realization hook (may be null).
void SetDeviceDriver(HDEV hdev, DHPDEV pdev, PFN_DrvRealizeBrush realize);
// Marks the device's job as cancelled: EngCheckAbort answers true from now on.
void AbortDevice(HDEV hdev);
// Makes EngCheckAbort also ask `cancelled` (the job's spooler); once it answers true the device
// stays aborted.
void SetDeviceAbortQuery(HDEV hdev, std::function<bool()> cancelled);

// While a scope is alive, the calling thread draws for `hdev`: surfaces that belong to no device
// (a driver's temporary bitmaps) use its half-tone screen and abort state.
class DeviceScope {
 public:
  explicit DeviceScope(HDEV hdev);
  ~DeviceScope();
  DeviceScope(const DeviceScope&) = delete;
  DeviceScope& operator=(const DeviceScope&) = delete;

 private:
  HDEV previous_;
};

// ---- Surfaces ----

struct SurfaceSetup {
  HDEV hdev = nullptr;
  FLONG hooks = 0;       // drawing calls the driver hooked on this surface
  bool banding = false;  // marked as a banding surface
};
// False (last error ERROR_INVALID_HANDLE) when the handle names no live surface.
bool GetSurfaceSetup(HSURF surface, SurfaceSetup* setup);

// Owns an engine bitmap; the host's images and test fixtures are made of these.
class Bitmap {
 public:
  // A zero-filled bitmap; null surface (and last error set) when it cannot be made.
  Bitmap(SIZEL size, ULONG format);
  // A bitmap over the caller's top-down bits (`stride` bytes a line, a multiple of 4), which must
  // outlive it.
  Bitmap(SIZEL size, ULONG format, void* bits, LONG stride);
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  bool Valid() const { return so_ != nullptr; }
  SURFOBJ* Obj() const { return so_; }
  BYTE* Line(LONG y) const { return static_cast<BYTE*>(so_->pvScan0) + static_cast<ptrdiff_t>(y) * so_->lDelta; }
  LONG Width() const { return so_->sizlBitmap.cx; }
  LONG Height() const { return so_->sizlBitmap.cy; }

 private:
  HSURF surface_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

// Line length in bytes of a bitmap of that width and format (lines are a multiple of 4 bytes);
// 0 for an unknown format or a size that does not fit.
LONG StrideFor(LONG width, ULONG format);

// ---- Clip regions ----

// A clip region the host hands to the hooks: trivial, one rectangle or a list of rectangles.
// It is an engine clip object, so CLIPOBJ_cEnumStart/CLIPOBJ_bEnum work on it.
class Clip {
 public:
  Clip();  // trivial
  explicit Clip(const RECTL& rect);
  explicit Clip(const std::vector<RECTL>& rects);
  ~Clip();
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;

  CLIPOBJ* Obj() const { return obj_; }

 private:
  CLIPOBJ* obj_;
};

// The rectangles of a clip region intersected with `target` (empty ones dropped).
std::vector<RECTL> ClipRects(const CLIPOBJ* clip, const RECTL& target);
RECTL Intersect(const RECTL& a, const RECTL& b);
inline bool IsEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

// ---- Brushes ----

// A brush the host hands to the hooks: a solid device colour, or a 1-bit pattern (tiled from the
// brush origin). The pattern bitmap must outlive the brush.
class Brush {
 public:
  explicit Brush(ULONG solidIndex);
  Brush(const Bitmap& pattern, SURFOBJ* target);
  ~Brush();
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;

  // A colour (0x00RRGGBB) on `target`: black and white are solid indices; any other colour is
  // a pattern of the device's half-tone screen at the colour's grey level, so greys stay grey on
  // a 1-bit page. Null (last error set) when memory runs out.
  static std::unique_ptr<Brush> OfColour(uint32_t rgb, SURFOBJ* target);
  // A hatch, style 0..5 (horizontal, vertical, forward and backward diagonal, cross, diagonal
  // cross) on an 8 x 8 cell, its lines and background in colours half-toned as above; the
  // device may realize its own hatch from the style and the two colours.
  static std::unique_ptr<Brush> OfHatch(ULONG style, uint32_t lineRgb, uint32_t backgroundRgb, SURFOBJ* target);

  BRUSHOBJ* Obj() const { return obj_; }

 private:
  struct Adopt {};
  Brush(Adopt, BRUSHOBJ* obj) : obj_(obj) {}
  BRUSHOBJ* obj_;
};

constexpr ULONG HS_HORIZONTAL = 0;
constexpr ULONG HS_VERTICAL = 1;
constexpr ULONG HS_FDIAGONAL = 2;
constexpr ULONG HS_BDIAGONAL = 3;
constexpr ULONG HS_CROSS = 4;
constexpr ULONG HS_DIAGCROSS = 5;

// The pattern of a pattern brush made by the host (null for solid brushes or unknown objects).
SURFOBJ* BrushPattern(const BRUSHOBJ* brush);

}  // namespace marvo::gdi
