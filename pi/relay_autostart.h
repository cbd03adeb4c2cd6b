#pragma once
// The relay MarvoRelay in every desktop session: the Run value that starts it at each logon, and
// its start at once in the session of the user logged on now. The Run value is kept in the
// registry, and honoured the way Linux desktops start programs at login: an autostart entry in all
// users' Startup folder (which systemd desktops also run as a user service). Registering writes
// both, unregistering removes both.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace marvo::pi {

// The Run key, the value and the autostart entry's file name.
inline constexpr std::u16string_view kRunKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::u16string_view kRunValue = u"Olvane Marvo Printer";
inline constexpr std::string_view kAutostartEntry = "olvane-marvo-relay.desktop";

// Writes the Run value (the relay's file) and the autostart entry that starts that file. False,
// with the last error set, when the Run key or value cannot be written; the entry then is not
// written either.
bool RegisterRelayAtLogon();
// Deletes the Run value and the autostart entry. False, with the last error set, when the Run key
// cannot be opened for writing or the value cannot be deleted (the entry goes in any case).
bool UnregisterRelayAtLogon();

// How the relay is started in the logged-on user's session; tests put their own in.
struct SessionServices {
  std::function<std::optional<uid_t>()> desktopUser;  // nothing when nobody is logged on
  std::function<bool(uid_t, const std::filesystem::path& program)> startAs;
};
// The machine's own: logind's desktop user (when this process may reach that user's session: it is
// root, or it is that user), and the start in that user's session.
SessionServices SystemSessionServices();

// Starts the relay in the desktop user's session. Nobody logged on is no failure: the autostart
// entry starts the relay at the next login. False, with the last error set, when a user is logged
// on and the start failed.
bool StartRelayInSession(const SessionServices& services);

}  // namespace marvo::pi
