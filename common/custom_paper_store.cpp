/*
 * Converts the printer's custom-paper store between its stored bytes and CustomPaperRecord values,
 * and reads and writes that store through the spooler's printer data. Decoding checks a form's
 * record size and custom mark before it decodes any record, and the overload without a form tries
 * the 112-byte form before the 100-byte one. Encoding zero-fills each record and writes the chosen
 * form. ReadCustomPapers and WriteCustomPapers put the two directions around GetPrinterData and
 * SetPrinterData and report failures through the last error.
 */
#include "common/custom_paper_store.h"

#include <algorithm>

#include "base/le.h"
#include "common/paper_tables.h"

namespace marvo {
namespace {

// Offsets of the 32-bit form; the 64-bit form adds the form's shift to each.
constexpr size_t kFlagsAt = 0;
// Flags comes before the name address, so it takes no shift; the bytes between flags and width are
// never read, and EncodeRecord leaves them zero.
constexpr size_t kWidthAt = 8;
constexpr size_t kLengthAt = 12;
constexpr size_t kKindAt = 16;
constexpr size_t kCodeAt = 20;
constexpr size_t kCustomWidthAt = 24;
constexpr size_t kCustomLengthAt = 28;
constexpr size_t kListCodeAt = 32;
constexpr size_t kNameAt = 36;
// 36 + 2 * 32 = 100, and 36 + 8 + 64 + 4 = 112: the 64-bit form ends in 4 bytes that no field
// uses.
static_assert(kNameAt + 2 * kPaperNameChars == kCustomPaperForm32.size);
static_assert(kNameAt + kCustomPaperForm64.shift + 2 * kPaperNameChars + 4 == kCustomPaperForm64.size);
constexpr uint32_t kCustomKind = 3;

bool HoldsForm(std::span<const uint8_t> store, CustomPaperForm form) {
  // An empty store passes for either form and decodes to no records. The custom mark in every
  // record tells the forms apart when a size fits both: 2800 bytes is 28 records of 100 bytes or
  // 25 of 112.
  if (store.size() % form.size != 0) return false;
  for (size_t at = 0; at < store.size(); at += form.size) {
    if (le::U32(store, at + kKindAt + form.shift) != kCustomKind) return false;
  }
  return true;
}

CustomPaperRecord DecodeRecord(std::span<const uint8_t> r, size_t shift) {
  CustomPaperRecord record;
  record.flags = le::U32(r, kFlagsAt);
  record.width = le::U32(r, kWidthAt + shift);
  record.length = le::U32(r, kLengthAt + shift);
  record.kind = le::U32(r, kKindAt + shift);
  record.code = le::U32(r, kCodeAt + shift);
  record.customWidth = le::U32(r, kCustomWidthAt + shift);
  record.customLength = le::U32(r, kCustomLengthAt + shift);
  record.listCode = le::U32(r, kListCodeAt + shift);
  // At most 31 units are read, stopping at the first zero, so a name without a terminator still
  // ends inside the record.
  for (size_t i = 0; i + 1 < kPaperNameChars; ++i) {
    const uint16_t unit = le::U16(r, kNameAt + shift + 2 * i);
    if (unit == 0) break;
    record.name += static_cast<char16_t>(unit);
  }
  return record;
}

void EncodeRecord(const CustomPaperRecord& record, std::span<uint8_t> r, size_t shift) {
  std::ranges::fill(r, 0);  // the name address means nothing once stored
  le::PutU32(r, kFlagsAt, record.flags);
  le::PutU32(r, kWidthAt + shift, record.width);
  le::PutU32(r, kLengthAt + shift, record.length);
  le::PutU32(r, kKindAt + shift, record.kind);
  le::PutU32(r, kCodeAt + shift, record.code);
  le::PutU32(r, kCustomWidthAt + shift, record.customWidth);
  le::PutU32(r, kCustomLengthAt + shift, record.customLength);
  le::PutU32(r, kListCodeAt + shift, record.listCode);
  // Names longer than 31 units are cut to 31, so the 32nd unit stays the zero terminator that
  // DecodeRecord stops at.
  const size_t n = std::min(record.name.size(), kPaperNameChars - 1);
  for (size_t i = 0; i < n; ++i) le::PutU16(r, kNameAt + shift + 2 * i, record.name[i]);
}

}  // namespace

std::optional<std::vector<CustomPaperRecord>> DecodeCustomPapers(std::span<const uint8_t> store, CustomPaperForm form) {
  if (!HoldsForm(store, form)) return std::nullopt;
  std::vector<CustomPaperRecord> records;
  for (size_t at = 0; at < store.size(); at += form.size) {
    records.push_back(DecodeRecord(store.subspan(at, form.size), form.shift));
  }
  return records;
}

std::optional<std::vector<CustomPaperRecord>> DecodeCustomPapers(std::span<const uint8_t> store) {
  // The 112-byte form is tried first; the 100-byte form is only tried when the bytes fail that
  // check.
  for (const CustomPaperForm& form : {kCustomPaperForm64, kCustomPaperForm32}) {
    if (auto records = DecodeCustomPapers(store, form)) return records;
  }
  return std::nullopt;
}

std::vector<uint8_t> EncodeCustomPapers(std::span<const CustomPaperRecord> records, CustomPaperForm form) {
  std::vector<uint8_t> store(records.size() * form.size);
  for (size_t i = 0; i < records.size(); ++i) {
    EncodeRecord(records[i], std::span(store).subspan(i * form.size, form.size), form.shift);
  }
  return store;
}

uint32_t NextCustomPaperCode(std::span<const CustomPaperRecord> records) {
  // Counts up from the first custom code past every code in use. With the first code and the one
  // after it taken, the answer is two above the first. Each candidate is checked by a linear
  // search of the records.
  uint32_t code = kFirstCustomPaperCode;
  while (std::ranges::find(records, code, &CustomPaperRecord::code) != records.end()) ++code;
  return code;
}

std::optional<std::u16string> PrinterNameOfHandle(HANDLE printer) {
  auto info = spooler::GetPrinterInfo2(printer);
  if (!info || info->printerName.empty()) return std::nullopt;
  return std::move(info->printerName);
}

PrinterHandle OpenForCustomPapers(const std::u16string& printerName) {
  // Administer access is tried first; a caller without it still gets a handle with use access.
  if (PrinterHandle admin = OpenPrinterByName(printerName.c_str(), PRINTER_ALL_ACCESS)) return admin;
  return OpenPrinterByName(printerName.c_str(), PRINTER_ACCESS_USE);
}

std::optional<std::vector<CustomPaperRecord>> ReadCustomPapers(HANDLE printer) {
  registry::Value value;
  const uint32_t error = spooler::GetPrinterData(printer, kCustomPaperKey, kCustomPaperValue, value);
  // A missing value means the printer has no custom papers yet, not a failure.
  if (error == ERROR_FILE_NOT_FOUND) return std::vector<CustomPaperRecord>{};
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return std::nullopt;
  }
  // A value of another type, or bytes in neither form, is reported as ERROR_INVALID_DATA.
  auto records = value.type == REG_BINARY ? DecodeCustomPapers(value.data) : std::nullopt;
  if (!records) SetLastError(ERROR_INVALID_DATA);
  return records;
}

bool WriteCustomPapers(HANDLE printer, std::span<const CustomPaperRecord> records) {
  // Writes the encoder's default 112-byte form, whichever form the store was read in.
  const uint32_t error = spooler::SetPrinterData(printer, kCustomPaperKey, kCustomPaperValue,
                                                 registry::BinaryValue(EncodeCustomPapers(records)));
  if (error != ERROR_SUCCESS) SetLastError(error);
  return error == ERROR_SUCCESS;
}

}  // namespace marvo
