// The spooler's side of despool_bench: the default printer and a job put into its queue.
#include <cstdint>
#include <vector>

#include "platform/spooler/spooler.h"
#include "setup/registration.h"

namespace despool_bench {

bool AddPrinter() { return marvo::registration::EnsureDefaultPrinter(); }

uint32_t Spool(const std::vector<uint8_t>& stream) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(u"Olvane Marvo", &printer, nullptr)) return 0;
  char16_t name[] = u"Bench";
  DOC_INFO_1W info{name, nullptr, nullptr};
  const uint32_t id = StartDocPrinterW(printer, 1, reinterpret_cast<const uint8_t*>(&info));
  uint32_t written = 0;
  const bool ok = id && WritePrinter(printer, stream.data(), static_cast<uint32_t>(stream.size()), &written) &&
                  EndDocPrinter(printer);
  ClosePrinter(printer);
  return ok ? id : 0;
}

}  // namespace despool_bench
