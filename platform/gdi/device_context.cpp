/*
 * Gives an application a printer device context that runs the rendering library in-process. Create
 * picks the library path from the options or the environment, gives a printer handle the spooler's
 * job port when no port is set, and enables the print device. The inDoc_ and inPage_ flags keep
 * calls in the order StartDoc, then StartPage, drawing and EndPage for each page, then EndDoc or
 * AbortDoc. Drawing is recorded into page_ and handed to the device at EndPage, and the job port
 * brackets each step. The Windows-shaped functions keep each DeviceContext in a map guarded by a
 * mutex, keyed by an HDC that is the object's own address.
 */
#include "platform/gdi/device_context.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "base/le.h"
#include "base/utf16.h"
#include "platform/spooler/spooler.h"

namespace marvo::gdi {
// CreateDCW also reads this variable, to decide whether to ask the spooler for the printer's own
// library.
constexpr char kLibraryVariable[] = "MARVO_DRIVER_LIBRARY";

namespace {

// Starts at 1 and increases across all device contexts; the atomic gives concurrent callers
// distinct ids.
DWORD NextJobId() {
  static std::atomic<DWORD> next{1};
  return next++;
}

}  // namespace

std::unique_ptr<DeviceContext> DeviceContext::Create(DeviceContextOptions options, std::string* error) {
  if (options.libraryPath.empty()) {
    const char* fromEnvironment = std::getenv(kLibraryVariable);
    if (!fromEnvironment || !*fromEnvironment) {
      SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
      if (error) *error = std::string("no rendering library given (set ") + kLibraryVariable + ")";
      return nullptr;
    }
    options.libraryPath = fromEnvironment;
  }
  auto library = DriverLibrary::Load(options.libraryPath, error);
  if (!library) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  std::unique_ptr<DeviceContext> dc(new DeviceContext());
  // This runs before `options` is moved, so the stored options already hold the spooler port for
  // the printer handle.
  if (!options.port && options.printer) options.port = SpoolerJobPort(options.printer);
  dc->options_ = std::move(options);
  dc->device_ = PrintDevice::Enable(std::move(library), dc->options_.settings, dc->options_.printerName,
                                    dc->options_.printer, error);
  if (!dc->device_) {
    // The context is destroyed on return, so clearing this stops its destructor from closing a
    // handle that CreateDCW then closes itself.
    dc->options_.ownsPrinter = false;  // a caller whose device context failed keeps its handle
    return nullptr;
  }
  // This can only run once device_ exists, because the abort query is set on the device.
  dc->WatchForCancel();
  return dc;
}

DeviceContext::~DeviceContext() {
  if (inDoc_) AbortDoc();
  // Resetting first means the library is torn down while the printer handle is still open.
  device_.reset();  // the library lets go of the printer handle before it is closed
  if (options_.ownsPrinter && options_.printer) ClosePrinter(options_.printer);
}

void DeviceContext::WatchForCancel() {
  // The lambda holds its own copy of the shared port, so the port stays alive as long as the
  // device keeps the query.
  if (options_.port) device_->SetAbortQuery([port = options_.port] { return port->Cancelled(); });
}

bool DeviceContext::Refuse(uint32_t error) {
  SetLastError(error);
  return false;
}

// With a port, the port assigns the job id; without one, the local counter does. jobId_ and inDoc_
// change only when both sides succeed.
bool DeviceContext::StartDoc(const std::u16string& docName, const std::u16string& output) {
  if (inDoc_) return Refuse(ERROR_BUSY);
  DWORD jobId = 0;
  if (options_.port) {
    if (!options_.port->StartDoc(docName, output, &jobId)) return false;
  } else if (!output.empty()) {
    // Without the spooler's document calls nothing could send the job to a file.
    return Refuse(ERROR_NOT_SUPPORTED);
  } else {
    jobId = NextJobId();
  }
  if (!device_->StartDoc(docName, jobId)) {
    // Aborting the port's job keeps the spooler from holding an open document that no device
    // context will ever end.
    if (options_.port) options_.port->AbortDoc();
    return false;
  }
  jobId_ = jobId;
  inDoc_ = true;
  return true;
}

bool DeviceContext::StartPage() {
  if (!inDoc_ || inPage_) return Refuse(ERROR_INVALID_PARAMETER);
  if (options_.port && !options_.port->StartPage()) return false;
  // Clearing here drops any commands left from an earlier page.
  page_.clear();
  inPage_ = true;
  return true;
}

bool DeviceContext::Record(std::unique_ptr<DrawCommand> command) {
  if (!inPage_ || !command) return Refuse(ERROR_INVALID_PARAMETER);
  page_.push_back(std::move(command));
  return true;
}

bool DeviceContext::DrawImage(std::shared_ptr<const Bitmap> image, const RECTL& dst) {
  // Bad images are refused here rather than failing later during banded replay.
  if (!image || !image->Valid() || IsEmpty(dst)) return Refuse(ERROR_INVALID_PARAMETER);
  return Record(std::make_unique<ImageCommand>(std::move(image), dst));
}

bool DeviceContext::EndPage() {
  if (!inPage_) return Refuse(ERROR_INVALID_PARAMETER);
  // The page is closed before printing, so a failed print still leaves the context between pages,
  // where StartPage or EndDoc can follow.
  inPage_ = false;
  const bool printed = device_->PrintPage(page_);
  page_.clear();
  if (!printed) {
    // A library stopped by a cancelled job may not say why.
    if (options_.port && options_.port->Cancelled()) SetLastError(ERROR_PRINT_CANCELLED);
    return false;
  }
  // The port's page ends only after the device has printed the page.
  return !options_.port || options_.port->EndPage();
}

bool DeviceContext::EndDoc() {
  if (!inDoc_) return Refuse(ERROR_INVALID_PARAMETER);
  // An open page is ended first. If that fails, the whole document is aborted, which also clears
  // inDoc_.
  if (inPage_ && !EndPage()) {
    AbortDoc();
    return false;
  }
  // inDoc_ is cleared before the device call, so a failed end still leaves no open document. The
  // port's job is then aborted instead of ended.
  inDoc_ = false;
  const bool ended = device_->EndDoc(0);
  if (!ended) {
    if (options_.port) options_.port->AbortDoc();
    return false;
  }
  return !options_.port || options_.port->EndDoc();
}

bool DeviceContext::AbortDoc() {
  if (!inDoc_) return Refuse(ERROR_INVALID_PARAMETER);
  // The device is aborted before its document is ended with ED_ABORTDOC. The port is aborted last,
  // and then all page and document state is cleared.
  device_->Abort();
  device_->EndDoc(ED_ABORTDOC);  // the library writes nothing more for a cancelled job
  if (options_.port) options_.port->AbortDoc();
  inDoc_ = inPage_ = false;
  page_.clear();
  return true;
}

bool DeviceContext::Reset(std::span<const BYTE> settings, std::string* error) {
  if (inPage_) return Refuse(ERROR_BUSY);  // settings change between pages only
  if (!device_->Reset(settings, error)) return false;
  WatchForCancel();
  // The stored settings change only after the device has accepted them.
  options_.settings.assign(settings.begin(), settings.end());
  return true;
}

int DeviceContext::Escape(int code, std::span<const BYTE> in, std::span<BYTE> out) {
  // The escape code goes to the device unchanged as a ULONG, and the device's result comes back
  // cast to int.
  return static_cast<int>(device_->Escape(static_cast<ULONG>(code), in, out));
}

// Maps each supported GetDeviceCaps index to one GDIINFO field. Any other index returns 0.
int DeviceContext::DeviceCaps(int index) const {
  const GDIINFO& c = device_->Caps();
  switch (index) {
    case TECHNOLOGY: return static_cast<int>(c.ulTechnology);
    case HORZSIZE: return static_cast<int>(c.ulHorzSize);
    case VERTSIZE: return static_cast<int>(c.ulVertSize);
    case HORZRES: return static_cast<int>(c.ulHorzRes);
    case VERTRES: return static_cast<int>(c.ulVertRes);
    case BITSPIXEL: return static_cast<int>(c.cBitsPixel);
    case PLANES: return static_cast<int>(c.cPlanes);
    case NUMCOLORS: return static_cast<int>(c.ulNumColors);
    case ASPECTX: return static_cast<int>(c.ulAspectX);
    case ASPECTY: return static_cast<int>(c.ulAspectY);
    case ASPECTXY: return static_cast<int>(c.ulAspectXY);
    case LOGPIXELSX: return static_cast<int>(c.ulLogPixelsX);
    case LOGPIXELSY: return static_cast<int>(c.ulLogPixelsY);
    case PHYSICALWIDTH: return c.szlPhysSize.cx;
    case PHYSICALHEIGHT: return c.szlPhysSize.cy;
    case PHYSICALOFFSETX: return c.ptlPhysOffset.x;
    case PHYSICALOFFSETY: return c.ptlPhysOffset.y;
    default: return 0;
  }
}

}  // namespace marvo::gdi

