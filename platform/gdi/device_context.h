#pragma once
// The application's device context on a printer: documents, pages and drawing calls, as an
// application (and the marvo command) prints. It runs in-process: the printer's rendering
// library is loaded by the banding host, each page's drawing is recorded and replayed band by
// band at EndPage.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/banding_host.h"
#include "platform/gdi/display_list.h"
#include "platform/gdi/drawing_state.h"

namespace marvo::gdi {

// Where a document's job goes: the spooler's document calls for the printer. The device context
// calls it at StartDoc (with the document name and the output file, empty for the printer's
// port), around each page, at EndDoc and AbortDoc; the engine's abort check asks it whether the
// job was cancelled.
class JobPort {
 public:
  virtual ~JobPort() = default;
  virtual bool StartDoc(const std::u16string& docName, const std::u16string& output, DWORD* jobId) = 0;
  virtual bool StartPage() { return true; }
  virtual bool EndPage() { return true; }
  virtual bool EndDoc() = 0;
  virtual void AbortDoc() = 0;
  virtual bool Cancelled() { return false; }
};

// The spooler's document calls on a printer handle (StartDocPrinterW ... EndDocPrinter), the port
// every device context on a printer handle uses unless it is given another. With a descriptor,
// every document goes to it as it is written (the output file StartDoc names is not used).
std::shared_ptr<JobPort> SpoolerJobPort(HANDLE printer, int descriptor = -1);

struct DeviceContextOptions {
  std::string libraryPath;        // the rendering library; empty: $MARVO_DRIVER_LIBRARY
  std::u16string printerName;
  std::vector<BYTE> settings;     // the job's settings record
  HANDLE printer = nullptr;       // the printer handle the library writes the job to
  std::shared_ptr<JobPort> port;  // null: the spooler's calls on `printer`, when there is one
  bool ownsPrinter = false;       // the device context closes `printer` when it goes (not when Create fails)
};

class DeviceContext {
 public:
  // Null, with `error` saying why, when the library cannot be loaded or the device enabled.
  static std::unique_ptr<DeviceContext> Create(DeviceContextOptions options, std::string* error);

  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  const GDIINFO& Caps() const { return device_->Caps(); }

  // The calls fail with the last error set; `error` (when given) says why in words.
  bool StartDoc(const std::u16string& docName, const std::u16string& output);
  // The job of the open (or last) document.
  DWORD JobId() const { return jobId_; }
  bool StartPage();
  // Records a drawing on the open page.
  bool Record(std::unique_ptr<DrawCommand> command);
  // An image on the page rectangle `dst`: copied when it is 1-bit at that size, else stretched
  // with half-tone.
  bool DrawImage(std::shared_ptr<const Bitmap> image, const RECTL& dst);
  bool EndPage();
  bool EndDoc();
  bool AbortDoc();
  bool Reset(std::span<const BYTE> settings, std::string* error);
  int Escape(int code, std::span<const BYTE> in, std::span<BYTE> out);
  int DeviceCaps(int index) const;
  // The pen, brush, font, clip and path the drawing calls use.
  DrawingStack& Drawing() { return drawing_; }

 private:
  DeviceContext() = default;
  bool Refuse(uint32_t error);
  // Lets the engine's abort check see a cancel of the job through the port.
  void WatchForCancel();

  DeviceContextOptions options_;
  std::unique_ptr<PrintDevice> device_;
  DWORD jobId_ = 0;
  bool inDoc_ = false;
  bool inPage_ = false;
  DisplayList page_;
  DrawingStack drawing_;
};

}  // namespace marvo::gdi

// ---- The Windows-shaped calls on a device context handle ----

struct DeviceContextTag;
using HDC = DeviceContextTag*;

struct DOCINFOW {
  int cbSize;
  const WCHAR* lpszDocName;
  const WCHAR* lpszOutput;    // null: the printer's port
  const WCHAR* lpszDatatype;
  DWORD fwType;
};

// GetDeviceCaps indices.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int ASPECTX = 40;
constexpr int ASPECTY = 42;
constexpr int ASPECTXY = 44;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

constexpr int SP_ERROR = -1;

// `driver` is the rendering library's path (null or "WINSPOOL": $MARVO_DRIVER_LIBRARY), `device`
// the printer's name (a printer of the spooler is opened, and its documents go through the
// spooler), `devmode` the settings record (its size from its dmSize and dmDriverExtra).
// Null on failure, with the last error set.
HDC CreateDCW(const WCHAR* driver, const WCHAR* device, const WCHAR* port, const DEVMODEW* devmode);
BOOL DeleteDC(HDC dc);
// The job id (above 0), or SP_ERROR.
int StartDocW(HDC dc, const DOCINFOW* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
HDC ResetDCW(HDC dc, const DEVMODEW* devmode);
int ExtEscape(HDC dc, int code, int inSize, const char* in, int outSize, char* out);
int GetDeviceCaps(HDC dc, int index);
// The C++ device context behind a handle, for the drawing calls; null for an unknown handle.
marvo::gdi::DeviceContext* DeviceContextOf(HDC dc);
