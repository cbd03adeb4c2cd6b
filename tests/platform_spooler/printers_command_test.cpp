// `marvo printers` lists the printers of the machine, one per line or as JSON.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include "spooler_fixture.h"
#include "support/run_program.h"

namespace marvo::spooler {
namespace {

using test::RunProgram;
using test::SpoolerTest;

// With no printers, the text form prints nothing and the JSON form prints an empty array; both
// exit with 0.
TEST_F(SpoolerTest, PrintersCommandListsNothingWithoutPrinters) {
  const auto result = RunProgram("marvo", {"printers"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const auto json = RunProgram("marvo", {"printers", "--json"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::array());
}

TEST_F(SpoolerTest, PrintersCommandListsNamePortDriverAndStatus) {
  // The quotes in the name appear unchanged in the text output and must be escaped for the JSON to
  // parse.
  HANDLE printer = Add(u"Olvane Marvo \"2\"");
  // Pausing through level 0 makes this printer's state paused and its JSON status 1.
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
  ClosePrinter(Add(u"Annex"));
  ClosePrinter(printer);

  const auto result = RunProgram("marvo", {"printers"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // One tab-separated line per printer: name, port, driver, state. Annex, added second, is listed
  // first.
  EXPECT_EQ(result.out,
            "Annex\tUSB001\tOlvane Marvo\tready\n"
            "Olvane Marvo \"2\"\tUSB001\tOlvane Marvo\tpaused\n");
  const auto json = RunProgram("marvo", {"printers", "--json"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::parse(R"([
      {"name": "Annex", "port": "USB001", "driver": "Olvane Marvo", "status": 0, "state": "ready"},
      {"name": "Olvane Marvo \"2\"", "port": "USB001", "driver": "Olvane Marvo", "status": 1, "state": "paused"}
  ])"));
  const auto bad = RunProgram("marvo", {"printers", "--bogus"});
  // An unknown option exits with 2 and writes a message to stderr.
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err, "");
}

TEST_F(SpoolerTest, PrintersCommandSaysWhyWhenTheRegistryCannotBeRead) {
  setenv("MARVO_ROOT", "/proc/1/no-such-root", 1);  // a folder nobody can create
  const auto result = RunProgram("marvo", {"printers"});
  // The fixture's root is restored before any assertion can end the test early.
  setenv("MARVO_ROOT", root_.Path().c_str(), 1);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("cannot read the printers"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace marvo::spooler
