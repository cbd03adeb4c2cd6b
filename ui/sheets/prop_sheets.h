#pragma once
// UI_PropSheets: adds the settings pages for a sheet context (the four document pages, or the
// device page) to the property-sheet host and owns the settings library's state while they live.
#include <cstdint>

#include "common/sheet_context.h"

namespace marvo::ui {

// Non-zero on success; 0 with the last error set when the printer's resource library cannot be
// loaded (ERROR_MOD_NOT_FOUND, ...), the named settings cannot be prepared (ERROR_CANCELLED), the
// context asks for pages this library does not have (ERROR_NOT_SUPPORTED) or the host refuses a
// page (ERROR_INVALID_DATA). A failure leaves no page added and no state behind.
int32_t PropSheets(SheetContext& context);

}  // namespace marvo::ui
