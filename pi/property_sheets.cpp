/*
 * Drives the document and device property sheets. BuildContext puts a SheetContext in its own
 * private heap. It fills the context's settings from defaults, the printer's stored record and the
 * caller's record, then attaches the callbacks the pages use. The host calls
 * DocumentPropertySheets or DevicePropertySheets once per reason: initialise builds the context,
 * runs UI_PropSheets and stores the context as the sheet's userData; set-result records the host's
 * result; destroy frees the context. DocumentProperties and AdvancedDocumentProperties either show
 * the sheets through CommonPropertySheetUIW or, without DM_PROMPT, call DocumentPropertySheets
 * with no info to copy the settings without a dialog.
 */
#include "pi/property_sheets.h"

#include <cstring>

#include "base/last_error.h"
#include "common/device_options.h"
#include "common/paper_list.h"
#include "pi/custom_papers.h"
#include "pi/locale_choice.h"
#include "platform/heap.h"

namespace marvo::pi {
namespace {

using dialog::SheetInfo;

// This is the heap's initial size; with a maximum of 0 the heap can grow beyond it.
constexpr size_t kInitialHeapSize = 8192;

// The custom-paper callbacks the pages call through the context.
int32_t EnumPapers(HANDLE printer, CustomPaperExchange* out, uint32_t outBytes, uint32_t* bytes, int32_t* count) {
  // Both out-parameters are required. A null `out` passes no buffer, and outBytes is turned into a
  // whole number of entries, rounding down.
  if (!bytes || !count) return 0;
  std::optional<std::span<CustomPaperExchange>> buffer;
  if (out) buffer = std::span(out, outBytes / sizeof(CustomPaperExchange));
  return EnumCustomPapers(printer, buffer, *bytes, *count) ? 1 : 0;
}
int32_t AddPaper(HANDLE printer, CustomPaperExchange* paper, uint32_t* code) {
  // `code` receives 0 when `paper` is null.
  uint32_t assigned = 0;
  const bool ok = paper && AddCustomPaper(printer, *paper, assigned);
  if (code) *code = assigned;
  return ok ? 1 : 0;
}
int32_t DeletePaper(HANDLE printer, const CustomPaperExchange* paper) {
  return paper && DeleteCustomPaper(printer, *paper) ? 1 : 0;
}
int32_t UpdatePaper(HANDLE printer, const CustomPaperExchange* paper) {
  return paper && UpdateCustomPaper(printer, *paper) ? 1 : 0;
}

std::span<uint8_t> OutputOf(const SheetContext& context) {
  return std::span(static_cast<uint8_t*>(context.outputRecord), kRecordSize);
}

// Runs UI_PropSheets on a context the host initialises; the context becomes the sheet's user data.
intptr_t InitialiseSheet(SheetInfo& info, SheetContext* context) {
  // If UI_PropSheets fails, the context is destroyed and userData is left untouched, so the host
  // holds nothing to free.
  if (!IsValidContext(context)) return -1;
  // The host's service routine and sheet handle are kept so that ApplyChanges can report a result
  // back to the host.
  context->pfnComPropSheet = info.service;
  context->hComPropSheet = info.sheet;
  if (!UI_PropSheets(context)) {
    DestroyContext(context);
    return -1;
  }
  info.userData = reinterpret_cast<uintptr_t>(context);
  info.result = 0;
  return 1;
}

SheetContext* ContextOf(const SheetInfo& info) {
  auto* context = reinterpret_cast<SheetContext*>(info.userData);
  return IsValidContext(context) ? context : nullptr;
}

// Frees the sheet's context; the document sheets' result becomes 1 when something is to be applied.
bool DestroySheet(SheetInfo& info, bool documentSheets) {
  SheetContext* context = ContextOf(info);
  if (!context) return false;
  // Only the document sheets turn pending changes into result 1; the device sheets' result is
  // whatever the host last set.
  if (documentSheets && context->changed != kNothingToApply) info.result = 1;
  DestroyContext(context);
  // The context lived in the heap that DestroyContext released, so the stale pointer is cleared.
  info.userData = 0;
  return true;
}

intptr_t SetResult(SheetInfo& info, intptr_t param) {
  // `param` carries the host's result block; a null block answers -1 and leaves the result as it
  // was.
  const auto* result = reinterpret_cast<const dialog::SheetResultInfo*>(param);
  if (!result) return -1;
  info.result = result->result;
  return 1;
}

}  // namespace

SheetContext* BuildContext(HANDLE printer, const void* input) {
  // The context and everything allocated for it live in this heap, and its handle is stored in the
  // context. One HeapDestroy therefore frees it all.
  HANDLE heap = HeapCreate(0, kInitialHeapSize, 0);
  if (!heap) return nullptr;
  auto* context = static_cast<SheetContext*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(SheetContext)));
  // Printer information is fetched only after the allocation succeeds. Either failure destroys the
  // heap, which also releases the context.
  const auto info = context ? spooler::GetPrinterInfo2(printer) : std::nullopt;
  if (!info) {
    HeapDestroy(heap);
    return nullptr;
  }
  context->self = context;
  context->selfCheck = context;
  context->size = sizeof(SheetContext);
  context->reserved = 500;
  context->printer = printer;
  context->heap = heap;

  PrintSettings& record = context->record;
  // Layers are merged in this order: defaults for the printer's driver name, then the printer's
  // stored record when present, then the caller's record, so later layers win. Merge failures are
  // not checked here; the paper is validated and device options are loaded only after all merging
  // is done.
  InitDefaults(record, info->driverName, MetricLocale());
  if (!info->devMode.empty()) MergeSettings(record, std::span<const uint8_t>(info->devMode));
  MergeSettings(record, DevModeBytes(input));
  ValidatePaper(printer, record, PaperNames::With, MetricLocale());
  LoadDeviceOptions(printer, record);

  // `settings` points inside the context itself and stays valid until the heap is destroyed.
  context->settings = &record;
  context->applyChanges = &ApplyChanges;
  context->enumCustomPapers = &EnumPapers;
  context->addCustomPaper = &AddPaper;
  context->deleteCustomPaper = &DeletePaper;
  context->updateCustomPaper = &UpdatePaper;
  return context;
}

