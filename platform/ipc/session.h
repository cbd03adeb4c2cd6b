#pragma once
// The user's session, as the pipe's name and place need it: its id, and the user it belongs to.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marvo::platform {

struct SessionInfo {
  int id = 0;
  std::optional<uid_t> uid;  // the session's user, when the login manager says
};

// $MARVO_SESSION_ID when set; else the first active session that logind lists (by id), or the first
// listed when none is active; else session 0. logind ids that are not plain numbers ("c1") use their
// trailing digits.
SessionInfo ActiveSession();

// The user sitting at the machine's desktop, as the logged-on user's shell is found on Windows:
// through logind, the active session of seat0, else the first active session of another seat or
// a graphical one. Nothing when nobody is logged on at a desktop (a server, a build machine).
// $MARVO_DESKTOP_USER, when set, answers instead: a user id, or "none" (tests, which must never
// reach the machine's own sessions).
std::optional<uid_t> DesktopUser();

// Starts `program` (no arguments) in the user's session with `environment` added ("NAME=value"):
// directly when that user is this process's own; as root through the user's service manager
// (systemd-run --user --machine=USER@.host), so that it runs with the session's environment and
// lives as long as the session, like a program the user started. False with the last error set
// when it could not be started (ERROR_ACCESS_DENIED for another user's session without root).
bool StartInUserSession(uid_t user, const std::filesystem::path& program, const std::vector<std::string>& environment);

}  // namespace marvo::platform
