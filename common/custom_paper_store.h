#pragma once
// The printer's custom papers: records kept back to back in one binary printer-data value. A record
// is the paper-list entry as the writing build holds it in memory, so its stored form depends on the
// word size of that build: 100 bytes from a 32-bit build, 112 bytes (a pointer-sized name address
// moves every later field on by 8) from a 64-bit one. Both forms are read; this build writes the
// 112-byte form.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/le_field.h"
#include "common/printer_handle.h"

namespace marvo {

inline constexpr std::u16string_view kCustomPaperKey = u"CustomPaperSize";
inline constexpr std::u16string_view kCustomPaperValue = u"CustomerPaperSize";
inline constexpr size_t kPaperNameChars = 32;  // with the terminator

struct CustomPaperRecord {
  uint32_t flags = 0;
  uint32_t width = 0;   // 0.001 mm, as the paper list reports it
  uint32_t length = 0;  // 0.001 mm
  uint32_t kind = 3;    // 3 marks a custom record
  uint32_t code = 0;    // the code the settings pages see and new codes are assigned against
  uint32_t customWidth = 0;
  uint32_t customLength = 0;
  uint32_t listCode = 0;  // the code every paper-list lookup uses
  std::u16string name;    // at most 31 characters

  bool operator==(const CustomPaperRecord&) const = default;
};

// A custom paper as the settings pages read and write it.
struct CustomPaperExchange {
  LeText<kPaperNameChars> name;
  LeU32 width;   // 0.001 mm
  LeU32 length;  // 0.001 mm
  LeU16 unused;
  LeU16 code;
};
static_assert(sizeof(CustomPaperExchange) == 76 && offsetof(CustomPaperExchange, width) == 64);
static_assert(offsetof(CustomPaperExchange, length) == 68 && offsetof(CustomPaperExchange, code) == 74);

// The two stored forms.
struct CustomPaperForm {
  size_t size;   // bytes per record
  size_t shift;  // how far every field after the name address lies beyond its 32-bit offset
};
inline constexpr CustomPaperForm kCustomPaperForm32{100, 0};
inline constexpr CustomPaperForm kCustomPaperForm64{112, 8};

// The records of a store, whichever form wrote it; nothing when the bytes are neither form (a size
// that is no multiple of a record, or records without the custom mark).
std::optional<std::vector<CustomPaperRecord>> DecodeCustomPapers(std::span<const uint8_t> store);
std::optional<std::vector<CustomPaperRecord>> DecodeCustomPapers(std::span<const uint8_t> store, CustomPaperForm form);
std::vector<uint8_t> EncodeCustomPapers(std::span<const CustomPaperRecord> records,
                                        CustomPaperForm form = kCustomPaperForm64);

// The code for a newly added custom paper: the smallest code from 272 up that no stored record uses.
uint32_t NextCustomPaperCode(std::span<const CustomPaperRecord> records);

// The name of the printer behind a handle, from its level-2 information.
std::optional<std::u16string> PrinterNameOfHandle(HANDLE printer);
// Opens the printer by name for its custom papers: with administer access when the caller may
// administer it (needed to change the store), else with use access. Empty when it cannot be opened.
PrinterHandle OpenForCustomPapers(const std::u16string& printerName);

// The stored records: empty when the printer has no store; nothing, with the last error set, when
// the store cannot be read or holds neither form.
std::optional<std::vector<CustomPaperRecord>> ReadCustomPapers(HANDLE printer);
// Replaces the store with these records (112-byte form). False, with the last error set, on failure.
bool WriteCustomPapers(HANDLE printer, std::span<const CustomPaperRecord> records);

}  // namespace marvo
