#pragma once
// The sheet context: what the printer interface library (Marvopi) hands the settings library
// (Marvoui) when it opens property sheets. It holds the working settings record, the callbacks for
// applying changes and for the printer's custom papers, and the host's handle of the sheet. Marvopi
// makes it in a private heap and frees it by destroying the heap; Marvoui owns `pageRefs`,
// `uiState` and `changed` while the pages live. Both libraries are built for the same word size.
// A context is valid only when `self` and `selfCheck` both hold its own address.
#include <cstdint>

#include "common/custom_paper_store.h"
#include "common/print_settings.h"
#include "platform/dialog/sheet_host.h"

namespace marvo {

struct SheetContext;

extern "C" {
// Applies the working record (to the caller's output record, or the printer's device options).
using ApplyChangesCallback = int32_t (*)(SheetContext* context);
// The printer's custom papers as exchange records: with `out` (of `outBytes` bytes) filled as far
// as it holds; reports the byte size (count x 76) and the count. Non-zero on success.
using EnumCustomPapersCallback = int32_t (*)(HANDLE printer, CustomPaperExchange* out, uint32_t outBytes,
                                             uint32_t* bytes, int32_t* count);
// Stores a new custom paper; its code comes back in `code` and in the paper's code field.
using AddCustomPaperCallback = int32_t (*)(HANDLE printer, CustomPaperExchange* paper, uint32_t* code);
using DeleteCustomPaperCallback = int32_t (*)(HANDLE printer, const CustomPaperExchange* paper);
using UpdateCustomPaperCallback = int32_t (*)(HANDLE printer, const CustomPaperExchange* paper);
}

// Bits of `mode`.
inline constexpr uint32_t kSheetWriteBack = 0x100;  // results may be written back
inline constexpr uint32_t kSheetDocument = 0x200;   // the document pages
inline constexpr uint32_t kSheetDevice = 0x400;     // the device page

// What `changed` holds.
inline constexpr int32_t kNothingToApply = 0;
inline constexpr int32_t kOkPressed = 1;
inline constexpr int32_t kApplyPressed = 2;

struct SheetContext {
  SheetContext* self;
  uint32_t size;
  uint32_t reserved;  // 500; not read
  PrintSettings* settings;  // &record
  ApplyChangesCallback applyChanges;
  int32_t changed;
  EnumCustomPapersCallback enumCustomPapers;
  AddCustomPaperCallback addCustomPaper;
  DeleteCustomPaperCallback deleteCustomPaper;
  UpdateCustomPaperCallback updateCustomPaper;
  int32_t pageRefs;
  void* uiState;
  dialog::SheetService pfnComPropSheet;
  dialog::SheetHandle hComPropSheet;
  void* outputRecord;  // the caller's output record (kRecordSize bytes), or null
  uint32_t mode;
  PrintSettings record;
  HANDLE printer;
  HANDLE heap;
  const void* inputRecord;  // the caller's input record, or null
  SheetContext* selfCheck;
};

inline bool IsValidContext(const SheetContext* context) {
  return context && context->self == context && context->selfCheck == context;
}

}  // namespace marvo

extern "C" {
// Marvoui's entry point: adds the pages for the context's mode through the host's service routine.
// Non-zero on success.
int32_t UI_PropSheets(marvo::SheetContext* context);
}
