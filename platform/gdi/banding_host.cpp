/*
 * Loads a printer rendering library with dlopen and drives it through the entry points it reports.
 * DriverLibrary::Load keeps the library's function table. Every PrintDevice made from it shares
 * that table, which keeps the code mapped while devices live. A PrintDevice enables the library's
 * device and then its surface, and is used as StartDoc, then PrintPage for each page, then EndDoc.
 * PrintPage replays a page's display list into a SurfaceBand, either once for the whole surface or
 * once for each band the library asks for. Each drawing call goes to the library's hook when the
 * surface hooks it, and to the Eng* engine call otherwise.
 */
#include "platform/gdi/banding_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include "base/error_text.h"
#include "platform/gdi/engine.h"

namespace marvo::gdi {
namespace {

// One band of the device surface: page coordinates move by the band origin, everything is clipped
// to the band, and each call goes to the library's hook when the surface hooks it.
class SurfaceBand : public BandTarget {
 public:
  // The clip is the band's rectangle in band coordinates, and area_ is the same rectangle in page
  // coordinates. A band at origin (0, 1000) of size 4800 x 500 has clip {0, 0, 4800, 500} and area
  // {0, 1000, 4800, 1500}.
  SurfaceBand(const DriverLibrary& library, SURFOBJ* so, FLONG hooks, POINTL origin, SIZEL size)
      : library_(library), so_(so), hooks_(hooks), origin_(origin), clip_(RECTL{0, 0, size.cx, size.cy}),
        area_{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy} {}

  RECTL Area() const override { return area_; }

  bool CopyBits(SURFOBJ* src, POINTL at) override {
    // The destination is the source bitmap's full size placed at `at` on the page and moved into
    // band coordinates. Copying always starts at the source's top-left corner.
    RECTL dst = ToBand({at.x, at.y, at.x + src->sizlBitmap.cx, at.y + src->sizlBitmap.cy});
    POINTL srcPoint{0, 0};
    if (auto hook = Hooked<PFN_DrvCopyBits>(HOOK_COPYBITS, INDEX_DrvCopyBits)) {
      return hook(so_, src, clip_.Obj(), nullptr, &dst, &srcPoint);
    }
    return EngCopyBits(so_, src, clip_.Obj(), nullptr, &dst, &srcPoint);
  }

  bool StretchHalftone(SURFOBJ* src, const RECTL& srcRect, const RECTL& dst) override {
    RECTL d = ToBand(dst);
    RECTL s = srcRect;
    // The library makes the brush origin relative to its band itself; the engine is given the
    // page's screen origin moved into the band so the half-tone runs on across bands.
    if (auto hook = Hooked<PFN_DrvStretchBlt>(HOOK_STRETCHBLT, INDEX_DrvStretchBlt)) {
      POINTL pageOrigin{0, 0};
      return hook(so_, src, nullptr, clip_.Obj(), nullptr, nullptr, &pageOrigin, &d, &s, nullptr, HALFTONE);
    }
    POINTL bandOrigin{-origin_.x, -origin_.y};
    return EngStretchBlt(so_, src, nullptr, clip_.Obj(), nullptr, nullptr, &bandOrigin, &d, &s, nullptr, HALFTONE);
  }

  bool BitBlt(SURFOBJ* src, POINTL srcPoint, BRUSHOBJ* brush, const RECTL& dst, ROP4 rop4) override {
    RECTL d = ToBand(dst);
    if (auto hook = Hooked<PFN_DrvBitBlt>(HOOK_BITBLT, INDEX_DrvBitBlt)) {
      POINTL pageOrigin{0, 0};
      return hook(so_, src, nullptr, clip_.Obj(), nullptr, &d, &srcPoint, nullptr, brush, &pageOrigin, rop4);
    }
    POINTL bandOrigin{-origin_.x, -origin_.y};
    return EngBitBlt(so_, src, nullptr, clip_.Obj(), nullptr, &d, &srcPoint, nullptr, brush, &bandOrigin, rop4);
  }

  SURFOBJ* Surface() const override { return so_; }

