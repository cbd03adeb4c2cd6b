#pragma once
// Where a port's bytes go. Each port name is bound to one target, written as text:
//   file:PATH            appends every job to a file (no read-back)
//   socket://HOST[:PORT] a raw TCP printer port (9100 by default); status is read back from it
//   usb:DEVICE           a Linux USB printer (/dev/usb/lpN): data, device ID and vendor requests
//   sim:PATH             the printer simulator on a Unix socket
//   sim://HOST:PORT      the printer simulator on TCP
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvo::ports {

struct PortTarget {
  enum class Kind { File, Socket, Usb, SimUnix, SimTcp };
  Kind kind = Kind::File;
  std::string path;  // file, device or Unix socket path
  std::string host;  // Socket and SimTcp
  uint16_t port = 0;
};

// Parses a target; nothing when the text names no known target (the reason in *error).
std::optional<PortTarget> ParsePortTarget(std::string_view text, std::string* error = nullptr);

}  // namespace marvo::ports
