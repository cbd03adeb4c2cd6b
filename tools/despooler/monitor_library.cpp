/*
 * Loads the language monitor library once per process and keeps one entry table per monitor name.
 * Initializer finds the library, opens it and resolves InitializePrintMonitor under its own mutex;
 * LanguageMonitor calls it first, then, under a second mutex, returns a cached table or asks the
 * initializer for one under the Monitors registry key. Failures set *why and the last error and
 * are not cached, so a later call tries again.
 */
#include "tools/despooler/monitor_library.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <vector>

#include "base/error_text.h"
#include "base/last_error.h"
#include "base/utf16.h"
#include "common/install_layout.h"

namespace marvo::despooler {

namespace {

using InitializePrintMonitorFn = MONITOREX* (*)(const char16_t* registryRoot);

// The library's initializer; the library stays loaded for the life of the process, as the
// spooler keeps its monitors.
InitializePrintMonitorFn Initializer(std::string* why) {
  static std::mutex mutex;
  // Stays null after any failure, so each later call locates and loads the library afresh.
  static InitializePrintMonitorFn initialize = nullptr;
  std::lock_guard lock(mutex);
  if (initialize) return initialize;
  std::string looked;
  const auto file = install::Locate(install::Deliverable::Marvolm, &looked);
  if (!file) {
    *why = "the language monitor is not installed (looked for " + looked + ")";
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void* library = dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    *why = "cannot load the language monitor " + file->string() + ": " + dlerror();
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  initialize = reinterpret_cast<InitializePrintMonitorFn>(dlsym(library, "InitializePrintMonitor"));
  if (!initialize) {
    *why = file->string() + " is no language monitor (it has no InitializePrintMonitor)";
    SetLastError(ERROR_INVALID_PRINT_MONITOR);
    dlclose(library);
  }
  return initialize;
}

}  // namespace

const MONITOR* LanguageMonitor(std::u16string_view monitorName, std::string* why) {
  static std::mutex mutex;
  static std::map<std::u16string, const MONITOR*> tables;
  const InitializePrintMonitorFn initialize = Initializer(why);
  if (!initialize) return nullptr;
  std::lock_guard lock(mutex);
  const std::u16string name(monitorName);
  // A name that started before returns its cached table, so the initializer runs successfully at
  // most once per monitor name.
  if (const auto found = tables.find(name); found != tables.end()) return found->second;
  // The registry root is kMonitorsKey with the name appended, e.g. "LM" gives
  // "SYSTEM\...\Print\Monitors\LM".
  const MONITOREX* table = initialize((std::u16string(kMonitorsKey) + name).c_str());
  if (!table) {
    // Saved before the message is built and set again after it, so the caller sees the
    // initializer's error.
    const uint32_t error = GetLastError();
    *why = "the language monitor \"" + Utf16ToUtf8(name) + "\" did not start: " + ErrorText(error) +
           (error == ERROR_ACCESS_DENIED ? "; its registry key needs a print administrator to be made" : "");
    SetLastError(error);
    return nullptr;
  }
  tables[name] = &table->Monitor;
  return &table->Monitor;
}

}  // namespace marvo::despooler
