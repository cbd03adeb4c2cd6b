#pragma once
// The renderer's side of the shared settings command file "MarvoSettings.dat", section
// "Settings Command": one key read or written per call.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marvo::driver {

std::filesystem::path SettingsFilePath();

// The key's value when it is present: not missing and not empty.
std::optional<std::u16string> ReadSettingsKey(std::u16string_view key);
// A present key's value as a decimal number; nothing when it is absent or not a number.
std::optional<int32_t> ReadSettingsNumber(std::u16string_view key);
bool WriteSettingsKey(std::u16string_view key, std::u16string_view value);
bool WriteSettingsNumber(std::u16string_view key, int64_t value);

}  // namespace marvo::driver
