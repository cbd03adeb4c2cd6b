/*
 * Implements the port monitor's entry table over PortBackend objects. OpenPort turns a port name
 * into a back end and hands out a heap Port as the opaque handle. StartDocPort opens the back end
 * for a document, WritePort and ReadPort go through it, EndDocPort closes it and ClosePort frees
 * the handle. Within a document, a failure that drops the connection marks it lost, and later
 * calls fail until the next StartDocPort. Each Port serialises its calls with its own mutex.
 */
#include "platform/ports/port_monitor.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
  // By default reads wait 1000 ms and writes 20000 ms, with no per-byte share, until
  // SetPortTimeOuts replaces these values.
  COMMTIMEOUTS timeouts{0, 0, 1000, 0, 20000};
  std::mutex mutex;  // one call at a time on a port; guards the fields below
  bool inDocument = false;
  PortCondition condition;

  // The back end, connected: a document's own connection, or a new one outside a document.
  uint32_t Connect() {
    // Outside a document each call opens the back end afresh. Within one it never reopens, so a
    // lost connection stays lost until the next StartDocPort, and a back end found closed is
    // marked lost.
    if (!inDocument) return backend->Open();
    if (condition.connectionLost) return ERROR_DEVICE_NOT_CONNECTED;
    if (backend->IsOpen()) return ERROR_SUCCESS;
    return Lost(ERROR_DEVICE_NOT_CONNECTED);
  }
  // Notes what a call on the back end came to: in a document, a failure that cost the connection
  // (the printer went, or the back end dropped a connection that fell out of step) loses it.
  uint32_t Result(uint32_t r, bool answered) {
    // Writes pass answered as false, so only successful reads and queries move lastAnswer forward.
    const bool lost = r == ERROR_DEVICE_NOT_CONNECTED || !backend->IsOpen();
    if (r != ERROR_SUCCESS && inDocument && lost) return Lost(r);
    if (r == ERROR_SUCCESS && answered) condition.lastAnswer = std::chrono::steady_clock::now();
    return r;
  }
  uint32_t Lost(uint32_t error) {
    // Only the first loss records its error; later failures keep it.
    if (!condition.connectionLost) condition.lostError = error;
    condition.connectionLost = true;
    backend->Close();
    return error;
  }
};

// The open ports, for their conditions.
std::mutex g_portsMutex;
// OpenPort adds each pointer and ClosePort removes it before deleting the Port. Locks are taken as
// g_portsMutex first, then a port's mutex.
std::vector<Port*> g_ports;

bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

Port* Valid(void* handle) {
  auto* port = static_cast<Port*>(handle);
  return port && port->signature == kSignature ? port : nullptr;
}

// The total wait is the constant plus a per-byte share: with a multiplier of 2 and a constant of
// 1000, a 500-byte read waits 2000 ms.
uint32_t ReadTimeout(const COMMTIMEOUTS& t, uint32_t size) {
  return t.ReadTotalTimeoutConstant + t.ReadTotalTimeoutMultiplier * size;
}
uint32_t WriteTimeout(const COMMTIMEOUTS& t, uint32_t size) {
  return t.WriteTotalTimeoutConstant + t.WriteTotalTimeoutMultiplier * size;
}

// No connection is made here. A name that resolves to no text, or to text that does not parse,
// gives ERROR_UNKNOWN_PORT.
bool OpenPort(const char16_t* portName, void** handle) {
  if (!portName || !*portName || !handle) return Fail(ERROR_INVALID_PARAMETER);
  const auto text = PortTargetText(portName);
  if (!text) return Fail(ERROR_UNKNOWN_PORT);
  const auto target = ParsePortTarget(*text);
  if (!target) return Fail(ERROR_UNKNOWN_PORT);
  auto port = std::make_unique<Port>();
  port->name = portName;
  port->backend = MakeBackend(*target);
  {
    std::lock_guard lock(g_portsMutex);
    g_ports.push_back(port.get());
  }
  *handle = port.release();
  return true;
}

