#pragma once
// The text encodings of the exchange file's values: the printer name ("0050-0031-0000"), the document
// name ("41-62-") and the names of the printer's paper codes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marvo::exchange {

enum class HexCase { Upper, Lower };

// "PrinterName": one group of four hexadecimal digits and a hyphen per UTF-16 code unit, then "0000".
// The language monitor writes upper-case digits, the status monitor (when the user started it) lower.
std::string EncodePrinterName(std::u16string_view name, HexCase hexCase = HexCase::Upper);
// Decodes a "PrinterName" value of either case. A value of 17 bytes or less, one that does not end
// in "0000" (a write in progress or a foreign value) or one with a group that is not four hexadecimal
// digits and a hyphen is not taken.
std::optional<std::u16string> DecodePrinterName(std::string_view value);
// Reads and decodes "PrinterName", up to three times 50 ms apart while the value is not yet whole.
std::optional<std::u16string> ReadPrinterName(const std::filesystem::path& file);

// "wDocName": one "%X-" group per UTF-16 code unit (upper-case, no leading zeros); "0000-" after a job.
std::string EncodeDocName(std::u16string_view name);
// The document name back from "wDocName", up to a zero code unit ("0000-" reads as empty); nothing
// when a group is not hexadecimal.
std::optional<std::u16string> DecodeDocName(std::string_view value);

// English names of the printer's paper codes ("PaperSize" 128-156, "PaperType" 128-136); other codes
// read "Unknown" and "Unknow" as the status monitor shows them.
std::string_view PaperSizeName(int code);
std::string_view PaperTypeName(int code);

}  // namespace marvo::exchange
