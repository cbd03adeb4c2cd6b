#pragma once
// The common property-sheet host: the service a printer driver's configuration library asks to
// show its property sheets. The caller gives a sheet routine; the host calls it with four reasons:
//   kSheetInitialise   add the pages through the host's service routine (info->service);
//   kSheetGetHeader    optionally fill the sheet's header (param: a SheetHeader*), answering > 0;
//   kSheetSetResult    a page asked for a result (param: a SheetResultInfo*); keep it in info->result;
//   kSheetDestroy      the sheet and its pages are gone; free what Initialise made.
// The routine keeps its own data in info->userData. The sheet is shown on the process's front end
// between GetHeader and Destroy; the pages are released before Destroy.
#include <cstdint>

#include "platform/dialog/property_sheet.h"

namespace marvo::dialog {

inline constexpr uint32_t kSheetInitialise = 0;
inline constexpr uint32_t kSheetGetHeader = 1;
inline constexpr uint32_t kSheetDestroy = 2;
inline constexpr uint32_t kSheetSetResult = 3;

// Functions of the host's service routine.
inline constexpr uint32_t kServiceAddPage = 1;     // arg1: const PageSpec*; answers the page's number, 0 on failure
inline constexpr uint32_t kServiceDeletePage = 2;  // arg1: a page's number; answers 1, or 0 when unknown
inline constexpr uint32_t kServiceSetResult = 3;   // arg1: a page's number or 0, arg2: the result; answers 1

// Header flags.
inline constexpr uint32_t kHeaderNoApplyNow = 0x2;
inline constexpr uint32_t kHeaderPropertyTitle = 0x4;

struct HostSheet;  // the host's own record of a sheet it shows
using SheetHandle = HostSheet*;
using SheetService = intptr_t (*)(SheetHandle sheet, uint32_t function, intptr_t arg1, intptr_t arg2);

struct SheetInfo {
  uint32_t reason = kSheetInitialise;
  SheetHandle sheet = nullptr;
  SheetService service = nullptr;
  intptr_t initParam = 0;   // the caller's parameter
  uintptr_t userData = 0;   // the routine's own
  intptr_t result = 0;      // the sheet's result, handed to the caller at the end
};

struct SheetHeader {
  uint32_t flags = 0;
  const char16_t* title = nullptr;  // the routine keeps it alive until the sheet closes
  void* module = nullptr;
  uint32_t iconId = 0;
};

struct SheetResultInfo {
  uintptr_t page = 0;
  intptr_t result = 0;
};

using SheetRoutine = intptr_t (*)(SheetInfo* info, intptr_t param);

// What the host knows of the window a sheet is opened from: here, the title the sheet shows when
// its routine names none.
struct SheetOwner {
  const char16_t* title = nullptr;
};

// Return values.
inline constexpr intptr_t kSheetOk = 1;
inline constexpr intptr_t kSheetCancel = 2;
inline constexpr intptr_t kSheetError = -1;

}  // namespace marvo::dialog

extern "C" {
// Shows the sheet the routine describes and returns kSheetOk or kSheetCancel by the button that
// closed it, with the sheet's result (info->result at the end) in *result; kSheetError, with the
// last error set, when there is no front end (ERROR_NOT_SUPPORTED), the routine fails to initialise
// (its own last error, else ERROR_CANCELLED) or adds no page (ERROR_INVALID_DATA).
intptr_t CommonPropertySheetUIW(const marvo::dialog::SheetOwner* owner, marvo::dialog::SheetRoutine routine, intptr_t param, uint32_t* result);
}
