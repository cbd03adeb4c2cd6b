// marvo settings: makes, shows, merges and converts print settings records kept in files.
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "base/error_text.h"
#include "base/file_io.h"
#include "base/last_error.h"
#include "base/le.h"
#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "options.h"
#include "common/print_settings.h"
#include "pi/convert_devmode.h"
#include "print_job.h"
#include "record_file.h"

namespace marvo::cli {
namespace {

// ---- the fields `show` prints ----

enum class Kind { U16, I16, U32, I32, Text };
// Which byte span a field's offset counts from: the public part is the first dmSize bytes of the
// record, and the private part is everything after them.
enum class Part { Public, Private };

// One printable field: its name as `show` prints it, where it sits, and how many bytes to decode.
struct Field {
  std::string name;
  Part part;
  size_t offset;  // within its part
  Kind kind;
  size_t size;  // bytes
};

// Each of the four little-endian integer wrappers maps to its own kind; every other type is taken
// as Text, a UTF-16 character array.
template <typename T>
constexpr Kind KindOf() {
  if constexpr (std::is_same_v<T, LeU16>) return Kind::U16;
  if constexpr (std::is_same_v<T, LeI16>) return Kind::I16;
  if constexpr (std::is_same_v<T, LeU32>) return Kind::U32;
  if constexpr (std::is_same_v<T, LeI32>) return Kind::I32;
  return Kind::Text;
}

// The size comes from sizeof(T), so for a Text field it is the whole array's length in bytes, and
// FieldValue reads no further than that.
template <typename T>
Field Make(std::string name, Part part, size_t offset) {
  return {std::move(name), part, offset, KindOf<T>(), sizeof(T)};
}

constexpr size_t kWatermarkAt = offsetof(PrivateSettings, textWatermark);
// Each macro uses the member's spelled name as the shown name. Watermark members sit inside the
// nested TextWatermark, so their offset is the nested struct's offset plus the member's, and their
// names are prefixed "textWatermark.".
#define PUBLIC_FIELD(f) Make<decltype(DevMode::f)>(#f, Part::Public, offsetof(DevMode, f))
#define PRIVATE_FIELD(f) Make<decltype(PrivateSettings::f)>(#f, Part::Private, offsetof(PrivateSettings, f))
#define WATERMARK_FIELD(f) \
  Make<decltype(TextWatermark::f)>("textWatermark." #f, Part::Private, kWatermarkAt + offsetof(TextWatermark, f))

// Word arrays are numbered from 1, as the device option slots are.
void AddWords(std::vector<Field>& fields, const std::string& name, size_t offset, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    fields.push_back(Make<LeU32>(name + "[" + std::to_string(i + 1) + "]", Part::Private, offset + 4 * i));
  }
}

// The fields of the record that the driver reads or sets, in record order.
std::vector<Field> ShownFields() {
  // The order of this list is the order in which `show` prints the fields.
  std::vector<Field> fields = {
      PUBLIC_FIELD(dmDeviceName),
      PUBLIC_FIELD(dmSpecVersion),
      PUBLIC_FIELD(dmDriverVersion),
      PUBLIC_FIELD(dmSize),
      PUBLIC_FIELD(dmDriverExtra),
      PUBLIC_FIELD(dmFields),
      PUBLIC_FIELD(dmOrientation),
      PUBLIC_FIELD(dmPaperSize),
      PUBLIC_FIELD(dmPaperLength),
      PUBLIC_FIELD(dmPaperWidth),
      PUBLIC_FIELD(dmScale),
      PUBLIC_FIELD(dmCopies),
      PUBLIC_FIELD(dmDefaultSource),
      PUBLIC_FIELD(dmPrintQuality),
      PUBLIC_FIELD(dmColor),
      PUBLIC_FIELD(dmDuplex),
      PUBLIC_FIELD(dmYResolution),
      PUBLIC_FIELD(dmTTOption),
      PUBLIC_FIELD(dmCollate),
      PUBLIC_FIELD(dmFormName),
      PUBLIC_FIELD(dmNup),
      PUBLIC_FIELD(dmMediaType),
      PUBLIC_FIELD(dmDitherType),
      PRIVATE_FIELD(signature),
      PRIVATE_FIELD(reverseOrder),
      PRIVATE_FIELD(paperWidthTenthMm),
      PRIVATE_FIELD(paperLengthTenthMm),
      PRIVATE_FIELD(paperWidthHundredthIn),
      PRIVATE_FIELD(paperLengthHundredthIn),
      PRIVATE_FIELD(reserved0),
      PRIVATE_FIELD(watermarkPages),
      PRIVATE_FIELD(watermarkPlacement),
      PRIVATE_FIELD(watermarkX),
      PRIVATE_FIELD(watermarkY),
      PRIVATE_FIELD(watermarkKind),
      WATERMARK_FIELD(name),
      WATERMARK_FIELD(density),
      WATERMARK_FIELD(faceName),
      WATERMARK_FIELD(fontSize),
      WATERMARK_FIELD(style),
      WATERMARK_FIELD(angle),
      WATERMARK_FIELD(text),
      PRIVATE_FIELD(bitmapWatermarkPath),
  };
  AddWords(fields, "reserved1", offsetof(PrivateSettings, reserved1), 2);
  for (Field f : {PRIVATE_FIELD(pagesPerSheet), PRIVATE_FIELD(pageOrder), PRIVATE_FIELD(poster),
                  PRIVATE_FIELD(duplexLayout), PRIVATE_FIELD(tonerSave), PRIVATE_FIELD(negative)}) {
    fields.push_back(std::move(f));
  }
  AddWords(fields, "reserved2", offsetof(PrivateSettings, reserved2), 4);
  // Each slot starts at deviceOptions' offset plus i times sizeof(DeviceOption) and gives two
  // 16-bit fields; for i = 0 they are deviceOptions[1].id and deviceOptions[1].value.
  for (size_t i = 0; i < kDeviceOptionCount; ++i) {
    const std::string slot = "deviceOptions[" + std::to_string(i + 1) + "]";
    const size_t at = offsetof(PrivateSettings, deviceOptions) + sizeof(DeviceOption) * i;
    fields.push_back(Make<LeU16>(slot + ".id", Part::Private, at + offsetof(DeviceOption, id)));
    fields.push_back(Make<LeU16>(slot + ".value", Part::Private, at + offsetof(DeviceOption, value)));
  }
  for (Field f :
       {PRIVATE_FIELD(borderStyle), PRIVATE_FIELD(density), PRIVATE_FIELD(settingsName), PRIVATE_FIELD(mirror),
        PRIVATE_FIELD(rotate180), PRIVATE_FIELD(reserved3), PRIVATE_FIELD(feedEdge), PRIVATE_FIELD(reserved4)}) {
    fields.push_back(std::move(f));
  }
  return fields;
}

// Integers are decoded little-endian at the field's offset. Text is read in 2-byte units up to the
// first zero unit or the end of the field, then turned into UTF-8. The caller checks that offset +
// size fits within the part.
std::string FieldValue(std::span<const uint8_t> part, const Field& f) {
  switch (f.kind) {
    case Kind::U16:
      return std::to_string(le::U16(part, f.offset));
    case Kind::I16:
      return std::to_string(le::I16(part, f.offset));
    case Kind::U32:
      return std::to_string(le::U32(part, f.offset));
    case Kind::I32:
      return std::to_string(le::I32(part, f.offset));
    case Kind::Text:
      break;
  }
  std::u16string text;
  for (size_t at = f.offset; at < f.offset + f.size; at += 2) {
    const uint16_t unit = le::U16(part, at);
    if (unit == 0) break;
    text += static_cast<char16_t>(unit);
  }
  return Utf16ToUtf8(text);
}

// ---- sub-commands ----

// What the sub-commands take; each reads only its own.
struct Options {
  // `output` is written by defaults, merge and convert; `files` holds one name for show, two for
  // merge, and none or one for convert.
  std::string output;
  std::string device;
  std::vector<std::string> files;
  std::string printer = kDefaultPrinter;
};

// Builds the factory record, with the given device name (empty when --device is left out), and
// writes its bytes through WriteFileAtomically.
int Defaults(const Options& o) {
  PrintSettings record;
  InitDefaults(record, Utf8ToUtf16(o.device));
  WriteFileAtomically(o.output, BytesOf(record));
  return 0;
}

int Show(const Options& o) {
  const std::string& file = o.files.at(0);
  const std::vector<uint8_t> bytes = ReadRecord(file);
  // The header's size splits the bytes: the first `size` bytes are the public part, and the
  // remainder is the private part.
  const DevModeHeader header = *ReadHeader(bytes);
  const std::span<const uint8_t> publicPart = std::span(bytes).first(header.size);
  const std::span<const uint8_t> privatePart = std::span(bytes).subspan(header.size);
  // The private part counts as this driver's only when it holds at least four bytes and they read
  // as kPrivateSignature; otherwise none of its fields are printed.
  const bool ours = privatePart.size() >= 4 && le::U32(privatePart, 0) == kPrivateSignature;
  // Fields beyond an older record's parts are not in it and are left out.
  for (const Field& f : ShownFields()) {
    const auto part = f.part == Part::Public ? publicPart : privatePart;
    // Private fields of a foreign record are skipped, and so is any field that runs past the end
    // of its part.
    if ((f.part == Part::Private && !ours) || f.offset + f.size > part.size()) continue;
    std::cout << f.name << '=' << FieldValue(part, f) << '\n';
  }
  if (!ours) std::cerr << "marvo: " << file << ": the private part is not this driver's; it is not shown\n";
  return 0;
}

int Merge(const Options& o) {
  // MergeSettings returns false when the incoming record's version is unknown; the header is read
  // again only to report its dmSize and dmSpecVersion.
  PrintSettings current = ReadCurrentRecord(o.files.at(0));
  const std::string& incomingFile = o.files.at(1);
  const std::vector<uint8_t> incoming = ReadRecord(incomingFile);
  if (!MergeSettings(current, std::span<const uint8_t>(incoming))) {
    const DevModeHeader header = *ReadHeader(incoming);
    return Fail(incomingFile + ": cannot be merged: its device-mode version is unknown (dmSize " +
                std::to_string(header.size) + ", dmSpecVersion " + std::to_string(header.specVersion) + ")");
  }
  WriteFileAtomically(o.output, BytesOf(current));
  return 0;
}

// What the user can do about the two failures the command's own options cause; the rest in the
// words of the error table.
std::string ConversionError(uint32_t error, int32_t size, const std::string& printer) {
  // `size` is the value ConvertDevMode left in its size argument, which for a too-small buffer is
  // the size the record needs.
  switch (error) {
    case ERROR_INSUFFICIENT_BUFFER:
      return "the output buffer is too small: the record needs " + std::to_string(size) + " bytes (--size)";
    case ERROR_INVALID_PARAMETER:
      return "the record cannot be converted into a buffer of that size (its version is unknown or the "
             "buffer is smaller than the output record)";
    default: return "printer \"" + printer + "\": " + ErrorText(error);
  }
}

int Convert(const CLI::App& command, const Options& o) {
  // --mode is required, so the number is always present. Only mode 4, the printer's default, works
  // without an input record.
  const long mode = *NumberValue(command, "--mode");
  if (o.files.empty() && mode != pi::CDM_DRIVER_DEFAULT) {
    throw UsageError("--mode " + std::to_string(mode) + " converts a record: name its file (IN)");
  }
  std::optional<std::vector<uint8_t>> in;
  if (!o.files.empty()) in = ReadRecord(o.files[0]);
  const std::string& printer = o.printer;
  // Without --size, mode 2 gets the oldest record's size and the other modes get kRecordSize.
  // AddNumber caps --size at INT32_MAX, so the cast cannot overflow.
  int32_t size = static_cast<int32_t>(
      NumberValue(command, "--size").value_or(mode == pi::CDM_CONVERT351 ? pi::kOldestRecordSize : long{kRecordSize}));

  // The output buffer holds the size given; in mode 1 its header asks for the current format.
  std::vector<uint8_t> buffer(std::max<size_t>(static_cast<size_t>(size), kRecordSize));
  if (mode == pi::CDM_CONVERT) WriteHeader(buffer, {kSpecVersion401, kDriverVersion, kPublicSize, kPrivateSize});
  const std::u16string printerName = Utf8ToUtf16(printer);
  const auto input = in ? std::optional<std::span<const uint8_t>>(*in) : std::nullopt;
  if (!pi::ConvertDevMode(printerName.c_str(), input, buffer.data(), &size, static_cast<uint32_t>(mode))) {
    return Fail("conversion failed: " + ConversionError(GetLastError(), size, printer));
  }
  // Only the first `size` bytes are written, using the size as the conversion call left it.
  WriteFileAtomically(o.output, std::span(buffer).first(static_cast<size_t>(size)));
  return 0;
}

Action Define(CLI::App& command) {
  auto o = std::make_shared<Options>();
  command.require_subcommand(1);
  // Every sub-command that writes a file gets the same required output option, all bound to
  // `o->output`.
  const auto output = [&](CLI::App* sub, const char* help) { AddOutputOption(*sub, o->output, help)->required(); };

  CLI::App* defaults = command.add_subcommand("defaults", "write the factory default record");
  defaults->add_option("--device", o->device, "the device name the record carries")->type_name("NAME");
  output(defaults, "the record file to write");

  CLI::App* show = command.add_subcommand("show", "list the fields of a record");
  show->add_option("FILE", o->files, "the record file")->required()->expected(1);

  CLI::App* merge = command.add_subcommand("merge", "merge a record over another, as the driver merges settings");
  merge->add_option("FILES", o->files, "CURRENT INCOMING: the record and the one merged over it")
      ->required()
      ->expected(2);
  output(merge, "the merged record file to write");

  CLI::App* convert = command.add_subcommand("convert", "convert a record as the spooler's conversion call does");
  convert->add_option("IN", o->files, "the record to convert (not needed for mode 4)")->expected(0, 1);
  output(convert, "the converted record file to write");
  // Maps the text the user types to the conversion mode value passed to ConvertDevMode.
  const Choices modes = {{"1", pi::CDM_CONVERT}, {"2", pi::CDM_CONVERT351}, {"4", pi::CDM_DRIVER_DEFAULT}};
  AddChoice(*convert, "--mode", modes, "1 convert, 2 convert to the oldest format, 4 the printer's default")
      ->required();
  AddNumber(*convert, "--size", 0, INT32_MAX, "the output buffer's size in bytes");
  AddPrinterOption(*convert, o->printer);

  // With exactly one sub-command required, convert is the case left when none of the other three
  // was parsed.
  return [o, defaults, show, merge, convert] {
    if (defaults->parsed()) return Defaults(*o);
    if (show->parsed()) return Show(*o);
    if (merge->parsed()) return Merge(*o);
    return Convert(*convert, *o);
  };
}

const Registrar reg({"settings", "make, show, merge and convert print settings records", &Define});

}  // namespace
}  // namespace marvo::cli