  // The vector calls: the library's hook gets the page's brush origin and makes it relative to
  // its band itself; the engine gets it moved into the band.
  bool StrokePath(PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, LINEATTRS* line, MIX mix) override {
    const auto hook = Hooked<PFN_DrvStrokePath>(HOOK_STROKEPATH, INDEX_DrvStrokePath);
    // For a band at origin (0, 1000) the engine gets (0, -1000), so a pattern continues across
    // bands instead of restarting in each one.
    POINTL origin = BrushOrigin(hook != nullptr);
    if (hook) {
      return hook(so_, path, clip, nullptr, brush, &origin, line, mix);
    }
    return EngStrokePath(so_, path, clip, nullptr, brush, &origin, line, mix);
  }

  bool FillPath(PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, MIX mix, FLONG fillMode) override {
    const auto hook = Hooked<PFN_DrvFillPath>(HOOK_FILLPATH, INDEX_DrvFillPath);
    POINTL origin = BrushOrigin(hook != nullptr);
    if (hook) {
      return hook(so_, path, clip, brush, &origin, mix, fillMode);
    }
    return EngFillPath(so_, path, clip, brush, &origin, mix, fillMode);
  }

  bool StrokeAndFillPath(PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill, MIX mix,
                         FLONG fillMode) override {
    const auto hook = Hooked<PFN_DrvStrokeAndFillPath>(HOOK_STROKEANDFILLPATH, INDEX_DrvStrokeAndFillPath);
    POINTL origin = BrushOrigin(hook != nullptr);
    if (hook) {
      return hook(so_, path, clip, nullptr, stroke, line, fill, &origin, mix, fillMode);
    }
    return EngStrokeAndFillPath(so_, path, clip, nullptr, stroke, line, fill, &origin, mix, fillMode);
  }

  bool LineTo(CLIPOBJ* clip, BRUSHOBJ* brush, POINTL from, POINTL to, MIX mix) override {
    // The bounds are exclusive on the right and bottom, hence the +1: a line from (5, 3) to (2, 9)
    // has bounds {2, 3, 6, 10}.
    RECTL bounds{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                 std::max(from.y, to.y) + 1};
    if (auto hook = Hooked<PFN_DrvLineTo>(HOOK_LINETO, INDEX_DrvLineTo)) {
      return hook(so_, clip, brush, from.x, from.y, to.x, to.y, &bounds, mix);
    }
    return EngLineTo(so_, clip, brush, from.x, from.y, to.x, to.y, &bounds, mix);
  }

  bool TextOut(STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* opaqueRect, BRUSHOBJ* fore, BRUSHOBJ* opaque,
               MIX mix) override {
    const auto hook = Hooked<PFN_DrvTextOut>(HOOK_TEXTOUT, INDEX_DrvTextOut);
    POINTL origin = BrushOrigin(hook != nullptr);
    if (hook) {
      return hook(so_, text, font, clip, nullptr, opaqueRect, fore, opaque, &origin, mix);
    }
    return EngTextOut(so_, text, font, clip, nullptr, opaqueRect, fore, opaque, &origin, mix);
  }

  bool PatBlt(CLIPOBJ* clip, BRUSHOBJ* brush, const RECTL& dst, ROP4 rop4) override {
    RECTL d = dst;
    const auto hook = Hooked<PFN_DrvBitBlt>(HOOK_BITBLT, INDEX_DrvBitBlt);
    POINTL origin = BrushOrigin(hook != nullptr);
    if (hook) {
      return hook(so_, nullptr, nullptr, clip, nullptr, &d, nullptr, nullptr, brush, &origin, rop4);
    }
    return EngBitBlt(so_, nullptr, nullptr, clip, nullptr, &d, nullptr, nullptr, brush, &origin, rop4);
  }

 private:
  // The brush origin for a call: the page's for the library's hook, the band's for the engine.
  POINTL BrushOrigin(bool hooked) const { return hooked ? POINTL{0, 0} : POINTL{-origin_.x, -origin_.y}; }

