/*
 * Locates the exchange file under the shared data folder and reads or writes single keys through
 * the ANSI private-profile calls. WriteKey refuses text that would change more than one line of
 * the file. WriteAndVerify builds retries on top of any Access, so it can run the same way
 * directly or through the relay.
 */
#include "lm/exchange/exchange_file.h"

#include <thread>
#include <vector>

#include "base/last_error.h"
#include "common/install_layout.h"
#include "platform/profile.h"

namespace marvo::exchange {
namespace fs = std::filesystem;

fs::path FolderPath() { return install::SharedDataFolder(); }

fs::path FilePath() { return FolderPath() / install::kExchangeFile; }

fs::path FilePathBelow(const fs::path& root) { return install::SharedDataFolder(root) / install::kExchangeFile; }

bool EnsureFolders() { return install::EnsureSharedDataFolder(); }

namespace {
// A name or value that would change the file's lines rather than one key: a line break anywhere, a
// "]" in a section name, a "=" in a key name, or an empty name.
bool Fits(std::string_view section, std::string_view key, std::string_view value) {
  // Both CR and LF count as line breaks, in the section, the key and the value alike.
  const auto breaks = [](std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; };
  return !section.empty() && !key.empty() && !breaks(section) && !breaks(key) && !breaks(value) &&
         section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos;
}
}  // namespace

bool FileAccess::WriteKey(std::string_view section, std::string_view key, std::string_view value) {
  if (!Fits(section, key, value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Each view is copied into a std::string because a string_view need not end in a terminator, and
  // the platform calls require one.
  return WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                    std::string(value).c_str(), file_.c_str());
}

int32_t FileAccess::ReadInt(std::string_view section, std::string_view key, int32_t defaultValue) {
  // The platform returns an unsigned value; the cast brings the default or a stored number back to
  // int32_t.
  return static_cast<int32_t>(GetPrivateProfileIntA(std::string(section).c_str(), std::string(key).c_str(),
                                                    defaultValue, file_.c_str()));
}

std::string FileAccess::ReadText(std::string_view section, std::string_view key, std::string_view defaultText,
                                 uint32_t size) const {
  // A zero size returns empty without calling the platform, and `out` is never left without room.
  if (size == 0) return {};
  std::vector<char> out(size);
  const uint32_t n = GetPrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                              std::string(defaultText).c_str(), out.data(), size, file_.c_str());
  // `n` counts the characters copied without the terminator, so the result is exactly the text
  // read.
  return std::string(out.data(), n);
}

bool WriteAndVerify(Access& access, std::string_view section, std::string_view key, int32_t value,
                    int32_t readDefault, int rewrites, std::chrono::milliseconds pause) {
  const std::string text = std::to_string(value);
  // The first write's result is ignored; only the read-back decides.
  access.WriteKey(section, key, text);
  // With rewrites = 2 and every read failing: three writes, three reads and two pauses, then
  // false. With rewrites = 0: one write and one read.
  for (int attempt = 0;; ++attempt) {
    if (access.ReadInt(section, key, readDefault) == value) return true;
    if (attempt >= rewrites) return false;
    std::this_thread::sleep_for(pause);
    access.WriteKey(section, key, text);
  }
}

}  // namespace marvo::exchange
