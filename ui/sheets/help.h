#pragma once
// Help by context number. The help is a folder of HTML pages, "Marvoui-help", one page per context
// number ("500.html", "2001.html", ...) and "index.html", installed with the settings library's
// text file (common/install_layout.h). A page is opened in the user's browser by xdg-open; when the
// folder or xdg-open is missing, help does nothing (xdg-open is looked for once per process).
#include <cstdint>
#include <filesystem>

namespace marvo::ui {

// The help folder, empty when it is installed nowhere.
std::filesystem::path LocateHelp();
// The page of a context number in the folder (the index when it has no page of that number).
std::filesystem::path HelpPage(const std::filesystem::path& folder, uint32_t context);
// Opens the page of the context number; false when help is disabled or the browser cannot start.
bool ShowHelp(const std::filesystem::path& folder, uint32_t context);

}  // namespace marvo::ui
