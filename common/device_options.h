#pragma once
// The device options of a settings record (duplex unit, trays, sleep time) belong to the printer,
// not to a document: they are kept in the printer's data and copied into and out of records.
#include "common/print_settings.h"
#include "platform/spooler/spooler.h"

namespace marvo {

// Copies the printer's stored options over the record's. False, leaving the record as it was, when
// the printer has none stored or the stored value is shorter than the five options.
bool LoadDeviceOptions(HANDLE printer, PrintSettings& record);
// Stores the record's options with the printer. False, with the last error set, when a write fails.
bool SaveDeviceOptions(HANDLE printer, const PrintSettings& record);

}  // namespace marvo
