/*
 * Identifies the printing application by matching window class names against a fixed table. The
 * windows checked are the active and foreground windows and their parents; an MFC match is
 * narrowed further by window title. StartApplicationFlags stores the result in the process state
 * and keeps it in the settings file, so a stored value overrides detection on later runs.
 */
#include "driver/app_flags.h"

#include <array>

#include "base/utf16.h"
#include "driver/process_state.h"
#include "driver/settings_file.h"
#include "platform/ipc/window.h"

namespace marvo::driver {

namespace {

constexpr int kClassNameLength = 50;
constexpr int kTitleLength = 512;
constexpr std::u16string_view kConfiguratorTitle = u"Конфигуратор";

struct KnownClass {
  std::u16string_view name;
  uint32_t flags;
  bool contained;  // found anywhere in the class name, with case
};

// Entries are checked in order and the first match wins; one class name can set two flags.
constexpr std::array<KnownClass, 8> kKnownClasses = {{
    {u"Illustrator", kAppIllustrator, false},
    {u"VWClass500", kAppIllustrator | kAppPhotoShop, false},
    {u"PhotoShop", kAppPhotoShop, false},
    {u"Afx:40000", kAppMfc, true},
    {u"OpusApp", kAppWord, false},
    {u"Notepad", kAppNotepad, false},
    {u"XLMAIN", kAppExcel, false},
    {u"QWidget", kAppQt, false},
}};

std::optional<WindowText> TextOf(HWND window) {
  if (!window) return std::nullopt;
  std::array<char16_t, kTitleLength> buffer{};
  WindowText text;
  // The class name is read with a limit of 50, and the returned length sets the string size.
  text.className.assign(buffer.data(), static_cast<size_t>(GetClassNameW(window, buffer.data(), kClassNameLength)));
  // The same buffer is reused for the title, which may be up to 512 characters.
  text.title.assign(buffer.data(), static_cast<size_t>(GetWindowTextW(window, buffer.data(), kTitleLength)));
  return text;
}

ActiveWindows PlatformWindows() {
  HWND active = GetActiveWindow();
  HWND foreground = GetForegroundWindow();
  // A parent is queried only for a window that exists.
  return {TextOf(active), TextOf(active ? GetParent(active) : nullptr), TextOf(foreground),
          TextOf(foreground ? GetParent(foreground) : nullptr)};
}

ActiveWindowQuery& Query() {
  static ActiveWindowQuery query;
  return query;
}

}  // namespace

void SetActiveWindowQuery(ActiveWindowQuery query) { Query() = std::move(query); }

uint32_t ClassFlags(std::u16string_view className) {
  for (const KnownClass& known : kKnownClasses) {
    // The MFC entry matches as a case-sensitive substring; all other entries compare the whole
    // name without case.
    const bool match = known.contained ? className.find(known.name) != std::u16string_view::npos
                                       : EqualsNoCase(className, known.name);
    if (match) return known.flags;
  }
  return 0;
}

uint32_t DetectApplication() {
  // A query set by tests replaces the platform's windows.
  const ActiveWindows windows = Query() ? Query()() : PlatformWindows();
  uint32_t flags = 0;
  for (const auto& window : windows) {
    // Windows are checked in the order active, its parent, foreground, its parent. The first
    // window with nonzero flags ends the search, and names are cut to 49 characters.
    if (window && (flags = ClassFlags(window->className.substr(0, kClassNameLength - 1))) != 0) break;
  }
  if ((flags & kAppMfc) == 0) return flags;
  // An MFC application: only the configurator of the business suite is told apart, by its title.
  for (const auto& window : windows) {
    // Every window's title is searched, not only the one whose class matched.
    if (window && window->title.substr(0, kTitleLength - 1).find(kConfiguratorTitle) != std::u16string::npos) {
      return kAppConfigurator;
    }
  }
  // An MFC application without the configurator title gets no flags.
  return 0;
}

void StartApplicationFlags() {
  uint32_t& flags = Process().appFlags;
  // Detection runs only while the flags are still 0.
  if (flags == 0) flags = DetectApplication();
  if (const auto stored = ReadSettingsNumber(u"Application")) {
    flags = static_cast<uint32_t>(*stored);
  } else {
    // On a first run, the detected flags are written so that later runs read them back.
    WriteSettingsNumber(u"Application", flags);
  }
}

}  // namespace marvo::driver
