#include "platform/ports/port_target.h"

#include <charconv>

namespace marvo::ports {
namespace {

// A defaultPort of 0 means the text must carry its own port; the socket form passes 9100 and the
// simulator's TCP form passes 0.
bool SplitHostPort(std::string_view text, uint16_t defaultPort, PortTarget& out, std::string* error) {
  std::string_view host = text;
  uint16_t port = defaultPort;
  const size_t colon = text.rfind(':');
  const bool bracketed = !text.empty() && text.front() == '[';
  const size_t close = text.find(']');
  // For a bracketed host, a colon counts as the port separator only after the closing bracket.
  // "[::1]:9100" splits at its last colon, while "[::1]" keeps the default port.
  if (colon != std::string_view::npos && (!bracketed || (close != std::string_view::npos && colon > close))) {
    host = text.substr(0, colon);
    const std::string_view digits = text.substr(colon + 1);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text after the colon must be digits with a value from 1 to 65535, so "", "80x" and
    // "0" are all rejected.
    if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535) {
      if (error) *error = "bad port number '" + std::string(digits) + "'";
      return false;
    }
    port = static_cast<uint16_t>(value);
  }
  // Strips the brackets from an address host, so "[::1]" is stored as "::1".
  if (bracketed && host.size() >= 2 && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty() || port == 0) {
    if (error) *error = port == 0 ? "a port number is required" : "a host name is required";
    return false;
  }
  out.host = host;
  out.port = port;
  return true;
}

}  // namespace

std::optional<PortTarget> ParsePortTarget(std::string_view text, std::string* error) {
  PortTarget t;
  // Shared by the three path forms: "file:" with nothing after it fails with "a path is required".
  auto withPath = [&](PortTarget::Kind kind, std::string_view rest) -> std::optional<PortTarget> {
    if (rest.empty()) {
      if (error) *error = "a path is required";
      return std::nullopt;
    }
    t.kind = kind;
    t.path = rest;
    return t;
  };
  if (text.starts_with("file:")) return withPath(PortTarget::Kind::File, text.substr(5));
  if (text.starts_with("usb:")) return withPath(PortTarget::Kind::Usb, text.substr(4));
  if (text.starts_with("socket://")) {
    t.kind = PortTarget::Kind::Socket;
    if (!SplitHostPort(text.substr(9), 9100, t, error)) return std::nullopt;
    return t;
  }
  if (text.starts_with("sim://")) {
    t.kind = PortTarget::Kind::SimTcp;
    if (!SplitHostPort(text.substr(6), 0, t, error)) return std::nullopt;
    return t;
  }
  if (text.starts_with("sim:")) return withPath(PortTarget::Kind::SimUnix, text.substr(4));
  if (error) *error = "unknown port target '" + std::string(text) + "' (file:, socket://, usb:, sim:)";
  return std::nullopt;
}

}  // namespace marvo::ports
