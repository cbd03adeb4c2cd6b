/*
 * Finds the session to serve, the desktop's user, and starts programs in a user's session.
 * ActiveSession reads logind's session files directly, DesktopUser asks sd-login about the seat,
 * and StartInUserSession uses env for our own user or, as root, systemd-run for another.
 * MARVO_SESSION_ID and MARVO_DESKTOP_USER override what logind says.
 */
#include "platform/ipc/session.h"

#include <pwd.h>
#include <systemd/sd-login.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/last_error.h"
#include "platform/ipc/process.h"

namespace marvo::platform {
namespace fs = std::filesystem;

namespace {
// Takes the trailing digits: "c12" and "12" give 12; no digits, or more than nine, give nothing,
// so stoi cannot overflow.
std::optional<int> NumberOf(const std::string& text) {
  size_t start = text.size();
  while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
  if (start == text.size() || text.size() - start > 9) return std::nullopt;
  return std::stoi(text.substr(start));
}

struct Listed {
  int id;
  bool active;
  std::optional<uid_t> uid;
};

// logind keeps one "KEY=value" file per session in /run/systemd/sessions.
std::vector<Listed> ListSessions() {
  std::vector<Listed> sessions;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/run/systemd/sessions", ec)) {
    const std::string name = entry.path().filename().string();
    const auto id = NumberOf(name);
    if (!id || name.find('.') != std::string::npos) continue;  // skip ".ref" files and the like
    Listed s{*id, false, std::nullopt};
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      if (line == "STATE=active") s.active = true;
      // A UID value that is not a number becomes 0.
      if (line.starts_with("UID=")) s.uid = static_cast<uid_t>(std::strtoul(line.c_str() + 4, nullptr, 10));
    }
    sessions.push_back(s);
  }
  // Sorted by id so that, with none active, the lowest id is chosen.
  std::sort(sessions.begin(), sessions.end(), [](const Listed& a, const Listed& b) { return a.id < b.id; });
  return sessions;
}
}  // namespace

SessionInfo ActiveSession() {
  if (const char* forced = std::getenv("MARVO_SESSION_ID"); forced && *forced) {
    // A forced id carries no user; a value without trailing digits falls through to logind's
    // files.
    if (const auto id = NumberOf(forced)) return {*id, std::nullopt};
  }
  const auto sessions = ListSessions();
  // No sessions gives the default SessionInfo.
  if (sessions.empty()) return {};
  const auto active = std::find_if(sessions.begin(), sessions.end(), [](const Listed& s) { return s.active; });
  const Listed& chosen = active != sessions.end() ? *active : sessions.front();
  return {chosen.id, chosen.uid};
}

namespace {
// A string sd-login handed over, freed when it goes.
struct Owned {
  char* text = nullptr;
  ~Owned() { std::free(text); }
};

bool IsGraphical(const char* session) {
  Owned type;
  if (sd_session_get_type(session, &type.text) < 0) return false;
  return std::string_view(type.text) == "x11" || std::string_view(type.text) == "wayland";
}

std::optional<uid_t> LogindDesktopUser() {
  Owned session;
  uid_t uid = 0;
  // The active session of seat0 wins; only without one are all sessions searched for the first
  // active graphical one.
  if (sd_seat_get_active("seat0", &session.text, &uid) >= 0) return uid;
  char** sessions = nullptr;
  const int count = sd_get_sessions(&sessions);
  std::optional<uid_t> found;
  for (int i = 0; i < count; ++i) {
    if (!found && sd_session_is_active(sessions[i]) > 0 && IsGraphical(sessions[i]) &&
        sd_session_get_uid(sessions[i], &uid) >= 0) {
      found = uid;
    }
    // Every entry is freed, also after a match.
    std::free(sessions[i]);
  }
  std::free(sessions);
  return found;
}
}  // namespace

std::optional<uid_t> DesktopUser() {
  if (const char* forced = std::getenv("MARVO_DESKTOP_USER")) {
    const std::string text = forced;
    // A set but malformed value gives nothing instead of asking logind.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return std::nullopt;
    return static_cast<uid_t>(std::stoul(text));
  }
  return LogindDesktopUser();
}

bool StartInUserSession(uid_t user, const fs::path& program, const std::vector<std::string>& environment) {
  // For ourselves, env sets each NAME=value and then runs the program, detached through
  // StartProgram.
  if (user == ::geteuid()) {
    std::vector<std::string> args = environment;
    args.push_back(program.string());
    return StartProgram("env", args).has_value();
  }
  // Another user's session is reachable only as root.
  if (::geteuid() != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  const passwd* account = ::getpwuid(user);
  if (!account) {
    SetLastError(ERROR_NO_SUCH_USER);
    return false;
  }
  // A transient service of the user's own manager, gone again when it ends.
  std::vector<std::string> argv = {"systemd-run", "--user", "--machine=" + std::string(account->pw_name) + "@.host",
                                   "--collect", "--quiet"};
  // Each variable is passed as its own --setenv, in the given order.
  for (const std::string& variable : environment) argv.push_back("--setenv=" + variable);
  argv.push_back(program.string());
  const CommandResult run = RunAndWait(argv);
  if (run.exitCode == 0) return true;
  SetLastError(run.exitCode == 127 ? ERROR_FILE_NOT_FOUND : ERROR_SERVICE_NOT_ACTIVE);  // 127: no systemd-run
  return false;
}

}  // namespace marvo::platform
