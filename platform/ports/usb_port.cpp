// A Linux USB printer. Job data and the printer's replies go through the usblp character device
// (/dev/usb/lpN); the device ID comes from usblp's ioctl. Vendor requests are control transfers
// to the printer interface, sent through libusb to the device that usblp names by its bus address:
// the kernel lets vendor-type requests through while usblp keeps the interface claimed.
#include <fcntl.h>
#include <libusb.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>

#include "platform/ports/port_backend.h"
#include "platform/ports/stream_io.h"

namespace marvo::ports {
namespace {

// usblp's ioctls (type 'P'): the device ID with its two-byte big-endian length in front, and the
// USB bus number and device address as two ints.
constexpr unsigned long LpGetDeviceId(size_t len) { return _IOC(_IOC_READ, 'P', 1, len); }
// Number 5 of usblp's 'P' ioctls, with the buffer size encoded in the request. OpenControl passes
// two ints, which it reads as the bus number and then the device address.
constexpr unsigned long LpGetBusAddress(size_t len) { return _IOC(_IOC_READ, 'P', 5, len); }

// USB interface class 7 is the printer class; PrinterInterface searches for it.
constexpr uint8_t kPrinterClass = 7;

// Gives libusb failures the same codes that ErrorFromErrno gives, so callers handle USB control
// failures and descriptor failures alike.
uint32_t ErrorFromLibusb(int code) {
  switch (code) {
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND: return ERROR_DEVICE_NOT_CONNECTED;
    case LIBUSB_ERROR_ACCESS: return ERROR_ACCESS_DENIED;
    case LIBUSB_ERROR_TIMEOUT: return ERROR_TIMEOUT;
    case LIBUSB_ERROR_BUSY: return ERROR_BUSY;
    case LIBUSB_ERROR_NOT_SUPPORTED: return ERROR_NOT_SUPPORTED;
    default: return ERROR_GEN_FAILURE;
  }
}

// The printer's USB device, opened through libusb for control transfers.
class UsbControl {
 public:
  ~UsbControl() { Reset(); }

  // Reuses an open handle. Otherwise it creates the libusb context on first use and opens the
  // device at the bus and address that usblp reported.
  uint32_t Open(int bus, int address) {
    if (handle_) return ERROR_SUCCESS;
    // A failed init leaves context_ null, so the next call tries it again.
    if (!context_ && libusb_init(&context_) != 0) {
      context_ = nullptr;
      return ERROR_GEN_FAILURE;
    }
    libusb_device** list = nullptr;
    // A negative count skips the loop, so a failed device list reads as
    // ERROR_DEVICE_NOT_CONNECTED.
    const ssize_t count = libusb_get_device_list(context_, &list);
    uint32_t result = ERROR_DEVICE_NOT_CONNECTED;
    for (ssize_t i = 0; i < count; ++i) {
      libusb_device* dev = list[i];
      if (libusb_get_bus_number(dev) != bus || libusb_get_device_address(dev) != address) continue;
      if (const int rc = libusb_open(dev, &handle_); rc != 0) {
        handle_ = nullptr;
        result = ErrorFromLibusb(rc);
        break;
      }
      // The interface number becomes wIndex for every vendor request sent through this handle.
      interface_ = PrinterInterface(dev);
      result = ERROR_SUCCESS;
      break;
    }
    if (list) libusb_free_device_list(list, 1);
    return result;
  }

  // Requires a successful Open, since handle_ must be set; VendorGet and VendorSet ensure this
  // through OpenControl. bmRequestType combines the direction with vendor type and interface
  // recipient.
  uint32_t Transfer(bool in, uint8_t request, uint16_t value, std::span<uint8_t> data, uint32_t timeoutMs,
                    size_t* done) {
    const uint8_t type = static_cast<uint8_t>((in ? LIBUSB_ENDPOINT_IN : LIBUSB_ENDPOINT_OUT) |
                                              uint8_t{LIBUSB_REQUEST_TYPE_VENDOR} | uint8_t{LIBUSB_RECIPIENT_INTERFACE});
    const int rc = libusb_control_transfer(handle_, type, request, value, interface_, data.data(),
                                           static_cast<uint16_t>(data.size()), timeoutMs);
    // A negative result is a libusb error code; otherwise it is the number of bytes transferred.
    if (rc < 0) return ErrorFromLibusb(rc);
    if (done) *done = static_cast<size_t>(rc);
    return ERROR_SUCCESS;
  }

  void Reset() {
    // The handle is closed before its context is exited, because the handle belongs to that
    // context.
    if (handle_) libusb_close(handle_);
    handle_ = nullptr;
    if (context_) libusb_exit(context_);
    context_ = nullptr;
  }

