#include "statusmon/infopage/info_page.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "base/le_field.h"
#include "common/install_layout.h"
#include "common/print_settings.h"
#include "base/error_text.h"
#include "base/utf16.h"
#include "lm/exchange/exchange_file.h"
#include "platform/gdi/drawing_calls.h"
#include "platform/ipc/process.h"
#include "platform/known_folders.h"
#include "platform/spooler/spooler.h"
#include "statusmon/infopage/host_facts.h"
#include "statusmon/model/sm_texts.h"
#include "statusmon/program/printer_queries.h"

namespace marvo::statusmon {
namespace {

namespace ex = exchange;
namespace fs = std::filesystem;

constexpr std::u16string_view kDocumentName = u"Marvo Information Page";
constexpr std::u16string_view kPrintMode = u"GDI";
// The printer family's USB vendor id, as the page prints it.
constexpr std::u16string_view kUsbVendorId = u"0x2B4C";
constexpr uint32_t kAfterBlankPageMs = 1000;
// How long the page waits for the empty page to reach the printer, and how often it looks.
constexpr uint32_t kBlankPageSentMs = 10000, kQueueLookMs = 100;
constexpr uint32_t kRereadMs = 100;

// Positions on the page, in millimetres.
constexpr double kHeadingLeft = 25, kLabelLeft = 30, kValueOffset = 80;
constexpr double kTitleTop = 25, kBarTop = 38, kBarWidth = 155, kBarHeight = 2, kFirstLineTop = 46;

std::u16string U16(const std::string& text) { return Utf8ToUtf16(text); }

// What the spooler knows of the printer: its port and its default settings.
std::optional<spooler::PrinterInfo2> PrinterInfo(std::u16string_view printer) {
  HANDLE handle = nullptr;
  if (!OpenPrinterW(std::u16string(printer).c_str(), &handle, nullptr)) return std::nullopt;
  auto info = spooler::GetPrinterInfo2(handle);
  ClosePrinter(handle);
  return info;
}

// The printer's default settings, as an application that names no settings prints with.
PrintSettings DefaultSettings(const spooler::PrinterInfo2& info) {
  PrintSettings record;
  InitDefaults(record, info.driverName);
  if (!info.devMode.empty()) MergeSettings(record, std::span<const uint8_t>(info.devMode));
  return record;
}

// A value of [Job Information], read once more after a moment while it reads "0" (the language
// monitor may be writing it).
std::string ReadValue(Host& host, const char* key) {
  const ex::FileAccess exchange;
  std::string value = exchange.ReadText(ex::kJobInformation, key, "0");
  if (value == "0") {
    host.Sleep(kRereadMs);
    value = exchange.ReadText(ex::kJobInformation, key, "0");
  }
  return value;
}

int TextWidth(HDC dc, std::u16string_view text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// A value cut into lines no wider than `width`, at blanks where it can be.
std::vector<std::u16string> Wrapped(HDC dc, std::u16string_view value, int width) {
  std::vector<std::u16string> lines;
  while (!value.empty()) {
    size_t fits = value.size();
    while (fits > 1 && TextWidth(dc, value.substr(0, fits)) > width) --fits;
    if (fits < value.size()) {
      const size_t blank = value.substr(0, fits).find_last_of(u' ');
      if (blank != std::u16string_view::npos && blank > 0) fits = blank + 1;
    }
    lines.emplace_back(value.substr(0, fits));
    while (!lines.back().empty() && lines.back().back() == u' ') lines.back().pop_back();
    value.remove_prefix(fits);
  }
  return lines;
}

// Draws the lines on an open page.
void DrawLines(HDC dc, const std::vector<InfoLine>& lines) {
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  const auto px = [dpi](double mm) { return static_cast<int>(mm * dpi / 25.4 + 0.5); };
  const std::u16string face = u"FONT1";
  HFONT title = CreateFontW(TitleHeight(dpi), 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, face.c_str());
  HFONT text = CreateFontW(TextHeight(dpi), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, face.c_str());
  HFONT heading = CreateFontW(TextHeight(dpi), 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, face.c_str());
  SetBkMode(dc, TRANSPARENT);
  const int lineHeight = TextHeight(dpi) * 3 / 2;
  const int valueWidth = GetDeviceCaps(dc, HORZRES) - px(kLabelLeft + kValueOffset + kHeadingLeft);
  int y = px(kFirstLineTop);
  for (const InfoLine& line : lines) {
    switch (line.kind) {
      case InfoLine::Kind::Title:
        SelectObject(dc, title);
        TextOutW(dc, px(kHeadingLeft), px(kTitleTop), line.label.c_str(), static_cast<int>(line.label.size()));
        PatBlt(dc, px(kHeadingLeft), px(kBarTop), px(kBarWidth), px(kBarHeight), BLACKNESS);
        break;
      case InfoLine::Kind::Heading:
        // A heading stands apart from the lines before it.
        y += lineHeight;
        SelectObject(dc, heading);
        TextOutW(dc, px(kHeadingLeft), y, line.label.c_str(), static_cast<int>(line.label.size()));
        y += lineHeight * 3 / 2;
        break;
      case InfoLine::Kind::Field:
        SelectObject(dc, text);
        TextOutW(dc, px(kLabelLeft), y, line.label.c_str(), static_cast<int>(line.label.size()));
        // A long value (the system's name) goes on over more lines rather than off the page.
        for (const std::u16string& part : Wrapped(dc, line.value, valueWidth)) {
          TextOutW(dc, px(kLabelLeft + kValueOffset), y, part.c_str(), static_cast<int>(part.size()));
          y += lineHeight;
        }
        if (line.value.empty()) y += lineHeight;
        break;
    }
  }
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  for (HFONT font : {title, text, heading}) DeleteObject(font);
}

// Prints one page (empty without lines) as a document; its job's id, or 0 when it failed.
uint32_t PrintDocument(HDC dc, const std::vector<InfoLine>* lines) {
  const std::u16string name(kDocumentName);
  const DOCINFOW info{sizeof(DOCINFOW), name.c_str(), nullptr, nullptr, 0};
  const int job = StartDocW(dc, &info);
  if (job <= 0) return 0;
  if (StartPage(dc) <= 0) {
    AbortDoc(dc);
    return 0;
  }
  if (lines) DrawLines(dc, *lines);
  if (EndPage(dc) <= 0) {
    AbortDoc(dc);
    return 0;
  }
  return EndDoc(dc) > 0 ? static_cast<uint32_t>(job) : 0;
}

// The spooler here is no service: its despooler runs in `marvo despool`, started for the printer
// as the spooler would start sending a queue that got a job.
void SendQueue(std::u16string_view printer) {
  const fs::path marvo = install::FileToUse(install::Deliverable::MarvoCommand);
  if (!platform::StartProgram(marvo, {"despool", "--printer", Utf16ToUtf8(printer)}, SW_HIDE))
    std::cerr << "Marvosm: cannot start " << marvo.string() << " to send the information page: " << LastErrorText()
              << '\n';
}

}  // namespace

std::string CountCode(uint32_t counter, const LocalTime& now, uint8_t random1, uint8_t random2) {
  const uint32_t ms = static_cast<uint32_t>(std::min(now.millisecond, 1000));
  const uint32_t sum = static_cast<uint32_t>(now.second) + ms + static_cast<uint32_t>(now.minute) + counter + 1;
  char code[32];
  std::snprintf(code, sizeof code, "%02X%02X%06X%02X%02X%04X", random1, static_cast<unsigned>(now.minute) & 0xFF,
                sum & 0xFFFFFF, static_cast<unsigned>(now.second) & 0xFF, random2, ms);
  return code;
}

std::vector<InfoLine> InfoPageLines(const InfoFacts& facts, const std::function<std::string(const char*)>& readValue,
                                    const std::function<uint8_t()>& randomByte) {
  using K = InfoLine::Kind;
  const auto heading = [](std::u16string_view key) { return InfoLine{K::Heading, Text(key), {}}; };
  const auto field = [](std::u16string_view key, std::u16string value) { return InfoLine{K::Field, Text(key), value}; };
  const auto counted = [&](const char* key) {
    const uint32_t count = static_cast<uint32_t>(std::strtoul(readValue(key).c_str(), nullptr, 10));
    const uint8_t r1 = randomByte(), r2 = randomByte();
    return U16(CountCode(count, facts.now, r1, r2));
  };
  char date[64];
  const LocalTime& t = facts.now;
  std::snprintf(date, sizeof date, "%02d-%02d-%d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  const std::u16string version = facts.driverVersion.empty() ? Text(u"DRIVER_VERSION") : facts.driverVersion;
  return {
      {K::Title, Text(u"PRINTER_TEST_INFO_PAGE"), {}},
      heading(u"PRINTER_TEST_PAGE_START"),
      field(u"PRINTER_TEST_INFO_CURDATE", U16(date)),
      heading(u"PRINTER_TEST_HOST_INFO"),
      field(u"PRINTER_TEST_INFO_DRIVER_NAME", std::u16string(kDriverName)),
      field(u"PRINTER_TEST_INFO_DRIVER_VER", version),
      field(u"PRINTER_TEST_INFO_OUTPUT_PORT", facts.port),
      field(u"PRINTER_TEST_INFO_OS_VER", U16(facts.osVersion)),
      field(u"PRINTER_TEST_INFO_OS_LANG", U16(facts.osLanguage)),
      field(u"PRINTER_TEST_INFO_CPU", U16(facts.cpu)),
      heading(u"PRINTER_TEST_PRINTER_INFO"),
      field(u"PRINTER_TEST_PRINTER_NAME", facts.printerName),
      field(u"PRINTER_TEST_USB_VENDER", std::u16string(kUsbVendorId)),
      field(u"PRINTER_TEST_INFO_FIRMWARE_VER", U16(readValue(ex::key::kFirmwareVer))),
      field(u"PRINTER_TEST_INFO_JX_VER", U16(readValue(ex::key::kEngineFwNumber))),
      field(u"PRINTER_TEST_INFO_MEMORY", U16(readValue(ex::key::kMemSize))),
      field(u"PRINTER_TEST_INFO_JX_PAGES", counted(ex::key::kEngineCount)),
      field(u"PRINTER_TEST_INFO_PRINT_MODE", std::u16string(kPrintMode)),
      field(u"PRINTER_TEST_INFO_PRODUCT_SN", U16(readValue(ex::key::kPrinterSerialNumber))),
      heading(u"PRINTER_TEST_CONSUME_INFO"),
      field(u"PRINTER_TEST_INFO_TONER_REMAIN", U16(readValue(ex::key::kTonerRemain))),
      field(u"PRINTER_TEST_INFO_XG_PAGES", counted(ex::key::kLifeCounter)),
      heading(u"PRINTER_TEST_PAGE_END"),
  };
}

int TitleHeight(int dpi) { return 150 * dpi / 600; }
int TextHeight(int dpi) { return 100 * dpi / 600; }

void InfoPage::Print(std::u16string_view printer) {
  const std::u16string name(printer);
  // The rendering library where it is installed or built; $MARVO_DRIVER_LIBRARY, when set, names
  // another (the device context reads it when given none).
  std::string looked;
  const auto library = install::Locate(install::Deliverable::Marvodr, &looked);
  const char* chosen = std::getenv("MARVO_DRIVER_LIBRARY");
  if (!library && !(chosen && *chosen)) {
    std::cerr << "Marvosm: the information page is not printed: the rendering library is not installed (looked for "
              << looked << ")\n";
    return;
  }
  const auto info = PrinterInfo(name);
  if (!info) {
    std::cerr << "Marvosm: the information page is not printed: cannot open " << Utf16ToUtf8(name) << ": "
              << LastErrorText() << '\n';
    return;
  }
  const std::u16string driver = chosen && *chosen ? u"" : Utf8ToUtf16(library->string());
  const PrintSettings settings = DefaultSettings(*info);
  HDC dc = CreateDCW(driver.empty() ? nullptr : driver.c_str(), name.c_str(), nullptr,
                     reinterpret_cast<const DEVMODEW*>(BytesOf(settings).data()));
  if (!dc) {
    std::cerr << "Marvosm: the information page is not printed: no device context on " << Utf16ToUtf8(name) << ": "
              << LastErrorText() << '\n';
    return;
  }
  // An empty page first, as a document of its own: sending it has the language monitor read the
  // printer's status record, so the page shows the printer's values as they are now. A printer
  // that does not take it within a while gets the page with the values last known.
  const uint32_t blank = PrintDocument(dc, nullptr);
  bool printed = blank != 0;
  if (printed) {
    SendQueue(name);
    host_.Sleep(kAfterBlankPageMs);
    for (uint32_t waited = 0; waited < kBlankPageSentMs && JobQueued(name, blank); waited += kQueueLookMs)
      host_.Sleep(kQueueLookMs);
    InfoFacts facts{host_.Now(),
                    Utf8ToUtf16(InstalledDriverVersion(platform::KnownFolder(platform::Folder::Windows) / "inf")),
                    info->portName,
                    name,
                    OsVersion(),
                    OsLanguage(),
                    CpuName()};
    std::random_device random;
    const auto lines = InfoPageLines(
        facts, [this](const char* key) { return ReadValue(host_, key); },
        [&random] { return static_cast<uint8_t>(random()); });
    printed = PrintDocument(dc, &lines) != 0;
  }
  if (!printed)
    std::cerr << "Marvosm: the information page is not printed on " << Utf16ToUtf8(name) << ": " << LastErrorText()
              << '\n';
  DeleteDC(dc);
  if (printed) SendQueue(name);
}

}  // namespace marvo::statusmon
