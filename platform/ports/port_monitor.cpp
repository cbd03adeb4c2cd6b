#include "platform/ports/port_monitor.h"

#include <memory>
#include <mutex>
#include <string>

#include "base/last_error.h"
#include "base/utf16.h"
#include "platform/ports/port_backend.h"
#include "platform/ports/port_table.h"

namespace marvo::ports {
namespace {

constexpr uint32_t kSignature = 0x54524F50;  // "PORT"

struct Port {
  uint32_t signature = kSignature;
  std::u16string name;
  std::unique_ptr<PortBackend> backend;
  COMMTIMEOUTS timeouts{0, 0, 1000, 0, 20000};
  std::mutex mutex;  // one call at a time on a port
};

bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

Port* Valid(void* handle) {
  auto* port = static_cast<Port*>(handle);
  return port && port->signature == kSignature ? port : nullptr;
}

uint32_t ReadTimeout(const COMMTIMEOUTS& t, uint32_t size) {
  return t.ReadTotalTimeoutConstant + t.ReadTotalTimeoutMultiplier * size;
}
uint32_t WriteTimeout(const COMMTIMEOUTS& t, uint32_t size) {
  return t.WriteTotalTimeoutConstant + t.WriteTotalTimeoutMultiplier * size;
}

bool OpenPort(const char16_t* portName, void** handle) {
  if (!portName || !*portName || !handle) return Fail(ERROR_INVALID_PARAMETER);
  const auto text = PortTargetText(portName);
  if (!text) return Fail(ERROR_UNKNOWN_PORT);
  const auto target = ParsePortTarget(*text);
  if (!target) return Fail(ERROR_UNKNOWN_PORT);
  auto port = std::make_unique<Port>();
  port->name = portName;
  port->backend = MakeBackend(*target);
  *handle = port.release();
  return true;
}

bool StartDocPort(void* handle, const char16_t* printerName, uint32_t, uint32_t level, const void* docInfo) {
  Port* port = Valid(handle);
  if (!port || !printerName || !docInfo) return Fail(ERROR_INVALID_PARAMETER);
  if (level != 1) return Fail(ERROR_INVALID_LEVEL);
  std::lock_guard lock(port->mutex);
  const uint32_t r = port->backend->Open();
  return r == ERROR_SUCCESS || Fail(r);
}

bool WritePort(void* handle, const uint8_t* data, uint32_t size, uint32_t* written) {
  Port* port = Valid(handle);
  if (!port || (!data && size) || !written) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(port->mutex);
  *written = 0;
  uint32_t r = port->backend->Open();
  size_t done = 0;
  if (r == ERROR_SUCCESS) r = port->backend->Write({data, size}, WriteTimeout(port->timeouts, size), &done);
  *written = static_cast<uint32_t>(done);
  return r == ERROR_SUCCESS || (done > 0) || Fail(r);
}

bool ReadPort(void* handle, uint8_t* buffer, uint32_t size, uint32_t* read) {
  Port* port = Valid(handle);
  if (!port || !buffer || !read) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(port->mutex);
  *read = 0;
  uint32_t r = port->backend->Open();
  size_t got = 0;
  if (r == ERROR_SUCCESS) r = port->backend->Read({buffer, size}, ReadTimeout(port->timeouts, size), &got);
  *read = static_cast<uint32_t>(got);
  return r == ERROR_SUCCESS || Fail(r);
}

bool EndDocPort(void* handle) {
  Port* port = Valid(handle);
  if (!port) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(port->mutex);
  port->backend->Close();
  return true;
}

bool ClosePort(void* handle) {
  Port* port = Valid(handle);
  if (!port) return Fail(ERROR_INVALID_PARAMETER);
  {
    std::lock_guard lock(port->mutex);
    port->backend->Close();
    port->signature = 0;
  }
  delete port;
  return true;
}

// Control codes: the device ID query (either code) and the USB vendor GET and SET requests, whose
// input is the request byte and the value, high byte first.
bool GetPrinterDataFromPort(void* handle, uint32_t controlId, const char16_t*, const uint8_t* in, uint32_t inSize,
                            uint8_t* out, uint32_t outSize, uint32_t* returned) {
  Port* port = Valid(handle);
  if (!port || controlId == 0) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(port->mutex);
  size_t got = 0;
  uint32_t r = ERROR_INVALID_PARAMETER;
  const std::span<uint8_t> output(out, out ? outSize : 0);
  // A query waits for its answer as a read of the port would.
  const uint32_t timeout = ReadTimeout(port->timeouts, static_cast<uint32_t>(output.size()));
  switch (controlId) {
    case IOCTL_PAR_QUERY_DEVICE_ID:
    case IOCTL_PAR_QUERY_DEVICE_ID_LEGACY:
      r = port->backend->DeviceId(output, timeout, &got);
      break;
    case IOCTL_USBPRINT_VENDOR_GET_COMMAND:
    case IOCTL_USBPRINT_VENDOR_SET_COMMAND: {
      if (!in || inSize < 3) return Fail(ERROR_INVALID_PARAMETER);
      const uint16_t value = static_cast<uint16_t>((in[1] << 8) | in[2]);
      r = controlId == IOCTL_USBPRINT_VENDOR_GET_COMMAND ? port->backend->VendorGet(in[0], value, output, timeout, &got)
                                                         : port->backend->VendorSet(in[0], value, timeout);
      break;
    }
    default:
      r = ERROR_INVALID_FUNCTION;
  }
  if (returned) *returned = static_cast<uint32_t>(got);
  return r == ERROR_SUCCESS || Fail(r);
}

bool SetPortTimeOuts(void* handle, const COMMTIMEOUTS* timeouts, uint32_t) {
  Port* port = Valid(handle);
  if (!port || !timeouts) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(port->mutex);
  port->timeouts = *timeouts;
  return true;
}

constexpr MONITOR kTable = {
    nullptr, &OpenPort, nullptr, &StartDocPort, &WritePort, &ReadPort, &EndDocPort, &ClosePort,
    nullptr, nullptr, nullptr, nullptr, &GetPrinterDataFromPort, &SetPortTimeOuts, nullptr, nullptr, nullptr,
};

}  // namespace

const MONITOR& PortMonitor() { return kTable; }

}  // namespace marvo::ports
