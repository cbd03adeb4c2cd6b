/*
 * Stores the binding of each port name to its target text in an ini-style profile file under the
 * system folder's spool directory, in the "Ports" section. Every function finds the file anew
 * through PortTableFile. Reads treat a missing key and an empty value alike as unbound. Writes
 * check the target with ParsePortTarget before anything touches the file. NumberedPortFor walks
 * three-digit names to reuse one already bound to the same target, or else to offer the first
 * unbound one.
 */
#include "platform/ports/port_table.h"

#include <algorithm>
#include <cstdio>

#include "base/last_error.h"
#include "platform/known_folders.h"
#include "platform/ports/port_target.h"
#include "platform/profile.h"

namespace marvo::ports {
namespace {
constexpr std::u16string_view kSection = u"Ports";
}

std::filesystem::path PortTableFile() {
  return platform::JoinWinPath(platform::KnownFolder(platform::Folder::System), "spool\\ports.ini");
}

std::optional<std::string> PortTargetText(std::u16string_view portName) {
  auto value = profile::Read(PortTableFile(), kSection, portName);
  // An empty value counts as no binding, the same as a key that is not there.
  if (!value || value->empty()) return std::nullopt;
  return Utf16ToUtf8(*value);
}

bool SetPortTarget(std::u16string_view portName, std::string_view target) {
  if (portName.empty() || !ParsePortTarget(target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Failures to create the folder are discarded, so only the result of the write reaches the
  // caller.
  std::error_code ignored;
  std::filesystem::create_directories(PortTableFile().parent_path(), ignored);
  const std::u16string value = Utf8ToUtf16(target);
  return profile::Write(PortTableFile(), kSection, portName, std::u16string_view(value));
}

bool DeletePortTarget(std::u16string_view portName) {
  return profile::Write(PortTableFile(), kSection, portName, std::nullopt);
}

std::optional<std::u16string> NumberedPortFor(std::u16string_view prefix, unsigned first, std::string_view target) {
  const auto known = profile::KeyNames(PortTableFile(), kSection);
  std::optional<std::u16string> free;
  // When `first` is above 999 the loop never runs and nothing is returned.
  for (unsigned n = first; n <= 999; ++n) {
    char digits[4];
    // The buffer holds three digits and the terminating NUL, and %03u pads, so prefix "USB" with n
    // = 7 gives "USB007".
    std::snprintf(digits, sizeof digits, "%03u", n);
    std::u16string name = std::u16string(prefix) + Utf8ToUtf16(digits);
    const bool taken = std::any_of(known.begin(), known.end(), [&](const auto& key) { return EqualsNoCase(key, name); });
    // A name already bound to this target wins even over an earlier free one: with USB001 unbound
    // and USB002 bound to the target, USB002 is returned.
    if (taken && PortTargetText(name) == target) return name;
    // Only the first unbound name is kept, so later free names never replace it.
    if (!taken && !free) free = std::move(name);
  }
  return free;
}

}  // namespace marvo::ports
