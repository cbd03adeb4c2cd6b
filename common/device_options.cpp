/*
 * Copies the five device options of a settings record to and from two values in the printer's
 * data: their byte count and the option bytes themselves.
 */
#include "common/device_options.h"

#include <algorithm>
#include <string_view>

namespace marvo {
namespace {

constexpr std::u16string_view kSizeValue = u"PrinterDataSize";
constexpr std::u16string_view kDataValue = u"PrinterData";
constexpr size_t kOptionsSize = sizeof(PrivateSettings::deviceOptions);
static_assert(kOptionsSize == 20);

}  // namespace

bool LoadDeviceOptions(HANDLE printer, PrintSettings& record) {
  registry::Value size;
  // A missing size value, one that is not a DWORD, and a size of zero all mean that nothing is
  // stored.
  if (spooler::GetPrinterData(printer, spooler::kPrinterDataKey, kSizeValue, size) != ERROR_SUCCESS ||
      registry::AsDword(size).value_or(0) == 0) {
    return false;
  }
  registry::Value data;
  if (spooler::GetPrinterData(printer, spooler::kPrinterDataKey, kDataValue, data) != ERROR_SUCCESS ||
      data.data.size() < kOptionsSize) {
    return false;
  }
  std::copy_n(data.data.begin(), kOptionsSize, BytesOf(record.priv.deviceOptions).begin());
  return true;
}

bool SaveDeviceOptions(HANDLE printer, const PrintSettings& record) {
  const auto options = BytesOf(record.priv.deviceOptions);
  // The size is written first; a failing write stops the loop, and a size already written stays in
  // place.
  for (const auto& [name, value] : {std::pair{kSizeValue, registry::DwordValue(kOptionsSize)},
                                    std::pair{kDataValue, registry::BinaryValue(options)}}) {
    if (const uint32_t error = spooler::SetPrinterData(printer, spooler::kPrinterDataKey, name, value);
        error != ERROR_SUCCESS) {
      SetLastError(error);
      return false;
    }
  }
  return true;
}

}  // namespace marvo
