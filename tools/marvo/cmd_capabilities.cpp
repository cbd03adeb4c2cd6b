// marvo capabilities: what the printer interface library answers applications that ask what a
// printer can do (papers, bins, resolutions, copies, ...), one capability or all of them.
#include <nlohmann/json.hpp>

#include <iostream>

#include "base/le.h"
#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "pi/device_capabilities.h"
#include "print_job.h"

namespace marvo::cli {
namespace {

using Json = nlohmann::ordered_json;
using pi::CapabilityOutput;

// The list a capability wrote, item by item.
Json Items(const pi::Capability& c, const pi::CapabilityAnswer& answer) {
  // Each output kind packs its items at a fixed stride, and item i starts at stride times i: Words
  // are 2 bytes, Pairs 8 bytes (two 32-bit values), Names24 48 bytes (24 UTF-16 units) and Names64
  // 128 bytes.
  Json items = Json::array();
  const std::span<const uint8_t> out = answer.output;
  // Reads at most `chars` UTF-16 units from byte `at` and stops at the first zero unit, so a name
  // that fills all 24 or 64 units without a terminator is still read whole.
  auto text = [&](size_t at, size_t chars) {
    std::u16string s;
    for (size_t i = 0; i < chars && le::U16(out, at + 2 * i) != 0; ++i) s += static_cast<char16_t>(le::U16(out, at + 2 * i));
    return Utf16ToUtf8(s);
  };
  // The answer's value is the item count; a negative value gives no items instead of a huge
  // size_t, so -1 gives a count of 0.
  const size_t count = answer.value > 0 ? static_cast<size_t>(answer.value) : 0;
  for (size_t i = 0; i < count; ++i) {
    switch (c.output) {
      case CapabilityOutput::Words: items.push_back(le::U16(out, 2 * i)); break;
      case CapabilityOutput::Pairs: items.push_back({le::I32(out, 8 * i), le::I32(out, 8 * i + 4)}); break;
      case CapabilityOutput::Names24: items.push_back(text(48 * i, 24)); break;
      case CapabilityOutput::Names64: items.push_back(text(128 * i, 64)); break;
      // Any other output kind adds no item for this index.
      default: break;
    }
  }
  return items;
}

struct Options {
  std::string printer = kDefaultPrinter;
  std::string capability;
  bool json = false;
};

int Run(const Options& o) {
  // Every known capability is asked by default; a named one narrows the list to just that one.
  std::vector<pi::Capability> asked(pi::kCapabilities.begin(), pi::kCapabilities.end());
  if (!o.capability.empty()) {
    const std::string& word = o.capability;
    auto found = pi::FindCapability(word);
    // A word that is no capability name is tried as a number, but only when it is all digits and
    // at most five of them, which keeps std::stoi from throwing; "18" looks up capability 18.
    if (!found && !word.empty() && word.find_first_not_of("0123456789") == std::string::npos && word.size() < 6) {
      found = pi::FindCapability(static_cast<uint16_t>(std::stoi(word)));
    }
    if (!found) return Fail("unknown capability '" + word + "' (see 'marvo capabilities' for the list)");
    asked = {*found};
  }

  PrinterSession printer(o.printer);
  Json all = Json::object();
  for (const pi::Capability& c : asked) {
    const auto answer = pi::DeviceCapability(printer.Handle(), printer.Info().printerName, c.number, true, std::nullopt);
    Json j{{"number", c.number}, {"value", answer.value}};
    // Items are listed only for output kinds that carry a list, and only when the answer reports a
    // positive count.
    if (c.output != CapabilityOutput::None && c.output != CapabilityOutput::Zero && answer.value > 0) {
      j["items"] = Items(c, answer);
    }
    // ordered_json keeps insertion order, so both outputs follow the order of kCapabilities.
    all[std::string(c.name)] = std::move(j);
  }
  if (o.json) {
    std::cout << all.dump(2) << '\n';
    return 0;
  }
  for (const auto& [name, j] : all.items()) {
    std::cout << name << " (" << j["number"] << ") = " << j["value"];
    if (j.contains("items")) {
      std::cout << ':';
      // A pair is printed as WIDTHxHEIGHT, so [100, 200] shows as 100x200; every other item is
      // printed as its JSON text.
      for (const auto& item : j["items"]) std::cout << ' ' << (item.is_array() ? item[0].dump() + "x" + item[1].dump() : item.dump());
    }
    std::cout << '\n';
  }
  return 0;
}

Action Define(CLI::App& command) {
  auto o = std::make_shared<Options>();
  command.add_option("CAPABILITY", o->capability, "one capability, by name (DC_PAPERS) or number; all without it");
  AddPrinterOption(command, o->printer);
  command.add_flag("--json", o->json, "print the answers as JSON");
  return [o] { return Run(*o); };
}

const Registrar reg({"capabilities", "show what a printer can do, as applications ask it", &Define});

}  // namespace
}  // namespace marvo::cli
