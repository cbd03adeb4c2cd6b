// The entry points of libMarvoui.so, with C linkage: the load entry, the text lookup and the
// property sheets.
#include <dlfcn.h>

#include <cstdint>
#include <span>

#include "base/entry_guard.h"
#include "base/last_error.h"
#include "common/sheet_context.h"
#include "common/text_table.h"
#include "module.h"
#include "platform/module_file.h"
#include "ui/sheets/prop_sheets.h"

#define MARVOUI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
constexpr uint32_t DLL_PROCESS_ATTACH = 1;
}

// Keeps the library's module handle on process attach; always succeeds.
MARVOUI_EXPORT int DllInitialize(void* module, uint32_t reason, void* /*reserved*/) {
  marvo::GuardEntry([&] {
    if (reason == DLL_PROCESS_ATTACH) marvo::ui::SetModuleHandle(module);
  });
  return 1;
}

// Reads section/key of "Marvoui.dat" into `out` (room for 255 characters with the terminator), or
// the default text when the file or the key is missing (an absent default gives an empty text).
// Returns the count of characters copied; 0 with ERROR_INVALID_PARAMETER when an argument is missing.
MARVOUI_EXPORT uint32_t GetValueFromDatFile(const char16_t* section, const char16_t* key,
                                            const char16_t* defaultText, char16_t* out) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::span<char16_t> buffer(out, marvo::text::kMarvouiTextSize);
  if (!section || !key) {
    buffer[0] = u'\0';
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return marvo::GuardEntry<uint32_t>(0, [&] {
    return static_cast<uint32_t>(
        marvo::text::Lookup(marvo::text::MarvouiTexts(), section, key, defaultText ? defaultText : u"", buffer));
  });
}

// Adds the settings pages for the context (the document pages, or the device page for device
// sheets) through the host's service routine. Non-zero on success; 0 with the last error set.
MARVOUI_EXPORT int32_t UI_PropSheets(marvo::SheetContext* context) {
  if (!marvo::IsValidContext(context)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return marvo::GuardEntry<int32_t>(0, [&] { return marvo::ui::PropSheets(*context); });
}

namespace {
// The platform's loader calls DllInitialize itself; here the library calls it when it is loaded,
// with its own handle.
__attribute__((constructor)) void AttachProcess() {
  const auto file = marvo::platform::ModuleFile(reinterpret_cast<const void*>(&DllInitialize));
  void* self = file.empty() ? nullptr : dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!self) return;
  DllInitialize(self, DLL_PROCESS_ATTACH, nullptr);
  dlclose(self);  // NOLOAD took a reference; the handle stays valid while the library is loaded
}
}  // namespace
