// Engine devices, surfaces and palettes: the records behind the handles, kept in live-object
// tables so that a stale or foreign handle is refused instead of followed.
#include <limits>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/engine.h"
#include "platform/gdi/engine_state.h"

namespace marvo::gdi {
namespace {

using detail::EngineDevice;
using detail::EngineSurface;

// Created only in PAL_INDEXED mode with 1 to 256 colours, copied from the caller; it is kept in a
// table so that deletion can check the handle.
struct EnginePalette {
  ULONG mode;
  std::vector<ULONG> colors;
};

// Guards all three tables and g_nextUniq. Lookups release it before returning the raw pointer, so
// a record may be used only while no other thread deletes it.
std::mutex g_mutex;
std::unordered_map<HSURF, std::unique_ptr<EngineSurface>>& Surfaces() {
  static std::unordered_map<HSURF, std::unique_ptr<EngineSurface>> surfaces;
  return surfaces;
}
std::unordered_map<HDEV, std::unique_ptr<EngineDevice>>& Devices() {
  static std::unordered_map<HDEV, std::unique_ptr<EngineDevice>> devices;
  return devices;
}
std::unordered_map<HPALETTE, std::unique_ptr<EnginePalette>>& Palettes() {
  static std::unordered_map<HPALETTE, std::unique_ptr<EnginePalette>> palettes;
  return palettes;
}
// The thread's fallback device for surfaces with no usable hdev; DeviceScope sets and restores it.
thread_local HDEV t_currentDevice = nullptr;
// Starts at 1; Register gives each new surface the next value as its iUniq.
ULONG g_nextUniq = 1;

// 0 marks an unsupported format; StrideFor then returns 0, and both surface constructors refuse
// it.
int BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

// The record's own address is the handle, so it stays unique while the record lives. Moving the
// unique_ptr into the table keeps that address, so setting hsurf first is sound.
HSURF Register(std::unique_ptr<EngineSurface> surface) {
  const auto handle = reinterpret_cast<HSURF>(surface.get());
  surface->so.hsurf = handle;
  std::lock_guard lock(g_mutex);
  surface->so.iUniq = g_nextUniq++;
  Surfaces().emplace(handle, std::move(surface));
  return handle;
}

}  // namespace

namespace detail {

EngineSurface* FindSurface(HSURF surface) {
  std::lock_guard lock(g_mutex);
  const auto it = Surfaces().find(surface);
  return it == Surfaces().end() ? nullptr : it->second.get();
}
// A null SURFOBJ yields null instead of a lookup.
EngineSurface* FindSurface(const SURFOBJ* so) { return so ? FindSurface(so->hsurf) : nullptr; }

EngineDevice* FindDevice(HDEV hdev) {
  std::lock_guard lock(g_mutex);
  const auto it = Devices().find(hdev);
  return it == Devices().end() ? nullptr : it->second.get();
}

// Prefers the surface's own device. If the surface has no hdev, or its device has been deleted, it
// falls back to the thread's current device, and then to null.
EngineDevice* DeviceFor(const SURFOBJ* so) {
  if (so && so->hdev) {
    if (EngineDevice* device = FindDevice(so->hdev)) return device;
  }
  return t_currentDevice ? FindDevice(t_currentDevice) : nullptr;
}

// Surfaces with no device half-tone with a clustered screen of size 8.
const Screen& ScreenFor(const SURFOBJ* so) {
  static const Screen fallback = ClusteredScreen(8);
  const EngineDevice* device = DeviceFor(so);
  return device ? device->screen : fallback;
}

}  // namespace detail

// Rounds each line up to a whole number of 32-bit words: 100 pixels at 1 bpp is 100 bits, giving
// (100+31)/32 = 4 words, or 16 bytes. Returns 0 for an unknown format, a non-positive width, or a
// stride that does not fit a LONG.
LONG StrideFor(LONG width, ULONG format) {
  const int bpp = BitsPerPixel(format);
  if (bpp == 0 || width <= 0) return 0;
  const int64_t bytes = (static_cast<int64_t>(width) * bpp + 31) / 32 * 4;
  return bytes > std::numeric_limits<LONG>::max() ? 0 : static_cast<LONG>(bytes);
}

HDEV CreateDevice() {
  auto device = std::make_unique<EngineDevice>();
  const auto handle = reinterpret_cast<HDEV>(device.get());
  std::lock_guard lock(g_mutex);
  Devices().emplace(handle, std::move(device));
  return handle;
}

// Surfaces still naming this device keep their hdev; DeviceFor then misses it and falls back.
void DeleteDevice(HDEV hdev) {
  std::lock_guard lock(g_mutex);
  Devices().erase(hdev);
}

// Like the other setters, it ignores an unknown handle without reporting an error.
void SetDeviceCaps(HDEV hdev, const GDIINFO& caps) {
  if (EngineDevice* device = detail::FindDevice(hdev)) device->screen = ScreenFromCaps(caps);
}

void SetDeviceDriver(HDEV hdev, DHPDEV pdev, PFN_DrvRealizeBrush realize) {
  if (EngineDevice* device = detail::FindDevice(hdev)) {
    device->pdev = pdev;
    device->realize = realize;
  }
}

// The abort flag is never cleared; EngCheckAbort reports it from then on.
void AbortDevice(HDEV hdev) {
  if (EngineDevice* device = detail::FindDevice(hdev)) device->aborted = true;
}

void SetDeviceAbortQuery(HDEV hdev, std::function<bool()> cancelled) {
  if (EngineDevice* device = detail::FindDevice(hdev)) device->cancelled = std::move(cancelled);
}

// Saves the previous device and restores it in the destructor, so scopes nest on one thread.
DeviceScope::DeviceScope(HDEV hdev) : previous_(t_currentDevice) { t_currentDevice = hdev; }
DeviceScope::~DeviceScope() { t_currentDevice = previous_; }

bool GetSurfaceSetup(HSURF surface, SurfaceSetup* setup) {
  const EngineSurface* s = detail::FindSurface(surface);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *setup = {s->so.hdev, s->hooks, s->banding};
  return true;
}

Bitmap::Bitmap(SIZEL size, ULONG format) : Bitmap(size, format, nullptr, StrideFor(size.cx, format)) {}

// If creation fails, surface_ and so_ both stay null and callers must check for that.
Bitmap::Bitmap(SIZEL size, ULONG format, void* bits, LONG stride) {
  surface_ = EngCreateBitmap(size, stride, format, BMF_TOPDOWN, bits);
  so_ = surface_ ? EngLockSurface(surface_) : nullptr;
}

// Unlocks before deleting, which mirrors how the surface was obtained; the unlock itself does
// nothing here.
Bitmap::~Bitmap() {
  if (so_) EngUnlockSurface(so_);
  if (surface_) EngDeleteSurface(surface_);
}

}  // namespace marvo::gdi