// ---- Handles ----

namespace {

// The mutex guards the handle map. The map itself is created the first time Contexts is called.
std::mutex g_mutex;
std::unordered_map<HDC, std::unique_ptr<marvo::gdi::DeviceContext>>& Contexts() {
  static std::unordered_map<HDC, std::unique_ptr<marvo::gdi::DeviceContext>> contexts;
  return contexts;
}

// A null string becomes an empty one, which callers treat as "not given".
std::u16string Text(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

// The settings record a DEVMODEW stands for: its public part (dmSize) and private part
// (dmDriverExtra), both read from the record's header.
bool SettingsOf(const DEVMODEW* devmode, std::vector<BYTE>* out) {
  // dmSize and dmDriverExtra are read as little-endian 16-bit values at these offsets in the first
  // kHeader bytes.
  constexpr size_t kSizeAt = 68, kExtraAt = 70, kHeader = 72;
  if (!devmode) return false;
  const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
  const std::span<const BYTE> header(bytes, kHeader);
  const size_t size = marvo::le::U16(header, kSizeAt), extra = marvo::le::U16(header, kExtraAt);
  // A public part shorter than the header it was read from is rejected.
  if (size < kHeader) return false;
  // For example, dmSize 220 and dmDriverExtra 100 copy 320 bytes, covering the public and private
  // parts together.
  out->assign(bytes, bytes + size + extra);
  return true;
}

}  // namespace

marvo::gdi::DeviceContext* DeviceContextOf(HDC dc) {
  // The lock covers only the lookup; the returned pointer is used after the lock is released.
  std::lock_guard lock(g_mutex);
  const auto it = Contexts().find(dc);
  if (it == Contexts().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

HDC CreateDCW(const WCHAR* driver, const WCHAR* device, const WCHAR*, const DEVMODEW* devmode) {
  marvo::gdi::DeviceContextOptions options;
  const std::u16string driverText = Text(driver);
  // Any driver text other than an empty string or "WINSPOOL" (in any case) is taken as the library
  // path.
  if (!driverText.empty() && !marvo::EqualsNoCase(driverText, u"WINSPOOL")) {
    options.libraryPath = marvo::Utf16ToUtf8(driverText);
  }
  options.printerName = Text(device);
  if (!SettingsOf(devmode, &options.settings)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A printer the spooler knows gets its documents through the spooler; other device names
  // (a bare rendering library) have no queue.
  options.ownsPrinter = device && OpenPrinterW(device, &options.printer, nullptr);
  // The handle is copied here because `options` is moved into Create, and CreateDCW must still
  // close the handle if Create fails.
  const HANDLE printer = options.printer;
  // "WINSPOOL": the printer's own rendering library, where the spooler loads it from, unless
  // $MARVO_DRIVER_LIBRARY names another.
  const char* chosen = std::getenv(marvo::gdi::kLibraryVariable);
  // The spooler's driver file is used only when no driver was named, the printer opened, and the
  // environment variable is unset or empty.
  if (options.libraryPath.empty() && printer && (!chosen || !*chosen)) {
    if (const auto library = marvo::spooler::DriverFileToLoad(printer, &marvo::spooler::DriverInfo::driverPath)) {
      options.libraryPath = library->string();
    }
  }
  auto dc = marvo::gdi::DeviceContext::Create(std::move(options), nullptr);
  if (!dc) {
    if (printer) {
      // The last error is saved before ClosePrinter and restored after it, so the caller still
      // sees why Create failed.
      const uint32_t error = GetLastError();
      ClosePrinter(printer);
      SetLastError(error);
    }
    return nullptr;
  }
  // The object's address stays valid as the handle for as long as the map owns the object.
  const auto handle = reinterpret_cast<HDC>(dc.get());
  std::lock_guard lock(g_mutex);
  Contexts().emplace(handle, std::move(dc));
  return handle;
}

BOOL DeleteDC(HDC dc) {
  std::unique_ptr<marvo::gdi::DeviceContext> owned;
  {
    std::lock_guard lock(g_mutex);
    const auto it = Contexts().find(dc);
    if (it == Contexts().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    // The context is moved out so that it is destroyed after the lock is released, which means the
    // destructor's AbortDoc and ClosePrinter run without g_mutex held.
    owned = std::move(it->second);
    Contexts().erase(it);
  }
  return 1;  // `owned` disables the device as it goes
}

int StartDocW(HDC dc, const DOCINFOW* info) {
  auto* c = DeviceContextOf(dc);
  if (!c) return SP_ERROR;
  if (!info || !info->lpszDocName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // On success the result is the job id from StartDoc.
  return c->StartDoc(Text(info->lpszDocName), Text(info->lpszOutput)) ? static_cast<int>(c->JobId()) : SP_ERROR;
}

int StartPage(HDC dc) {
  auto* c = DeviceContextOf(dc);
  // Both an unknown handle and a refused call give SP_ERROR.
  return c && c->StartPage() ? 1 : SP_ERROR;
}

int EndPage(HDC dc) {
  auto* c = DeviceContextOf(dc);
  return c && c->EndPage() ? 1 : SP_ERROR;
}

int EndDoc(HDC dc) {
  auto* c = DeviceContextOf(dc);
  return c && c->EndDoc() ? 1 : SP_ERROR;
}

int AbortDoc(HDC dc) {
  auto* c = DeviceContextOf(dc);
  return c && c->AbortDoc() ? 1 : SP_ERROR;
}

HDC ResetDCW(HDC dc, const DEVMODEW* devmode) {
  auto* c = DeviceContextOf(dc);
  std::vector<BYTE> settings;
  if (!c) return nullptr;
  if (!SettingsOf(devmode, &settings)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // On success the same handle comes back.
  return c->Reset(settings, nullptr) ? dc : nullptr;
}

int ExtEscape(HDC dc, int code, int inSize, const char* in, int outSize, char* out) {
  auto* c = DeviceContextOf(dc);
  if (!c) return -1;
  // Negative sizes, and a null buffer with a non-zero size, are rejected before the spans are
  // built.
  if (inSize < 0 || outSize < 0 || (inSize > 0 && !in) || (outSize > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return c->Escape(code, {reinterpret_cast<const BYTE*>(in), static_cast<size_t>(inSize)},
                   {reinterpret_cast<BYTE*>(out), static_cast<size_t>(outSize)});
}

int GetDeviceCaps(HDC dc, int index) {
  auto* c = DeviceContextOf(dc);
  // An unknown handle gives 0, the same result as an unsupported index.
  return c ? c->DeviceCaps(index) : 0;
}
