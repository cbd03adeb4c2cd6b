#include "platform/ipc/session.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace marvo::platform {
namespace fs = std::filesystem;

namespace {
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
      if (line.starts_with("UID=")) s.uid = static_cast<uid_t>(std::strtoul(line.c_str() + 4, nullptr, 10));
    }
    sessions.push_back(s);
  }
  std::sort(sessions.begin(), sessions.end(), [](const Listed& a, const Listed& b) { return a.id < b.id; });
  return sessions;
}
}  // namespace

SessionInfo ActiveSession() {
  if (const char* forced = std::getenv("MARVO_SESSION_ID"); forced && *forced) {
    if (const auto id = NumberOf(forced)) return {*id, std::nullopt};
  }
  const auto sessions = ListSessions();
  if (sessions.empty()) return {};
  const auto active = std::find_if(sessions.begin(), sessions.end(), [](const Listed& s) { return s.active; });
  const Listed& chosen = active != sessions.end() ? *active : sessions.front();
  return {chosen.id, chosen.uid};
}

}  // namespace marvo::platform
