/*
 * Runs a caller's sheet routine through a full sheet life: Initialise adds pages through Service,
 * GetHeader may set the title and Apply button, the sheet runs on the current front end, and
 * Destroy follows once the pages are gone. HostSheet binds the sheet, the routine and its
 * SheetInfo so that Service reaches all three from the handle.
 */
#include "platform/dialog/sheet_host.h"

#include <memory>

#include "base/last_error.h"
#include "platform/dialog/front_end.h"

namespace marvo::dialog {

struct HostSheet {
  // Each sheet starts untitled with an Apply button; the owner's title and the header may change
  // both.
  std::unique_ptr<PropertySheet> sheet = std::make_unique<PropertySheet>(u"", true);
  SheetRoutine routine = nullptr;
  SheetInfo info;
};

namespace {

intptr_t Service(SheetHandle host, uint32_t function, intptr_t arg1, intptr_t arg2) {
  if (!host) return 0;
  switch (function) {
    case kServiceAddPage: {
      if (!host->sheet) return 0;
      const auto* spec = reinterpret_cast<const PageSpec*>(arg1);
      // The number is the sheet's own page number, so 0 still tells the routine that adding
      // failed.
      return spec ? static_cast<intptr_t>(host->sheet->AddPage(*spec)) : 0;
    }
    case kServiceDeletePage:
      return host->sheet && host->sheet->DeletePage(static_cast<uintptr_t>(arg1)) ? 1 : 0;
    case kServiceSetResult: {
      SheetResultInfo result{static_cast<uintptr_t>(arg1), arg2};
      host->info.reason = kSheetSetResult;
      host->routine(&host->info, reinterpret_cast<intptr_t>(&result));
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace
}  // namespace marvo::dialog

using namespace marvo::dialog;

intptr_t CommonPropertySheetUIW(const SheetOwner* owner, SheetRoutine routine, intptr_t param, uint32_t* result) {
  FrontEnd* frontEnd = CurrentFrontEnd();
  if (!routine || !frontEnd) {
    SetLastError(routine ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return kSheetError;
  }
  auto host = std::make_unique<HostSheet>();
  if (owner && owner->title) host->sheet->SetTitle(owner->title);
  host->routine = routine;
  host->info = SheetInfo{kSheetInitialise, host.get(), &Service, param, 0, 0};
  // Cleared first so that a failure the routine gave no reason for can be told apart.
  SetLastError(ERROR_SUCCESS);
  if (routine(&host->info, 0) <= 0) {
    // The routine's own reason stands when it gave one.
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CANCELLED);
    return kSheetError;
  }

  intptr_t answer = kSheetError;
  if (host->sheet->PageCount() == 0) {
    SetLastError(ERROR_INVALID_DATA);
  } else {
    SheetHeader header;
    host->info.reason = kSheetGetHeader;
    if (routine(&host->info, reinterpret_cast<intptr_t>(&header)) > 0) {
      if (header.title) host->sheet->SetTitle(header.title);
      // Without a header answer, the sheet keeps the owner's title and its Apply button.
      host->sheet->SetApplyButton(!(header.flags & kHeaderNoApplyNow));
    }
    if (host->sheet->Open()) frontEnd->RunSheet(*host->sheet);
    // A sheet the front end left open (its window went away) counts as cancelled.
    if (!host->sheet->Closed()) host->sheet->Cancel();
    answer = host->sheet->End() == SheetEnd::Ok ? kSheetOk : kSheetCancel;
  }
  // The pages go first (their owner may apply once more as the last one is released), then the
  // routine frees what it made.
  host->sheet.reset();
  host->info.reason = kSheetDestroy;
  routine(&host->info, 0);
  // Read after Destroy, so a result set even while the pages are released reaches the caller;
  // nothing is written when Initialise fails.
  if (result) *result = static_cast<uint32_t>(host->info.result);
  return answer;
}
