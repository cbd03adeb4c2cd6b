// marvo printers: lists the printers of this machine with their port, driver and status: the
// spooler's, and the problem the language monitor last reported for the printer it printed on.
#include <iostream>
#include <string>

#include "base/error_text.h"
#include "base/utf16.h"
#include "command.h"
#include "json.h"
#include "lm/exchange/exchange_codec.h"
#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_words.h"
#include "print_job.h"
#include "platform/known_folders.h"
#include "platform/spooler/spooler.h"

namespace marvo::cli {
namespace {

// The status bits as words; a printer without any is ready.
std::string StatusText(uint32_t status) {
  static constexpr std::pair<uint32_t, const char*> kWords[] = {
      {PRINTER_STATUS_PAUSED, "paused"},
      {PRINTER_STATUS_ERROR, "error"},
      {PRINTER_STATUS_PAPER_JAM, "paper jam"},
      {PRINTER_STATUS_PAPER_OUT, "paper out"},
      {PRINTER_STATUS_PAPER_PROBLEM, "paper problem"},
      {PRINTER_STATUS_OFFLINE, "offline"},
      {PRINTER_STATUS_BUSY, "busy"},
      {PRINTER_STATUS_PRINTING, "printing"},
      {PRINTER_STATUS_WARMING_UP, "warming up"},
      {PRINTER_STATUS_TONER_LOW, "toner low"},
      {PRINTER_STATUS_USER_INTERVENTION, "user intervention"},
      {PRINTER_STATUS_DOOR_OPEN, "door open"},
  };
  std::string text;
  for (const auto& [bit, word] : kWords) {
    if (status & bit) text += (text.empty() ? "" : ", ") + std::string(word);
  }
  return text.empty() ? "ready" : text;
}

// What the language monitor last told of the printer it printed on (the exchange file names it),
// when that is a problem: "Out of paper: load paper in the tray".
struct MonitorReport {
  std::optional<std::u16string> printer;
  std::optional<std::string> problem;
};

MonitorReport ReadMonitorReport() {
  const exchange::FileAccess file;
  const auto condition = exchange::ReadPrinterCondition(file);
  if (!condition) return {};
  const exchange::StatusWords words = exchange::WordsOf(*condition);
  if (words.kind != exchange::StatusWords::Kind::Problem) return {};
  return {exchange::ReadPrinterName(file.File()), words.message};
}

// The spooler's status in words, with the monitor's problem for the printer it names.
std::string StateOf(const spooler::PrinterInfo2& p, const MonitorReport& report) {
  const std::string state = StatusText(p.status);
  if (!report.problem || !report.printer || !EqualsNoCase(*report.printer, p.printerName)) return state;
  return p.status ? state + "; " + *report.problem : *report.problem;
}

int Run(bool json) {
  const auto printers = spooler::EnumPrinterInfo2();
  if (!printers) {
    const auto registry = platform::KnownFolder(platform::Folder::Registry);
    return Fail("cannot read the printers from the registry in " + registry.string() + ": " + LastErrorText());
  }
  const MonitorReport report = ReadMonitorReport();
  if (json) {
    Json list = Json::array();
    for (const auto& p : *printers) {
      list.push_back({{"name", Utf16ToUtf8(p.printerName)},
                      {"port", Utf16ToUtf8(p.portName)},
                      {"driver", Utf16ToUtf8(p.driverName)},
                      {"status", p.status},
                      {"state", StateOf(p, report)}});
    }
    WriteJson(std::cout, list);
    return 0;
  }
  if (printers->empty()) {
    std::cerr << "marvo: no printers yet; \"" << kDefaultPrinter
              << "\" is added on the printer simulator when a command first uses it (marvo print FILE)\n";
  }
  for (const auto& p : *printers) {
    std::cout << Utf16ToUtf8(p.printerName) << '\t' << Utf16ToUtf8(p.portName) << '\t' << Utf16ToUtf8(p.driverName)
              << '\t' << StateOf(p, report) << '\n';
  }
  return 0;
}

Action Define(CLI::App& command) {
  auto json = std::make_shared<bool>(false);
  command.add_flag("--json", *json, "print the printers as JSON");
  return [json] { return Run(*json); };
}

Registrar reg({"printers", "list the printers with their port, driver and status", &Define});

}  // namespace
}  // namespace marvo::cli