using marvo::gdi::detail::EngineSurface;

extern "C" {

// width is the stride in bytes: at least StrideFor's minimum and a multiple of 4. For example, 100
// pixels at 1 bpp needs a width of 16 or more.
HBITMAP EngCreateBitmap(SIZEL size, LONG width, ULONG format, FLONG flags, void* bits) {
  const LONG minStride = marvo::gdi::StrideFor(size.cx, format);
  if (size.cy <= 0 || minStride == 0 || width < minStride || width % 4 != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The whole buffer must fit the ULONG cjBits.
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(size.cy);
  if (bytes > std::numeric_limits<ULONG>::max()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto surface = std::make_unique<EngineSurface>();
  // The engine allocates and zeroes the bits only when none are given. Caller bits are not owned
  // and must outlive the surface.
  if (!bits) {
    try {
      surface->ownedBits.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    bits = surface->ownedBits.data();
  }
  SURFOBJ& so = surface->so;
  so.sizlBitmap = size;
  so.cjBits = static_cast<ULONG>(bytes);
  so.pvBits = bits;
  so.iBitmapFormat = format;
  so.iType = STYPE_BITMAP;
  so.fjBitmap = BMF_TOPDOWN;
  if (flags & BMF_TOPDOWN) {
    so.pvScan0 = bits;
    so.lDelta = width;
  } else {
    // Bottom-up: the top line is the last one in memory.
    so.pvScan0 = static_cast<BYTE*>(bits) + static_cast<size_t>(width) * (size.cy - 1);
    // For 3 lines with a stride of 8, pvScan0 is bits+16 and the lines sit at offsets 16, 8 and 0;
    // fjBitmap then no longer reports BMF_TOPDOWN.
    so.lDelta = -width;
    so.fjBitmap = 0;
  }
  return marvo::gdi::Register(std::move(surface));
}

// A device surface gets a size and format but no bits, stride or byte count.
HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL size, ULONG format) {
  if (size.cx <= 0 || size.cy <= 0 || marvo::gdi::StrideFor(size.cx, format) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_unique<EngineSurface>();
  surface->so.dhsurf = dhsurf;
  surface->so.sizlBitmap = size;
  surface->so.iBitmapFormat = format;
  surface->so.iType = STYPE_DEVICE;
  return marvo::gdi::Register(std::move(surface));
}

// Copies the device's pdev at this moment; a later SetDeviceDriver call does not update this
// surface's dhpdev.
BOOL EngAssociateSurface(HSURF surface, HDEV hdev, FLONG hooks) {
  EngineSurface* s = marvo::gdi::detail::FindSurface(surface);
  marvo::gdi::detail::EngineDevice* device = marvo::gdi::detail::FindDevice(hdev);
  if (!s || !device) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  s->so.hdev = hdev;
  s->so.dhpdev = device->pdev;
  s->hooks = hooks;
  return 1;
}

// Only records the flag; GetSurfaceSetup reports it.
BOOL EngMarkBandingSurface(HSURF surface) {
  EngineSurface* s = marvo::gdi::detail::FindSurface(surface);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  s->banding = true;
  return 1;
}

// Erasing frees the record and any bits it owns; SURFOBJ pointers obtained from EngLockSurface
// dangle after this.
BOOL EngDeleteSurface(HSURF surface) {
  std::lock_guard lock(marvo::gdi::g_mutex);
  if (marvo::gdi::Surfaces().erase(surface) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return 1;
}

// Hands out a pointer into the live record, with no lock count; deletion alone ends its validity.
SURFOBJ* EngLockSurface(HSURF surface) {
  EngineSurface* s = marvo::gdi::detail::FindSurface(surface);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &s->so;
}

void EngUnlockSurface(SURFOBJ*) {
  // Surface objects stay valid until the surface is deleted; locking only hands them out.
}

BOOL EngCheckAbort(SURFOBJ* so) {
  marvo::gdi::detail::EngineDevice* device = marvo::gdi::detail::DeviceFor(so);
  if (!device) return 0;
  // The cancellation query is asked only until an abort is recorded; after that the flag answers
  // by itself. A surface with no device reports no abort.
  if (!device->aborted && device->cancelled && device->cancelled()) device->aborted = true;
  return device->aborted ? 1 : 0;
}

// The three flag arguments are ignored; the colours are copied, so the caller's array need not
// outlive the palette.
HPALETTE EngCreatePalette(ULONG mode, ULONG count, ULONG* colors, FLONG, FLONG, FLONG) {
  if (mode != PAL_INDEXED || count == 0 || count > 256 || !colors) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto palette = std::make_unique<marvo::gdi::EnginePalette>();
  palette->mode = mode;
  palette->colors.assign(colors, colors + count);
  const auto handle = reinterpret_cast<HPALETTE>(palette.get());
  std::lock_guard lock(marvo::gdi::g_mutex);
  marvo::gdi::Palettes().emplace(handle, std::move(palette));
  return handle;
}

BOOL EngDeletePalette(HPALETTE palette) {
  std::lock_guard lock(marvo::gdi::g_mutex);
  if (marvo::gdi::Palettes().erase(palette) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return 1;
}

}  // extern "C"
