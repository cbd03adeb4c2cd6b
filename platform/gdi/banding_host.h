#pragma once
// The banding host: loads a rendering library, enables a device on it with a settings record,
// and prints recorded pages through it band by band.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "platform/gdi/ddi.h"
#include "platform/gdi/display_list.h"

namespace marvo::gdi {

// A rendering library loaded with dlopen and enabled through its DrvEnableDriver.
class DriverLibrary {
 public:
  // Null, with `error` saying why, when the library cannot be loaded or refuses to be enabled.
  static std::shared_ptr<DriverLibrary> Load(const std::string& path, std::string* error);
  ~DriverLibrary();
  DriverLibrary(const DriverLibrary&) = delete;
  DriverLibrary& operator=(const DriverLibrary&) = delete;

  // The hook at a table index, null when the library does not give it.
  template <class F>
  F Hook(ULONG index) const {
    const auto it = hooks_.find(index);
    return it == hooks_.end() ? nullptr : reinterpret_cast<F>(it->second);
  }

 private:
  DriverLibrary() = default;
  void* handle_ = nullptr;
  std::unordered_map<ULONG, PFN> hooks_;
};

// One enabled device of a rendering library: its device state, engine device and surface.
class PrintDevice {
 public:
  // `settings` is the job's settings record; `printer` the printer handle the library writes to.
  static std::unique_ptr<PrintDevice> Enable(std::shared_ptr<DriverLibrary> library, std::span<const BYTE> settings,
                                             const std::u16string& deviceName, HANDLE printer, std::string* error);
  ~PrintDevice();
  PrintDevice(const PrintDevice&) = delete;
  PrintDevice& operator=(const PrintDevice&) = delete;

  const GDIINFO& Caps() const { return caps_; }
  const DEVINFO& Info() const { return info_; }
  bool Banding() const { return banding_; }

  bool StartDoc(const std::u16string& docName, DWORD jobId);
  // Prints one page: starts it, replays the list band by band (or once over the whole surface
  // when the device does not band) and sends it.
  bool PrintPage(const DisplayList& page);
  bool EndDoc(FLONG flags);
  // Cancels the job: every later engine abort check answers true.
  void Abort();
  // Asks `cancelled` too at every engine abort check, until the device is disabled or reset.
  void SetAbortQuery(std::function<bool()> cancelled);
  // The library's escape; 0 with last error ERROR_NOT_SUPPORTED when it has none.
  ULONG Escape(ULONG code, std::span<const BYTE> in, std::span<BYTE> out);
  // Re-enables the device with new settings in the middle of a document; the library carries
  // the document over from this device's state.
  bool Reset(std::span<const BYTE> settings, std::string* error);

 private:
  PrintDevice() = default;
  bool EnablePdev(std::span<const BYTE> settings, std::string* error);
  bool EnableSurface(std::string* error);
  void DisableSurface();
  void DisablePdev();
  bool DrawBand(const DisplayList& page, POINTL origin, SIZEL size);

  std::shared_ptr<DriverLibrary> library_;
  std::u16string deviceName_;
  HANDLE printer_ = nullptr;
  HDEV hdev_ = nullptr;
  DHPDEV pdev_ = nullptr;
  HSURF surface_ = nullptr;
  SURFOBJ* so_ = nullptr;
  bool banding_ = false;
  GDIINFO caps_{};
  DEVINFO info_{};
};

}  // namespace marvo::gdi