void DestroyContext(SheetContext* context) {
  // The context is inside the heap, so nothing may touch it after this call.
  if (IsValidContext(context)) HeapDestroy(context->heap);
}

int32_t ApplyChanges(SheetContext* context) {
  if (!IsValidContext(context)) return 0;
  // Device sheets save options only with write-back, but the published-entry update is sent in
  // both cases and its result is ignored.
  if (context->mode & kSheetDevice) {
    if (context->mode & kSheetWriteBack) SaveDeviceOptions(context->printer, context->record);
    // Tell the spooler the printer's published entry may have changed.
    PRINTER_INFO_7W published{nullptr, DSPRINT_UPDATE};
    SetPrinterW(context->printer, 7, reinterpret_cast<uint8_t*>(&published), 0);
    return 1;
  }
  if ((context->mode & kSheetWriteBack) && context->outputRecord) {
    // The document path copies into the caller's output only when write-back was granted at
    // initialise and an output record exists.
    CopyOut(context->record, DevModeBytes(context->inputRecord), OutputOf(*context));
  }
  // Reports result 1 to the host through its own service when there is something to apply.
  if (context->changed != kNothingToApply && context->pfnComPropSheet) {
    context->pfnComPropSheet(context->hComPropSheet, dialog::kServiceSetResult, 0, 1);
  }
  return 1;
}

intptr_t DocumentPropertySheets(SheetInfo* info, intptr_t param) {
  // With no info this is the dialog-free path: `param` is the header, and mode 0 or a missing
  // output is just a size query.
  if (!info) {
    auto* header = reinterpret_cast<DocumentPropertyHeader*>(param);
    if (!header) return -1;
    header->outputSize = kRecordSize;
    if (header->mode == 0 || !header->outputRecord) return kRecordSize;
    SheetContext* context = BuildContext(header->printer, header->inputRecord);
    if (!context) return -1;
    // Unlike the sheet path, DM_NOPERMISSION is not consulted here. Without DM_UPDATE or DM_COPY
    // the context is built and dropped, and the answer is still 1.
    if (header->mode & (DM_UPDATE | DM_COPY)) {
      CopyOut(context->record, DevModeBytes(header->inputRecord),
              std::span(static_cast<uint8_t*>(header->outputRecord), kRecordSize));
    }
    DestroyContext(context);
    return 1;
  }
  switch (info->reason) {
    case dialog::kSheetInitialise: {
      const auto* header = reinterpret_cast<const DocumentPropertyHeader*>(info->initParam);
      if (!header) return -1;
      SheetContext* context = BuildContext(header->printer, header->inputRecord);
      if (!context) return -1;
      // Write-back needs an update or copy flag, no DM_NOPERMISSION and an output record.
      // Otherwise outputRecord stays null, so ApplyChanges cannot write.
      const bool writeBack = (header->mode & (DM_UPDATE | DM_COPY)) && !(header->mode & DM_NOPERMISSION) &&
                             header->outputRecord;
      context->mode = writeBack ? (kSheetDocument | kSheetWriteBack) : kSheetDocument;
      context->outputRecord = writeBack ? header->outputRecord : nullptr;
      context->inputRecord = header->inputRecord;
      return InitialiseSheet(*info, context);
    }
    case dialog::kSheetGetHeader:
      return 1;  // document sheets keep the title they are opened with
    case dialog::kSheetDestroy:
      return DestroySheet(*info, true) ? 1 : -1;
    case dialog::kSheetSetResult:
      return SetResult(*info, param);
    default:
      return -1;
  }
}

