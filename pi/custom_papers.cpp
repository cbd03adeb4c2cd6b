/*
 * Carries out the settings pages' custom paper operations on a printer's stored list. Open turns
 * the handle into a printer name, reopens the printer by that name and reads its records. Each
 * operation edits the records in memory, and the changing ones write the whole list back through
 * the reopened handle that OpenStore keeps.
 */
#include "pi/custom_papers.h"

#include <algorithm>
#include <vector>

namespace marvo::pi {
namespace {

// The printer behind the handle, opened again for its custom papers, with what its store holds.
struct OpenStore {
  PrinterHandle printer;
  std::vector<CustomPaperRecord> records;
};

std::optional<OpenStore> Open(HANDLE printer, int32_t* count = nullptr) {
  const auto name = PrinterNameOfHandle(printer);
  if (!name) {
    // count is -1 only when no name is found; any later failure leaves it at 0.
    if (count) *count = -1;
    return std::nullopt;
  }
  if (count) *count = 0;
  PrinterHandle reopened = OpenForCustomPapers(*name);
  if (!reopened) return std::nullopt;
  auto records = ReadCustomPapers(reopened.get());
  if (!records) return std::nullopt;
  return OpenStore{std::move(reopened), std::move(*records)};
}

void SetSize(CustomPaperRecord& record, const CustomPaperExchange& paper) {
  // Flags are cleared, and both the plain and custom width and length take the paper's values.
  record.flags = 0;
  record.width = record.customWidth = paper.width;
  record.length = record.customLength = paper.length;
  record.kind = 3;
}

bool NoStore() {
  SetLastError(ERROR_FILE_NOT_FOUND);
  return false;
}

}  // namespace

bool EnumCustomPapers(HANDLE printer, std::optional<std::span<CustomPaperExchange>> out, uint32_t& bytes,
                      int32_t& count) {
  bytes = 0;
  const auto store = Open(printer, &count);
  if (!store) return false;
  if (out) {
    // Example: out holds 2 and the store holds 5, so 2 are converted but count reports 5 and bytes
    // 5 * sizeof(CustomPaperExchange).
    const size_t n = std::min(out->size(), store->records.size());
    for (size_t i = 0; i < n; ++i) {
      const CustomPaperRecord& record = store->records[i];
      CustomPaperExchange& paper = (*out)[i];
      // Cleared first so that fields not copied below read as zero.
      paper = {};
      paper.name.Set(record.name);
      paper.width = record.width;
      paper.length = record.length;
      // The stored code is narrowed to 16 bits for the exchange record.
      paper.code = static_cast<uint16_t>(record.code);
    }
  }
  count = static_cast<int32_t>(store->records.size());
  bytes = static_cast<uint32_t>(store->records.size() * sizeof(CustomPaperExchange));
  return true;
}

bool AddCustomPaper(HANDLE printer, CustomPaperExchange& paper, uint32_t& code) {
  auto store = Open(printer);
  if (!store) return false;
  CustomPaperRecord record;
  SetSize(record, paper);
  // The code and the list code both take the next free code over the existing records.
  record.code = record.listCode = NextCustomPaperCode(store->records);
  record.name = paper.name.Text();
  store->records.push_back(record);
  // On a failed write, code and paper.code keep their values.
  if (!WriteCustomPapers(store->printer.get(), store->records)) return false;
  code = record.code;
  paper.code = static_cast<uint16_t>(record.code);
  return true;
}

bool DeleteCustomPaper(HANDLE printer, const CustomPaperExchange& paper) {
  auto store = Open(printer);
  if (!store) return false;
  if (store->records.empty()) return NoStore();
  // The projection compares names only, and only the first match is removed.
  const auto it = std::ranges::find(store->records, paper.name.Text(), &CustomPaperRecord::name);
  if (it != store->records.end()) store->records.erase(it);
  return WriteCustomPapers(store->printer.get(), store->records);
}

bool UpdateCustomPaper(HANDLE printer, const CustomPaperExchange& paper) {
  auto store = Open(printer);
  if (!store) return false;
  if (store->records.empty()) return NoStore();
  const std::u16string name = paper.name.Text();
  // Every record with the name is changed, not only the first.
  for (CustomPaperRecord& record : store->records) {
    if (record.name != name) continue;
    SetSize(record, paper);
    // The code comes from the paper; listCode keeps its stored value.
    record.code = paper.code;
  }
  return WriteCustomPapers(store->printer.get(), store->records);
}

}  // namespace marvo::pi
