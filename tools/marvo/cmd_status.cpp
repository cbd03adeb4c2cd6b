// marvo status: what the language monitor last learned about the printer and the job, read from the
// status exchange file and decoded: the printer's condition (ready, out of paper, waiting for the
// turned pages, ...) whichever route the monitor took, the job, the toner and the counters.
#include <iostream>
#include <optional>
#include <string>

#include "base/file_io.h"
#include "base/utf16.h"
#include "command.h"
#include "json.h"
#include "lm/exchange/exchange_codec.h"
#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_words.h"
#include "platform/profile.h"

namespace marvo::cli {
namespace {

namespace ex = exchange;

// Every field read from the exchange file is optional and stays empty when its key is absent,
// empty or not a number; the two flags read false in those cases.
struct Status {
  std::optional<std::string> printerName;
  std::optional<uint32_t> printerStatus;  // the printer's condition, a status value
  bool tonerLow = false;
  std::optional<long> tonerRemain;
  std::optional<long> jobId;
  std::optional<std::string> docName;
  bool jobCancelled = false;
  std::optional<long> page, paperSize, paperType, lifeCounter, engineCount;
  std::optional<std::string> serialNumber, firmware, engineFirmware, memory, driverVersion;
};

// Reads one key per call from the profile file, converting the section and key to UTF-16 and the
// value back to UTF-8. An empty value counts as missing, the same as an absent key.
class Reader {
 public:
  explicit Reader(std::filesystem::path file) : file_(std::move(file)) {}
  std::optional<std::string> Text(const char* section, const char* key) const {
    const auto value = profile::Read(file_, Utf8ToUtf16(section), Utf8ToUtf16(key));
    if (!value || value->empty()) return std::nullopt;
    return Utf16ToUtf8(*value);
  }
  // A decimal value; text that is not a number reads as missing.
  std::optional<long> Number(const char* section, const char* key) const {
    const auto text = Text(section, key);
    if (!text) return std::nullopt;
    try {
      size_t used = 0;
      // The whole text must be the number: "42" gives 42, "42x" stops with used at 2 of 3 and
      // reads as missing, and "abc" or an out-of-range value throws and reads as missing. Leading
      // whitespace is skipped by std::stol.
      const long value = std::stol(*text, &used);
      if (used == text->size()) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
  }

 private:
  std::filesystem::path file_;
};

// Each field is read on its own, so one bad key leaves the others intact. The printer name and
// document name are stored encoded and are decoded here; the printer's condition comes through
// ex::ReadPrinterCondition on the file instead of through the Reader.
Status ReadStatus(const std::filesystem::path& file) {
  const Reader r(file);
  Status s;
  if (const auto name = r.Text(ex::kPrinterInformation, ex::key::kPrinterName))
    if (const auto decoded = ex::DecodePrinterName(*name)) s.printerName = Utf16ToUtf8(*decoded);
  s.printerStatus = ex::ReadPrinterCondition(ex::FileAccess(file));
  s.tonerLow = r.Number(ex::kLmPrinterStatus, ex::key::kTonerLow).value_or(0) != 0;
  s.tonerRemain = r.Number(ex::kJobInformation, ex::key::kTonerRemain);
  s.jobId = r.Number(ex::kJobInformation, ex::key::kJobId);
  // A job id of 0 is treated as no job, so the JSON shows job as null and the text shows "none".
  if (s.jobId == 0) s.jobId.reset();
  if (const auto doc = r.Text(ex::kJobInformation, ex::key::kDocName))
    if (const auto decoded = ex::DecodeDocName(*doc); decoded && !decoded->empty()) s.docName = Utf16ToUtf8(*decoded);
  s.jobCancelled = r.Number(ex::kJobInformation, ex::key::kJobCancel).value_or(0) != 0;
  s.page = r.Number(ex::kJobInformation, ex::key::kPageNumber);
  s.paperSize = r.Number(ex::kJobInformation, ex::key::kPaperSize);
  s.paperType = r.Number(ex::kJobInformation, ex::key::kPaperType);
  s.lifeCounter = r.Number(ex::kJobInformation, ex::key::kLifeCounter);
  s.engineCount = r.Number(ex::kJobInformation, ex::key::kEngineCount);
  s.serialNumber = r.Text(ex::kJobInformation, ex::key::kPrinterSerialNumber);
  s.firmware = r.Text(ex::kJobInformation, ex::key::kFirmwareVer);
  s.engineFirmware = r.Text(ex::kJobInformation, ex::key::kEngineFwNumber);
  s.memory = r.Text(ex::kJobInformation, ex::key::kMemSize);
  s.driverVersion = r.Text(ex::kPrinterInformation, ex::key::kDriverVersion);
  return s;
}

// Splits the 32-bit value: the low 16 bits are the code and the high 16 bits the detail, so
// 0x00030005 gives code 5 and detail 3.
Json StatusJson(uint32_t value) {
  const ex::StatusWords words = ex::WordsOf(value);
  return {{"code", value & 0xFFFF},
          {"detail", value >> 16},
          {"text", words.message},
          {"problem", words.kind == ex::StatusWords::Kind::Problem},
          {"waitsForContinue", words.waitsForContinue}};
}

// Null when the value is absent; otherwise the code and the name looked up with the code narrowed
// to int.
Json CodeAndName(const std::optional<long>& code, std::string_view (*name)(int)) {
  if (!code) return nullptr;
  return {{"code", *code}, {"name", name(static_cast<int>(*code))}};
}

void PrintJson(const std::filesystem::path& file, const Status& s) {
  Json status = nullptr;
  if (s.printerStatus) status = StatusJson(*s.printerStatus);
  Json job = nullptr;
  // The document name is only shown inside a job, so a name without a job id is not printed.
  if (s.jobId) job = {{"id", *s.jobId}, {"name", OrNull(s.docName)}};
  WriteJson(std::cout, {{"file", file.string()},
                        {"printerName", OrNull(s.printerName)},
                        {"printerStatus", status},
                        {"tonerLow", s.tonerLow},
                        {"tonerRemaining", OrNull(s.tonerRemain)},
                        {"job", job},
                        {"lastJobCancelled", s.jobCancelled},
                        {"page", OrNull(s.page)},
                        {"paperSize", CodeAndName(s.paperSize, ex::PaperSizeName)},
                        {"paperType", CodeAndName(s.paperType, ex::PaperTypeName)},
                        {"lifeCounter", OrNull(s.lifeCounter)},
                        {"engineCount", OrNull(s.engineCount)},
                        {"serialNumber", OrNull(s.serialNumber)},
                        {"firmware", OrNull(s.firmware)},
                        {"engineFirmware", OrNull(s.engineFirmware)},
                        {"memory", OrNull(s.memory)},
                        {"driverVersion", OrNull(s.driverVersion)}});
}

void PrintText(const Status& s) {
  // Pads each label with spaces to 16 columns so that all the values line up after it.
  const auto line = [](const char* label, const std::string& value) {
    std::cout << label << std::string(16 - std::string_view(label).size(), ' ') << value << '\n';
  };
  const auto orUnknown = [](const std::optional<std::string>& v) { return v.value_or("unknown"); };
  const auto number = [](const std::optional<long>& v) { return v ? std::to_string(*v) : "unknown"; };
  line("Printer:", orUnknown(s.printerName));
  line("Status:", s.printerStatus ? ex::WordsOf(*s.printerStatus).message : "unknown");
  line("Toner:", (s.tonerRemain ? std::to_string(*s.tonerRemain) + "% left" : "unknown") +
                     (s.tonerLow ? ", toner low" : ""));
  // The cancellation note appears only when there is no current job.
  line("Job:", s.jobId ? std::to_string(*s.jobId) + (s.docName ? " \"" + *s.docName + "\"" : "")
                       : std::string("none") + (s.jobCancelled ? " (the last job was cancelled)" : ""));
  line("Page:", number(s.page));
  line("Paper:", (s.paperSize ? std::string(ex::PaperSizeName(static_cast<int>(*s.paperSize))) : "unknown") +
                     ", " + (s.paperType ? std::string(ex::PaperTypeName(static_cast<int>(*s.paperType))) : "unknown"));
  line("Counters:", "life " + number(s.lifeCounter) + ", engine " + number(s.engineCount));
  line("Serial number:", orUnknown(s.serialNumber));
  line("Firmware:", orUnknown(s.firmware) + " (engine " + orUnknown(s.engineFirmware) + ")");
  line("Memory:", orUnknown(s.memory));
  line("Driver:", orUnknown(s.driverVersion));
}

// A missing file is not a failure: the command exits 0 and reports no status, as null in JSON.
int Run(bool json) {
  const std::filesystem::path file = ex::FilePath();
  std::error_code ec;
  // With an error_code, a path that cannot be examined reads as not existing instead of throwing,
  // and is reported the same way as a missing file.
  if (!std::filesystem::exists(file, ec)) {
    if (json) {
      WriteJson(std::cout, {{"file", file.string()}, {"status", nullptr}});
    } else {
      std::cout << "no status yet: no job has run (" << file.string() << " does not exist)\n";
    }
    return 0;
  }
  // Anyone may put something in the shared folder: say what is there instead of showing no status.
  if (const auto failure = CheckRegularFile(file, FileOrigin::Shared)) return Fail(file.string() + ": " + failure->reason);
  const Status status = ReadStatus(file);
  // Both printers read the same Status, so the text and JSON forms show the same values.
  json ? PrintJson(file, status) : PrintText(status);
  return 0;
}

// The flag is bound to a shared bool that the returned action owns, so the value CLI11 sets during
// parsing is still there when the action runs.
Action Define(CLI::App& command) {
  auto json = std::make_shared<bool>(false);
  command.add_flag("--json", *json, "print the status as JSON");
  return [json] { return Run(*json); };
}

const Registrar reg({"status", "show the printer's status from the status exchange file", &Define});

}  // namespace
}  // namespace marvo::cli
