/*
 * Reads and writes single keys of the shared settings command file through the platform profile
 * calls, always in section kSection. The path is rebuilt from the shared data folder on each call,
 * and the number helpers go through decimal UTF-8 text.
 */
#include "driver/settings_file.h"

#include <charconv>

#include "base/utf16.h"
#include "common/install_layout.h"
#include "platform/profile.h"

namespace marvo::driver {

namespace {
constexpr std::u16string_view kSection = install::kSettingsCommandSection;
}

std::filesystem::path SettingsFilePath() { return install::SharedDataFolder() / install::kSettingsCommandFile; }

std::optional<std::u16string> ReadSettingsKey(std::u16string_view key) {
  // Read as the platform call with the default "ReadFail" does: that text, like an empty one, is
  // no value.
  auto text = profile::Read(SettingsFilePath(), kSection, key);
  if (!text || text->empty() || *text == u"ReadFail") return std::nullopt;
  return text;
}

std::optional<int32_t> ReadSettingsNumber(std::u16string_view key) {
  const auto text = ReadSettingsKey(key);
  if (!text) return std::nullopt;
  const std::string digits = Utf16ToUtf8(*text);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must parse: "12" gives 12, while "12a", " 12" or a value beyond int32 gives
  // nothing.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool WriteSettingsKey(std::u16string_view key, std::u16string_view value) {
  return profile::Write(SettingsFilePath(), kSection, key, value);
}

bool WriteSettingsNumber(std::u16string_view key, int64_t value) {
  // For example -3 is written as "-3".
  return WriteSettingsKey(key, Utf8ToUtf16(std::to_string(value)));
}

}  // namespace marvo::driver
