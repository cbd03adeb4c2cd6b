// Reads arbitrary bytes as the printer's custom paper store (a binary printer-data value that any
// build, 32- or 64-bit, may have written). What decodes must encode and decode again to the same
// records.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/custom_paper_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace marvo;
  const auto records = DecodeCustomPapers(std::span(data, size));
  if (!records) return 0;
  (void)NextCustomPaperCode(*records);
  for (const CustomPaperForm form : {kCustomPaperForm32, kCustomPaperForm64}) {
    const auto again = DecodeCustomPapers(EncodeCustomPapers(*records, form), form);
    if (!again || *again != *records) __builtin_trap();
  }
  return 0;
}