  template <class F>
  F Hooked(FLONG flag, ULONG index) const {
    // A hook is used only when the surface's flags claim that call. Otherwise the result is null
    // and the caller runs the engine's version, even if the library exports the function.
    return (hooks_ & flag) ? library_.Hook<F>(index) : nullptr;
  }
  RECTL ToBand(const RECTL& r) const {
    // Moves page coordinates into the band: with origin (0, 1000), a page rectangle whose top is
    // 1200 gets a top of 200.
    return {r.left - origin_.x, r.top - origin_.y, r.right - origin_.x, r.bottom - origin_.y};
  }

  const DriverLibrary& library_;
  SURFOBJ* so_;
  FLONG hooks_;
  POINTL origin_;
  Clip clip_;
  RECTL area_;
};

// Returns false so a caller can write return Fail(...); the message is dropped when error is null.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

// ---- DriverLibrary ----

std::shared_ptr<DriverLibrary> DriverLibrary::Load(const std::string& path, std::string* error) {
  std::shared_ptr<DriverLibrary> library(new DriverLibrary());
  // RTLD_NOW resolves all of the library's symbols at once, so an unresolved one fails here rather
  // than in the middle of printing. RTLD_LOCAL keeps the symbols out of the process's global
  // lookup.
  library->handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library->handle_) {
    Fail(error, "cannot load the rendering library " + path + ": " + dlerror());
    // Returning null drops the only reference, so the destructor closes whatever was opened.
    return nullptr;
  }
  const auto enable = reinterpret_cast<PFN_DrvEnableDriver>(dlsym(library->handle_, "DrvEnableDriver"));
  if (!enable) {
    Fail(error, path + " is not a rendering library (no DrvEnableDriver)");
    return nullptr;
  }
  DRVENABLEDATA data{};
  // The library fills data with its table of entry points; a zero result or a missing table means
  // it refused.
  if (!enable(ENGINE_VERSION, sizeof data, &data) || !data.pdrvfn) {
    Fail(error, path + " refused to be enabled: " + LastErrorText());
    return nullptr;
  }
  // Entries are stored by their function index, which Hook looks up later; an entry with a
  // repeated index replaces the earlier one.
  for (ULONG i = 0; i < data.c; ++i) library->hooks_[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
  return library;
}

DriverLibrary::~DriverLibrary() {
  if (!handle_) return;
  // DrvDisableDriver is called before dlclose, while the library's code is still mapped.
  if (const auto disable = reinterpret_cast<PFN_DrvDisableDriverEntry>(dlsym(handle_, "DrvDisableDriver"))) disable();
  dlclose(handle_);
}

// ---- PrintDevice ----

std::unique_ptr<PrintDevice> PrintDevice::Enable(std::shared_ptr<DriverLibrary> library,
                                                 std::span<const BYTE> settings, const std::u16string& deviceName,
                                                 HANDLE printer, std::string* error) {
  std::unique_ptr<PrintDevice> device(new PrintDevice());
  device->library_ = std::move(library);
  device->deviceName_ = deviceName;
  device->printer_ = printer;
  // If either step fails, null is returned and the device's destructor disables whatever was
  // enabled; each Disable call first checks its own handle.
  if (!device->EnablePdev(settings, error) || !device->EnableSurface(error)) return nullptr;
  return device;
}

PrintDevice::~PrintDevice() {
  DisableSurface();
  DisablePdev();
}

bool PrintDevice::EnablePdev(std::span<const BYTE> settings, std::string* error) {
  const auto enablePdev = library_->Hook<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  const auto completePdev = library_->Hook<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV);
  if (!enablePdev || !completePdev) return Fail(error, "the rendering library has no device entry points");
  // The library gets its own copy of the record, which it may not keep pointers into.
  std::vector<BYTE> record(settings.begin(), settings.end());
  // The name is copied because the entry point takes a writable pointer.
  std::u16string name = deviceName_;
  hdev_ = CreateDevice();
  // caps_ and info_ are zeroed so any field the library leaves unset reads as zero.
  caps_ = {};
  info_ = {};
  {
    DeviceScope scope(hdev_);
    pdev_ = enablePdev(reinterpret_cast<DEVMODEW*>(record.data()), nullptr, 0, nullptr, sizeof caps_, &caps_,
                       sizeof info_, &info_, hdev_, name.data(), printer_);
  }
  if (!pdev_) {
    // On refusal the engine device is deleted and hdev_ cleared, so DisablePdev later has nothing
    // left to free.
    DeleteDevice(hdev_);
    hdev_ = nullptr;
    return Fail(error, "the rendering library refused the device: " + LastErrorText());
  }
  // The engine device receives the library's capabilities, its device handle and its brush
  // realiser before DrvCompletePDEV hands hdev_ to the library.
  SetDeviceCaps(hdev_, caps_);
  SetDeviceDriver(hdev_, pdev_, library_->Hook<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush));
  completePdev(pdev_, hdev_);
  return true;
}

