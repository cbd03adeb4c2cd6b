#pragma once
// The session's runtime folder, where windows and pipes live: $MARVO_RUNTIME_DIR when set, else
// $XDG_RUNTIME_DIR/marvo, else /tmp/marvo-<uid>. Folders are created when missing; one this code
// creates (or finds under /tmp) must be the user's own, not a link, and closed to others (0700).
#include <filesystem>
#include <optional>
#include <string>

namespace marvo::platform {

// The folder, or nothing with the reason in `why` when it cannot be made or is not safe.
std::optional<std::filesystem::path> RuntimeDir(std::string* why = nullptr);

// Creates `folder` with `mode` when missing and checks that it is a real folder of this user that
// grants nobody more than `mode` does (0700: closed to others; 0711: others may only pass through).
bool EnsurePrivateFolder(const std::filesystem::path& folder, std::string* why = nullptr, unsigned mode = 0700);

}  // namespace marvo::platform
