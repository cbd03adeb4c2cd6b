#pragma once
// The property sheets of the printer: the document sheets (a document's settings, edited into a
// caller's output record) and the device sheets (the printer's own options). The entry points build
// a sheet context around a working settings record, hand it to the settings library's pages through
// the property-sheet host, and copy the result back when the user applies; without a dialog they
// answer size queries and copy the merged record at once.
#include <cstdint>

#include "common/sheet_context.h"
#include "platform/dialog/sheet_host.h"
#include "platform/spooler/spooler.h"

namespace marvo::pi {

// Mode bits of the document calls (the device-mode call's modes).
inline constexpr uint32_t DM_UPDATE = 0x1;
inline constexpr uint32_t DM_COPY = 0x2;
inline constexpr uint32_t DM_PROMPT = 0x4;
inline constexpr uint32_t DM_MODIFY = 0x8;
inline constexpr uint32_t DM_ADVANCED = 0x10;
inline constexpr uint32_t DM_NOPERMISSION = 0x20;

// The device sheets' header flag: the user may not change the printer.
inline constexpr uint32_t DPS_NOPERMISSION = 0x1;

// Answers of DrvDocumentProperties.
inline constexpr int32_t IDOK_ANSWER = 1;
inline constexpr int32_t IDCANCEL_ANSWER = 2;

// The title the host shows, the module and the host's icon, for the device sheets' header.
inline constexpr uint32_t kDeviceSheetIcon = 64082;

struct DocumentPropertyHeader {
  uint16_t size = 28;
  uint16_t reserved = 0;
  HANDLE printer = nullptr;
  const char16_t* printerName = nullptr;
  const void* inputRecord = nullptr;  // may be null
  void* outputRecord = nullptr;       // may be null; kRecordSize bytes
  uint32_t outputSize = 0;            // set to kRecordSize by the calls
  uint32_t mode = 0;
};

struct DevicePropertyHeader {
  uint16_t size = 12;
  uint16_t flags = 0;  // DPS_NOPERMISSION
  HANDLE printer = nullptr;
  const char16_t* printerName = nullptr;
};

// A context for the printer with the working record built from the defaults, the printer's stored
// default record and `input`; null when the printer's information cannot be read.
SheetContext* BuildContext(HANDLE printer, const void* input);
void DestroyContext(SheetContext* context);
// The context's apply routine (see applyChanges of the context).
int32_t ApplyChanges(SheetContext* context);

// The host's sheet routines. `info` null (document sheets only) is the call without a dialog, with
// `param` the document header.
intptr_t DocumentPropertySheets(dialog::SheetInfo* info, intptr_t param);
intptr_t DevicePropertySheets(dialog::SheetInfo* info, intptr_t param);

// The document sheets, shown when `mode` has DM_PROMPT: kRecordSize for a size query (mode 0 or no
// output), else IDOK_ANSWER or IDCANCEL_ANSWER, or a negative value on failure. `owner` gives the
// sheet's title when the host is asked for one.
int32_t DocumentProperties(const dialog::SheetOwner* owner, HANDLE printer, const char16_t* deviceName, void* output,
                           const void* input, uint32_t mode);
int32_t AdvancedDocumentProperties(const dialog::SheetOwner* owner, HANDLE printer, const char16_t* deviceName,
                                   void* output, const void* input);
// The device sheets; 1 when the sheet's result is non-zero, else 0. `shown` (when given) receives
// the host's own answer (kSheetOk, kSheetCancel or kSheetError), to tell a failure from a close.
int32_t PrinterProperties(const dialog::SheetOwner* owner, HANDLE printer, intptr_t* shown = nullptr);

}  // namespace marvo::pi