bool PrintDevice::EnableSurface(std::string* error) {
  const auto enableSurface = library_->Hook<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
  if (!enableSurface) return Fail(error, "the rendering library has no surface entry point");
  DeviceScope scope(hdev_);
  surface_ = enableSurface(pdev_);
  SurfaceSetup setup;
  // Having no surface is a failure, and so is a surface for which GetSurfaceSetup fails.
  if (!surface_ || !GetSurfaceSetup(surface_, &setup)) {
    surface_ = nullptr;
    return Fail(error, "the rendering library could not set up its surface: " + LastErrorText());
  }
  so_ = EngLockSurface(surface_);
  // banding_ decides whether PrintPage draws the page whole or band by band.
  banding_ = setup.banding;
  return true;
}

void PrintDevice::DisableSurface() {
  if (!surface_) return;
  // The surface is unlocked before the library disables it, the reverse of EnableSurface. Clearing
  // surface_ makes a second call do nothing.
  EngUnlockSurface(so_);
  if (const auto disable = library_->Hook<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)) {
    DeviceScope scope(hdev_);
    disable(pdev_);
  }
  surface_ = nullptr;
  so_ = nullptr;
}

void PrintDevice::DisablePdev() {
  if (pdev_) {
    // The library's device is disabled before the engine device is deleted.
    if (const auto disable = library_->Hook<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) {
      DeviceScope scope(hdev_);
      disable(pdev_);
    }
    pdev_ = nullptr;
  }
  if (hdev_) {
    DeleteDevice(hdev_);
    hdev_ = nullptr;
  }
}

bool PrintDevice::StartDoc(const std::u16string& docName, DWORD jobId) {
  const auto startDoc = library_->Hook<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  if (!startDoc) return true;  // a library without document calls needs none
  std::u16string name = docName;
  DeviceScope scope(hdev_);
  return startDoc(so_, name.data(), jobId);
}

bool PrintDevice::DrawBand(const DisplayList& page, POINTL origin, SIZEL size) {
  SurfaceSetup setup;
  // The surface's hook flags are read again for every band.
  if (!GetSurfaceSetup(surface_, &setup)) return false;
  SurfaceBand band(*library_, so_, setup.hooks, origin, size);
  for (const auto& command : page) {
    // The abort query is checked before each command, so a cancelled job stops between commands
    // with ERROR_PRINT_CANCELLED.
    if (EngCheckAbort(so_)) {
      SetLastError(ERROR_PRINT_CANCELLED);
      return false;
    }
    if (!command->Draw(band)) return false;
  }
  return true;
}