 private:
  // Returns the first interface whose first alternate setting has the printer class. It falls back
  // to interface 0 when there is none or when the descriptor cannot be read.
  static uint16_t PrinterInterface(libusb_device* dev) {
    libusb_config_descriptor* config = nullptr;
    uint16_t number = 0;
    if (libusb_get_active_config_descriptor(dev, &config) != 0) return number;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
      const libusb_interface& iface = config->interface[i];
      if (iface.num_altsetting > 0 && iface.altsetting[0].bInterfaceClass == kPrinterClass) {
        number = iface.altsetting[0].bInterfaceNumber;
        break;
      }
    }
    libusb_free_config_descriptor(config);
    return number;
  }

  libusb_context* context_ = nullptr;
  libusb_device_handle* handle_ = nullptr;
  uint16_t interface_ = 0;
};

class UsbPort final : public PortBackend {
 public:
  explicit UsbPort(std::string device) : device_(std::move(device)) {}

  uint32_t Open() override {
    if (fd_.Valid()) return ERROR_SUCCESS;
    fd_.Reset(open(device_.c_str(), O_RDWR | O_CLOEXEC));
    return fd_.Valid() ? ERROR_SUCCESS : ErrorFromErrno(errno);
  }
  // Dropping the control handle as well means the next vendor request looks up the bus address
  // again, for example after the device has re-enumerated.
  void Close() override {
    control_.Reset();
    fd_.Reset();
  }
  bool IsOpen() const override { return fd_.Valid(); }
  uint32_t Write(std::span<const uint8_t> data, uint32_t timeoutMs, size_t* written) override {
    return WriteAll(fd_.Get(), data, timeoutMs, written);
  }
  uint32_t Read(std::span<uint8_t> buffer, uint32_t timeoutMs, size_t* read) override {
    return ReadSome(fd_.Get(), buffer, timeoutMs, read);
  }

  // The time-out is not used, because the ioctl has no time-out parameter.
  uint32_t DeviceId(std::span<uint8_t> out, uint32_t, size_t* returned) override {
    *returned = 0;
    if (const uint32_t r = Open(); r != ERROR_SUCCESS) return r;
    // Room for the two length bytes plus 1024 bytes of ID text.
    uint8_t raw[1026] = {};
    if (ioctl(fd_.Get(), LpGetDeviceId(sizeof(raw)), raw) < 0) return ErrorFromErrno(errno);
    size_t length = (static_cast<size_t>(raw[0]) << 8) | raw[1];
    // Example: raw[0] = 0x00 and raw[1] = 0x2A give 42, which includes the two length bytes, so 40
    // bytes of text remain. A length below 2 gives 0, and the text is capped at the 1024 bytes the
    // buffer holds.
    length = length >= 2 ? std::min(length - 2, sizeof(raw) - 2) : 0;  // the length counts its own two bytes
    const size_t n = std::min(length, out.size());
    std::copy_n(raw + 2, n, out.begin());
    *returned = n;
    return ERROR_SUCCESS;
  }
  uint32_t VendorGet(uint8_t request, uint16_t value, std::span<uint8_t> out, uint32_t timeoutMs,
                     size_t* returned) override {
    *returned = 0;
    if (const uint32_t r = OpenControl(); r != ERROR_SUCCESS) return r;
    return control_.Transfer(true, request, value, out, timeoutMs, returned);
  }
  uint32_t VendorSet(uint8_t request, uint16_t value, uint32_t timeoutMs) override {
    if (const uint32_t r = OpenControl(); r != ERROR_SUCCESS) return r;
    // An OUT request with no data stage. The byte count is not needed, so no pointer is passed.
    return control_.Transfer(false, request, value, {}, timeoutMs, nullptr);
  }

 private:
  // The bus address is read on every call, but control_.Open returns at once while its handle is
  // still open.
  uint32_t OpenControl() {
    if (const uint32_t r = Open(); r != ERROR_SUCCESS) return r;
    int busAddress[2] = {};
    if (ioctl(fd_.Get(), LpGetBusAddress(sizeof(busAddress)), busAddress) < 0) return ErrorFromErrno(errno);
    return control_.Open(busAddress[0], busAddress[1]);
  }

  std::string device_;
  Fd fd_;
  UsbControl control_;
};

}  // namespace

// Only the device path is kept from the target.
std::unique_ptr<PortBackend> MakeUsbBackend(const PortTarget& target) {
  return std::make_unique<UsbPort>(target.path);
}

}  // namespace marvo::ports
