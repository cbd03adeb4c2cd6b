#pragma once
// The launcher at the root of the installation medium: one window with the install and exit
// buttons. Install starts the installer beside the launcher and ends every launcher; Exit ends every
// running installer and the launcher. Toolkit-free; starting and ending programs come in as services.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/dialog/layout.h"

namespace marvo::autorun {

inline constexpr int kLauncherDialog = 102;
inline constexpr int kBanner = 1000, kInstall = 128, kExit = 2;

struct LauncherServices {
  std::function<bool(const std::filesystem::path& program)> start;  // started detached, shown normally
  std::function<void(const std::string& module)> endProcesses;       // ends every process of that name
};

const dialog::DialogLayout& LauncherLayout();

// Runs the launcher's window; the exit code (1 after Exit).
int RunLauncher(const std::filesystem::path& mediumRoot, uint16_t systemLangId, const LauncherServices& services);

}  // namespace marvo::autorun
