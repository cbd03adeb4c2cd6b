#pragma once
// The shared data folder: all users' application data followed by "Olvane\Marvo", holding the
// files the modules share (the settings command file, the watermark list, the status exchange file).
#include <filesystem>
#include <string_view>

namespace marvo {

std::filesystem::path SharedDataFolder();

// "MarvoSettings.dat": what the settings pages tell the renderer (collation, sleep time), an ini
// file with one section.
std::filesystem::path SettingsCommandFile();
inline constexpr std::u16string_view kSettingsCommandSection = u"Settings Command";

}  // namespace marvo