intptr_t DevicePropertySheets(SheetInfo* info, intptr_t param) {
  if (!info) {
    // Unlike the document routine, every failure here also sets the last error.
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  switch (info->reason) {
    case dialog::kSheetInitialise: {
      const auto* header = reinterpret_cast<const DevicePropertyHeader*>(info->initParam);
      SheetContext* context = header ? BuildContext(header->printer, nullptr) : nullptr;
      if (!context) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
      }
      // Device options are saved only if the caller was not marked DPS_NOPERMISSION;
      // PrinterProperties sets that flag.
      context->mode = kSheetDevice | ((header->flags & DPS_NOPERMISSION) ? 0 : kSheetWriteBack);
      return InitialiseSheet(*info, context);
    }
    case dialog::kSheetGetHeader: {
      const auto* header = reinterpret_cast<const DevicePropertyHeader*>(info->initParam);
      auto* out = reinterpret_cast<dialog::SheetHeader*>(param);
      if (!header || !out) return -1;
      out->flags = dialog::kHeaderNoApplyNow | dialog::kHeaderPropertyTitle;
      out->title = header->printerName;
      out->module = nullptr;
      out->iconId = kDeviceSheetIcon;
      return 1;
    }
    case dialog::kSheetDestroy:
      if (DestroySheet(*info, false)) return 1;
      SetLastError(ERROR_INVALID_DATA);
      return -1;
    case dialog::kSheetSetResult:
      return SetResult(*info, param);
    default:
      SetLastError(ERROR_INVALID_DATA);
      return -1;
  }
}

namespace {

// The document path's own answer: the sheet's result (or 1 without a dialog), negative on failure.
intptr_t RunDocumentPath(const dialog::SheetOwner* owner, DocumentPropertyHeader& header) {
  intptr_t result = 0;
  // DM_PROMPT shows the sheets with the header as the init parameter. A negative result from
  // showing is passed on; otherwise the sheets' result is used. Without DM_PROMPT the dialog-free
  // path answers 1 on success.
  if (header.mode & DM_PROMPT) {
    uint32_t sheetResult = 0;
    const intptr_t shown = CommonPropertySheetUIW(owner, &DocumentPropertySheets, reinterpret_cast<intptr_t>(&header),
                                                  &sheetResult);
    result = shown < 0 ? shown : static_cast<intptr_t>(sheetResult);
  } else {
    result = DocumentPropertySheets(nullptr, reinterpret_cast<intptr_t>(&header));
  }
  return result;
}

DocumentPropertyHeader HeaderOf(HANDLE printer, const char16_t* deviceName, void* output, const void* input,
                                uint32_t mode) {
  DocumentPropertyHeader header;
  header.printer = printer;
  header.printerName = deviceName;
  header.inputRecord = input;
  header.outputRecord = output;
  header.outputSize = kRecordSize;
  header.mode = mode;
  return header;
}

}  // namespace

int32_t DocumentProperties(const dialog::SheetOwner* owner, HANDLE printer, const char16_t* deviceName, void* output,
                           const void* input, uint32_t mode) {
  // A size query needs no header and shows no sheets.
  if (mode == 0 || !output) return kRecordSize;
  DocumentPropertyHeader header = HeaderOf(printer, deviceName, output, input, mode);
  const intptr_t result = RunDocumentPath(owner, header);
  // Positive results map to OK and 0 maps to Cancel; negative failures are returned unchanged.
  if (result > 0) return IDOK_ANSWER;
  if (result == 0) return IDCANCEL_ANSWER;
  return static_cast<int32_t>(result);
}

int32_t AdvancedDocumentProperties(const dialog::SheetOwner* owner, HANDLE printer, const char16_t* deviceName,
                                   void* output, const void* input) {
  if (!output) return kRecordSize;
  // Always prompts with DM_COPY and DM_ADVANCED, and answers 1 only when the result is positive.
  DocumentPropertyHeader header = HeaderOf(printer, deviceName, output, input, DM_PROMPT | DM_COPY | DM_ADVANCED);
  return RunDocumentPath(owner, header) > 0 ? 1 : 0;
}

int32_t PrinterProperties(const dialog::SheetOwner* owner, HANDLE printer, intptr_t* shown) {
  DevicePropertyHeader header;
  header.printer = printer;
  const uint32_t permission = 1;
  // Writing the "Permission" value serves as a probe; if it fails, the sheets open without
  // write-back, so device options are not saved.
  if (SetPrinterDataW(printer, u"Permission", REG_DWORD, reinterpret_cast<const uint8_t*>(&permission),
                      sizeof permission) != ERROR_SUCCESS) {
    header.flags |= DPS_NOPERMISSION;
  }
  uint32_t result = 0;
  const intptr_t answer = CommonPropertySheetUIW(owner, &DevicePropertySheets, reinterpret_cast<intptr_t>(&header), &result);
  // `shown` receives CommonPropertySheetUIW's own answer, while the return value depends only on
  // the sheets' result.
  if (shown) *shown = answer;
  return result != 0 ? 1 : 0;
}

}  // namespace marvo::pi