bool StartDocPort(void* handle, const char16_t* printerName, uint32_t, uint32_t level, const void* docInfo) {
  Port* port = Valid(handle);
  if (!port || !printerName || !docInfo) return Fail(ERROR_INVALID_PARAMETER);
  if (level != 1) return Fail(ERROR_INVALID_LEVEL);
  std::lock_guard lock(port->mutex);
  // This is cleared first, so a failed open leaves the port outside a document. On success the
  // condition starts clean, with lastAnswer set to now.
  port->inDocument = false;
  const uint32_t r = port->backend->Open();
  if (r != ERROR_SUCCESS) return Fail(r);
  port->inDocument = true;
  port->condition = {false, ERROR_SUCCESS, std::chrono::steady_clock::now()};
  return true;
}

bool WritePort(void* handle, const uint8_t* data, uint32_t size, uint32_t* written) {
  Port* port = Valid(handle);
  if (!port || (!data && size) || !written) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(port->mutex);
  *written = 0;
  uint32_t r = port->Connect();
  size_t done = 0;
  if (r == ERROR_SUCCESS) {
    r = port->Result(port->backend->Write({data, size}, WriteTimeout(port->timeouts, size), &done), false);
  }
  *written = static_cast<uint32_t>(done);
  // Any bytes written count as success without setting the last error: if 1024 of 4096 bytes go
  // out before a time-out, the call returns true with *written at 1024.
  return r == ERROR_SUCCESS || (done > 0) || Fail(r);
}

bool ReadPort(void* handle, uint8_t* buffer, uint32_t size, uint32_t* read) {
  Port* port = Valid(handle);
  // Unlike WritePort, this rejects a null buffer even for size zero. A partial read with an error
  // returns false, though *read still holds the count.
  if (!port || !buffer || !read) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(port->mutex);
  *read = 0;
  uint32_t r = port->Connect();
  size_t got = 0;
  if (r == ERROR_SUCCESS) {
    r = port->Result(port->backend->Read({buffer, size}, ReadTimeout(port->timeouts, size), &got), true);
  }
  *read = static_cast<uint32_t>(got);
  return r == ERROR_SUCCESS || Fail(r);
}

bool EndDocPort(void* handle) {
  Port* port = Valid(handle);
  if (!port) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(port->mutex);
  port->backend->Close();
  port->inDocument = false;
  return true;
}

bool ClosePort(void* handle) {
  Port* port = Valid(handle);
  if (!port) return Fail(ERROR_INVALID_PARAMETER);
  {
    // The port is unlisted first, so PortConditionOf no longer finds it while it is being freed.
    std::lock_guard lock(g_portsMutex);
    std::erase(g_ports, port);
  }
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
  // Outside a document the back end connects for the query itself, as far as it needs to.
  uint32_t r = port->inDocument ? port->Connect() : ERROR_SUCCESS;
  if (r != ERROR_SUCCESS) return Fail(r);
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
    // An unknown code fails before Result, so the connection is left as it was.
    default:
      return Fail(ERROR_INVALID_FUNCTION);
  }
  r = port->Result(r, true);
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

// Slots follow MONITOR's order, and the unsupported entries stay null.
constexpr MONITOR kTable = {
    nullptr, &OpenPort, nullptr, &StartDocPort, &WritePort, &ReadPort, &EndDocPort, &ClosePort,
    nullptr, nullptr, nullptr, nullptr, &GetPrinterDataFromPort, &SetPortTimeOuts, nullptr, nullptr, nullptr,
};

}  // namespace

const MONITOR& PortMonitor() { return kTable; }

// Copies the condition of the first open port whose name matches, ignoring case, under that port's
// lock.
std::optional<PortCondition> PortConditionOf(std::u16string_view portName) {
  std::lock_guard lock(g_portsMutex);
  for (Port* port : g_ports) {
    if (!EqualsNoCase(port->name, portName)) continue;
    std::lock_guard portLock(port->mutex);
    return port->condition;
  }
  return std::nullopt;
}

}  // namespace marvo::ports
