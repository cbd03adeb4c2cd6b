#pragma once
// The information page: one page about the host, the driver and the printer, drawn through the
// application device context on the printer the status monitor follows, so that it travels through
// the renderer, the spooler and the language monitor like any document.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "statusmon/program/services.h"

namespace marvo::statusmon {

// One line of the page: a heading (no value) or a label with its value.
struct InfoLine {
  enum class Kind { Title, Heading, Field };
  Kind kind = Kind::Field;
  std::u16string label, value;
};

// What the page says about the printer and the computer.
struct InfoFacts {
  LocalTime now;
  std::u16string driverVersion;
  std::u16string port;
  std::u16string printerName;
  std::string osVersion, osLanguage, cpu;
};

// The lines in page order. The printer's values come from [Job Information] of the exchange file
// through `readValue` ("0" when missing); the two counters are printed as count codes.
std::vector<InfoLine> InfoPageLines(const InfoFacts& facts, const std::function<std::string(const char* key)>& readValue,
                                    const std::function<uint8_t()>& randomByte);

// A counter as the page prints it, never in plain: a random byte, the minute, (second +
// millisecond + minute + counter + 1) in six digits, the second, another random byte and the
// millisecond (at most 1000), all upper-case hexadecimal: 18 characters.
std::string CountCode(uint32_t counter, const LocalTime& now, uint8_t random1, uint8_t random2);

// The status monitor's "Print info page": draws the page on the printer, then has the spooler send
// the printer's queue. Failures are told on the standard error; the page is simply not printed.
class InfoPage final : public InfoPagePrinter {
 public:
  explicit InfoPage(Host& host) : host_(host) {}
  void Print(std::u16string_view printer) override;

 private:
  Host& host_;
};

// The page's text heights in device pixels at a resolution: 150 for the title and 100 for the
// rest at 600 dpi, in proportion at the others.
int TitleHeight(int dpi);
int TextHeight(int dpi);

}  // namespace marvo::statusmon
