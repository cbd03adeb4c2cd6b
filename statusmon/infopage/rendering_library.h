#pragma once
// Where the rendering library of a printer is, for the information page's device context.
#include <optional>
#include <string>
#include <string_view>

namespace marvo::statusmon {

// $MARVO_DRIVER_LIBRARY when set; else the file the printer's driver names, when it is there; else
// the library installed beside this program (../lib). Nothing, with the reason in *why, when none
// of them exists.
std::optional<std::string> RenderingLibrary(std::u16string_view printer, std::string* why);

}  // namespace marvo::statusmon
