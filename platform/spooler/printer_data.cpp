// Printer data: values the driver keeps with a printer, in subkeys of the printer's registry key
// ("PrinterDriverData" for the plain calls). Anyone with a handle reads them; writing and
// deleting need administer access.
#include "platform/spooler/printer_access.h"

namespace marvo::spooler {
namespace {

using registry::KeyStore;

// Runs work(store, data key path) on a printer's data key.
template <class Work>
uint32_t WithDataKey(HANDLE printer, std::u16string_view key, bool write, Work work) {
  if (key.empty()) return ERROR_INVALID_PARAMETER;
  return WithPrinter(printer, write, write, [&](KeyStore& store, int64_t, const PrinterHandle& handle) {
    return work(store, registry::JoinPath(PrinterKey(handle.name), key));
  });
}

}  // namespace

uint32_t GetPrinterData(HANDLE printer, std::u16string_view key, std::u16string_view name, registry::Value& value) {
  return WithDataKey(printer, key, false, [&](KeyStore& store, const std::u16string& path) {
    return store.QueryValueAt(path, name, value);
  });
}

uint32_t SetPrinterData(HANDLE printer, std::u16string_view key, std::u16string_view name,
                        const registry::Value& value) {
  return WithDataKey(printer, key, true, [&](KeyStore& store, const std::u16string& path) {
    store.SetValue(store.Create(path), name, value);
    return ERROR_SUCCESS;
  });
}

uint32_t DeletePrinterData(HANDLE printer, std::u16string_view key, std::u16string_view name) {
  return WithDataKey(printer, key, true, [&](KeyStore& store, const std::u16string& path) {
    return store.DeleteValueAt(path, name);
  });
}

uint32_t EnumPrinterData(HANDLE printer, std::u16string_view key, std::vector<registry::NamedValue>& values) {
  return WithDataKey(printer, key, false, [&](KeyStore& store, const std::u16string& path) {
    return store.ValuesAt(path, values);
  });
}

}  // namespace marvo::spooler