bool PrintDevice::PrintPage(const DisplayList& page) {
  DeviceScope scope(hdev_);
  if (const auto startPage = library_->Hook<PFN_DrvStartPage>(INDEX_DrvStartPage); startPage && !startPage(so_)) {
    return false;
  }
  // Without banding, the whole surface is drawn as one band at the page origin, and then
  // DrvSendPage sends it if the library has one.
  if (!banding_) {
    const auto sendPage = library_->Hook<PFN_DrvSendPage>(INDEX_DrvSendPage);
    return DrawBand(page, {0, 0}, so_->sizlBitmap) && (!sendPage || sendPage(so_));
  }
  const auto startBanding = library_->Hook<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
  const auto nextBand = library_->Hook<PFN_DrvNextBand>(INDEX_DrvNextBand);
  const auto perBand = library_->Hook<PFN_DrvQueryPerBandInfo>(INDEX_DrvQueryPerBandInfo);
  if (!startBanding || !nextBand) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  POINTL origin{0, 0};
  if (!startBanding(so_, &origin)) return false;
  // Bands continue until DrvStartBanding or DrvNextBand reports an origin of (-1, -1).
  while (origin.x != -1 || origin.y != -1) {
    for (;;) {
      // Unless DrvQueryPerBandInfo says otherwise, a band covers the whole surface at the device's
      // resolution and is drawn once.
      PERBANDINFO info{0, so_->sizlBitmap, caps_.ulLogPixelsX, caps_.ulLogPixelsY};
      if (perBand && !perBand(so_, &info)) return false;
      // A band larger than the surface is clamped: a reported 4800 x 10000 band on a 4800 x 6600
      // surface is drawn as 4800 x 6600.
      const SIZEL size{std::min(info.szlBand.cx, so_->sizlBitmap.cx), std::min(info.szlBand.cy, so_->sizlBitmap.cy)};
      if (!DrawBand(page, origin, size)) return false;
      // When the library sets bRepeatThisBand, the display list is replayed again at the same
      // origin.
      if (!info.bRepeatThisBand) break;
    }
    if (!nextBand(so_, &origin)) return false;
  }
  return true;
}

bool PrintDevice::EndDoc(FLONG flags) {
  const auto endDoc = library_->Hook<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
  DeviceScope scope(hdev_);
  // A library without DrvEndDoc counts as success.
  return !endDoc || endDoc(so_, flags);
}

void PrintDevice::Abort() { AbortDevice(hdev_); }

void PrintDevice::SetAbortQuery(std::function<bool()> cancelled) { SetDeviceAbortQuery(hdev_, std::move(cancelled)); }

ULONG PrintDevice::Escape(ULONG code, std::span<const BYTE> in, std::span<BYTE> out) {
  const auto escape = library_->Hook<PFN_DrvEscape>(INDEX_DrvEscape);
  if (!escape) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  // The input is copied so the library gets a writable buffer; an empty span is passed as a null
  // pointer with size 0.
  std::vector<BYTE> input(in.begin(), in.end());
  DeviceScope scope(hdev_);
  return escape(so_, code, static_cast<ULONG>(input.size()), input.empty() ? nullptr : input.data(),
                static_cast<ULONG>(out.size()), out.empty() ? nullptr : out.data());
}

bool PrintDevice::Reset(std::span<const BYTE> settings, std::string* error) {
  const auto reset = library_->Hook<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
  // Enable the new device beside the old one, let the library carry the document over, then
  // retire the old one.
  std::unique_ptr<PrintDevice> fresh(new PrintDevice());
  fresh->library_ = library_;
  fresh->deviceName_ = deviceName_;
  fresh->printer_ = printer_;
  // If the new device cannot be enabled, carried over or given a surface, `fresh` is destroyed
  // with only its own parts, and this device stays as it was.
  if (!fresh->EnablePdev(settings, error)) return false;
  // Without DrvResetPDEV nothing is carried from the old device to the new one.
  if (reset) {
    DeviceScope scope(hdev_);
    if (!reset(pdev_, fresh->pdev_)) {
      return Fail(error, "the rendering library could not carry the document over: " + LastErrorText());
    }
  }
  if (!fresh->EnableSurface(error)) return false;
  // Only the per-device handles and state are swapped; the library, name and printer are the same
  // in both devices.
  std::swap(hdev_, fresh->hdev_);
  std::swap(pdev_, fresh->pdev_);
  std::swap(surface_, fresh->surface_);
  std::swap(so_, fresh->so_);
  std::swap(banding_, fresh->banding_);
  std::swap(caps_, fresh->caps_);
  std::swap(info_, fresh->info_);
  return true;  // `fresh` now holds the old device and disables it
}

}  // namespace marvo::gdi
