/*
 * Turns a help context number into an HTML page in the help folder and hands that page's file URL
 * to xdg-open. xdg-open is found by walking PATH on the first use only. ShowHelp needs both a
 * non-empty folder and a found opener. HelpPage falls back to index.html, so any number opens some
 * page.
 */
#include "ui/sheets/help.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/install_layout.h"
#include "platform/ipc/process.h"

namespace marvo::ui {
namespace fs = std::filesystem;
namespace {

// xdg-open on the PATH, looked for once.
const std::optional<fs::path>& Opener() {
  // Runs once, on the first call. The folders of PATH are tried in order, and the first executable
  // regular file named xdg-open is used. An empty entry, as in "a::b", gives a bare "xdg-open"
  // with no parent, so it is skipped instead of meaning the current folder.
  static const std::optional<fs::path> opener = []() -> std::optional<fs::path> {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
      const size_t colon = folders.find(':');
      const fs::path candidate = fs::path(std::string(folders.substr(0, colon))) / "xdg-open";
      std::error_code error;
      if (!candidate.parent_path().empty() && fs::is_regular_file(candidate, error) &&
          access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
      // npos means the last folder has just been tried, and the empty view ends the loop.
      folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    }
    return std::nullopt;
  }();
  return opener;
}

// A file URL of an absolute path, every byte but the unreserved ones and "/" percent-encoded.
std::string FileUrl(const fs::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // Each byte of the narrow path is handled alone, so a multibyte UTF-8 character becomes several
  // triples. For example, a space (0x20) gives "%20": the high nibble 2, then the low nibble 0.
  for (unsigned char c : fs::absolute(file).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

}  // namespace

fs::path LocateHelp() { return install::Locate(install::Deliverable::MarvouiHelp).value_or(fs::path()); }

fs::path HelpPage(const fs::path& folder, uint32_t context) {
  const fs::path page = folder / (std::to_string(context) + ".html");
  std::error_code error;
  // The error_code overload keeps a missing or unreadable page from throwing. Either case gives
  // index.html; for example, context 500 with no 500.html opens the index.
  return fs::is_regular_file(page, error) ? page : folder / "index.html";
}

bool ShowHelp(const fs::path& folder, uint32_t context) {
  if (folder.empty() || !Opener()) return false;
  // Only whether the program started is reported, not whether the page was shown.
  return platform::StartProgram(*Opener(), {FileUrl(HelpPage(folder, context))}).has_value();
}

}  // namespace marvo::ui
