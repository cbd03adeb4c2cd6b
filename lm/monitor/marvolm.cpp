// Marvolm: the language monitor library the spooler loads. InitializePrintMonitor makes sure the
// monitor's registry key holds "EOJTimeout" and hands out the entry table; the entries forward to
// the one monitor of the process.
#include "base/entry_guard.h"
#include "base/last_error.h"
#include "common/install_layout.h"
#include "lm/exchange/exchange_file.h"
#include "lm/monitor/direct_link.h"
#include "lm/monitor/language_monitor.h"
#include "lm/monitor/os_class.h"
#include "lm/monitor/recording_link.h"
#include "lm/monitor/relay_link.h"
#include "lm/monitor/spooler_queue.h"
#include "platform/spooler/registry.h"

namespace marvo::lm {
namespace {

constexpr uint32_t kDefaultEojTimeoutMs = 60000;

LanguageMonitor& Monitor() {
  static SystemClock clock;
  static DirectLink directRoute(install::FileToUse(install::Deliverable::Marvosm));
  static RelayLink relayRoute;
  static RecordingLink direct(directRoute), relay(relayRoute);
  static SpoolerQueue queue;
  static LanguageMonitor monitor({clock, direct, relay, queue, [](int) { return DetectOsClass(); }});
  return monitor;
}

bool OpenPortEx(const char16_t* portName, const char16_t* printerName, void** handle, MONITOR* portMonitor) {
  return GuardEntry(false, [&] { return Monitor().OpenPortEx(portName, printerName, handle, portMonitor); });
}
bool StartDocPort(void* h, const char16_t* printerName, uint32_t jobId, uint32_t level, const void* docInfo) {
  return GuardEntry(false, [&] { return Monitor().StartDocPort(h, printerName, jobId, level, docInfo); });
}
bool WritePort(void* h, const uint8_t* data, uint32_t size, uint32_t* written) {
  return GuardEntry(false, [&] { return Monitor().WritePort(h, data, size, written); });
}
bool ReadPort(void* h, uint8_t* buffer, uint32_t size, uint32_t* read) {
  return GuardEntry(false, [&] { return Monitor().ReadPort(h, buffer, size, read); });
}
bool EndDocPort(void* h) {
  return GuardEntry(false, [&] { return Monitor().EndDocPort(h); });
}
bool ClosePort(void* h) {
  return GuardEntry(false, [&] { return Monitor().ClosePort(h); });
}
bool GetPrinterDataFromPort(void* h, uint32_t controlId, const char16_t* valueName, const uint8_t* in,
                            uint32_t inSize, uint8_t* out, uint32_t outSize, uint32_t* returned) {
  return GuardEntry(false, [&] {
    return Monitor().GetPrinterDataFromPort(h, controlId, valueName, in, inSize, out, outSize, returned);
  });
}

MONITOREX g_table = {
    sizeof(MONITOR),
    {nullptr, nullptr, &OpenPortEx, &StartDocPort, &WritePort, &ReadPort, &EndDocPort, &ClosePort, nullptr, nullptr,
     nullptr, nullptr, &GetPrinterDataFromPort, nullptr, nullptr, nullptr, nullptr},
};

// A key that already holds the value is only opened for reading, so that a spooler running without
// the right to change the machine's registry (the CUPS backend's user) still starts the monitor.
bool EnsureEojTimeout(std::u16string_view root) {
  const auto present = [&] {
    registry::Value value;
    return registry::QueryValue(registry::Hive::Machine, root, u"EOJTimeout", value) == ERROR_SUCCESS &&
           registry::AsDword(value);
  };
  if (present()) return true;
  if (registry::CreateKey(registry::Hive::Machine, root) != ERROR_SUCCESS) return false;
  if (present()) return true;
  const uint32_t r =
      registry::SetValue(registry::Hive::Machine, root, u"EOJTimeout", registry::DwordValue(kDefaultEojTimeoutMs));
  return r == ERROR_SUCCESS;
}

}  // namespace
}  // namespace marvo::lm

extern "C" __attribute__((visibility("default"))) MONITOREX* InitializePrintMonitor(const char16_t* registryRoot) {
  if (!registryRoot || !*registryRoot) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return marvo::GuardEntry<MONITOREX*>(
      nullptr, [&] { return marvo::lm::EnsureEojTimeout(registryRoot) ? &marvo::lm::g_table : nullptr; });
}
