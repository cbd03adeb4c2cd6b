#pragma once
// Which application is printing, told by the class names and titles of the windows the user is
// working in; some applications need their own handling of memory, copies, duplex or pages.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace marvo::driver {

struct WindowText {
  std::u16string className;
  std::u16string title;
};

// The active window, its parent, the foreground window and its parent; nothing for a window that
// does not exist.
using ActiveWindows = std::array<std::optional<WindowText>, 4>;
using ActiveWindowQuery = std::function<ActiveWindows()>;

// The platform's answer; tests put their own in place (an empty function restores the platform's).
void SetActiveWindowQuery(ActiveWindowQuery query);

// The flags of one window class name, 0 when it names no known application.
uint32_t ClassFlags(std::u16string_view className);

// The application flags of the windows the query reports.
uint32_t DetectApplication();

// First step of enabling a device: detects the application when the flags are 0, then takes the
// flags from the settings file's "Application" key, or writes them there when it has none.
void StartApplicationFlags();

}  // namespace marvo::driver
