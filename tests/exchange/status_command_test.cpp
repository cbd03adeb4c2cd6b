// marvo status, run as a program against a prepared exchange file.
#include <nlohmann/json.hpp>

#include "lm/exchange/exchange_codec.h"
#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_words.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::exchange {
namespace {

// RootTest keeps the exchange file under a temporary root.
class StatusCommandTest : public test::RootTest {};

TEST_F(StatusCommandTest, AMissingFileIsNoStatusYetAndNotAnError) {
  // With no exchange file, status reports that no status exists yet and exits 0 rather than
  // failing.
  auto result = test::RunProgram("marvo", {"status"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("no status yet"), std::string::npos) << result.out;
  result = test::RunProgram("marvo", {"status", "--json"});
  EXPECT_EQ(result.exitCode, 0);
  // In JSON form the missing state appears as a null "status" field.
  EXPECT_TRUE(nlohmann::json::parse(result.out).at("status").is_null()) << result.out;
}

TEST_F(StatusCommandTest, ShowsTheDecodedState) {
  ASSERT_TRUE(EnsureFolders());
  FileAccess file;
  // DocName is stored in the codec's hex form, so the output below shows the decoder and the
  // quotes that survive it.
  const std::pair<const char*, std::string> jobKeys[] = {
      {key::kJobId, "42"},          {key::kDocName, EncodeDocName(u"Q3 \"report\"")},
      {key::kPageNumber, "3"},      {key::kPaperSize, "129"},
      {key::kPaperType, "130"},     {key::kTonerRemain, "85"},
      {key::kLifeCounter, "1234"},  {key::kEngineCount, "1200"},
      {key::kPrinterSerialNumber, "AB12C000001"}, {key::kFirmwareVer, "1.2.3.4"},
  };
  for (const auto& [k, v] : jobKeys) ASSERT_TRUE(file.WriteKey(kJobInformation, k, v));
  ASSERT_TRUE(file.WriteKey(kPrinterInformation, key::kPrinterName, EncodePrinterName(u"Marvo Office")));
  ASSERT_TRUE(file.WriteKey(kLmPrinterStatus, key::kCurrentPrinterStatus, "126"));
  ASSERT_TRUE(file.WriteKey(kLmPrinterStatus, key::kTonerLow, "1"));

  auto result = test::RunProgram("marvo", {"status"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Status 126 is printed as "off or not answering", TonerRemain 85 with TonerLow 1 is combined
  // into one phrase, the document name is shown in quotes with its own quotes left as they are,
  // and paper size 129 with type 130 reads "A4, Thick".
  for (const char* expected : {"Marvo Office", "off or not answering", "85% left, toner low", "42 \"Q3 \"report\"\"", "A4, Thick",
                               "life 1234, engine 1200", "AB12C000001", "1.2.3.4"})
    EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;

  result = test::RunProgram("marvo", {"status", "--json"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json.at("printerName"), "Marvo Office");
  EXPECT_EQ(json.at("printerStatus").at("code"), 126);
  // Code 126 counts as a problem.
  EXPECT_EQ(json.at("printerStatus").at("problem"), true);
  EXPECT_EQ(json.at("job"), nlohmann::json({{"id", 42}, {"name", "Q3 \"report\""}}));
  EXPECT_EQ(json.at("tonerLow"), true);
  EXPECT_EQ(json.at("paperSize"), nlohmann::json({{"code", 129}, {"name", "A4"}}));
  // None of the keys written here give memory, and the JSON has null for it.
  EXPECT_TRUE(json.at("memory").is_null());
}

// The condition the monitor posted last wins over "CurrentPrinterStatus"; a wait for GO counts only
// while its job is under way.
TEST_F(StatusCommandTest, ShowsThePrintersConditionAndAWaitOnlyDuringItsJob) {
  ASSERT_TRUE(EnsureFolders());
  FileAccess file;
  struct Case {
    const char* posted;
    const char* job;
    nlohmann::json status;  // code, problem, waitsForContinue; null for none
    const char* said;
  };
  // The code is the low 16 bits of the posted value, so 8388640 gives 32 and 8585280 gives 64.
  // Code 5 with job 0 is still shown, so only the waits for GO (125 and 35) depend on a job being
  // under way; 125 with job 0 gives no status at all.
  const Case cases[] = {
      {"8388640", "7", {32, true, false}, "Out of paper: load paper in the tray"},  // 0x80 x 65536 + 32
      {"33", "7", {33, true, false}, "Paper jam"},
      {"5", "0", {5, true, false}, "Cover open"},
      {"125", "7", {125, true, true}, "Manual duplex: put the printed sheets back"},
      {"35", "7", {35, true, true}, "Paper mismatch"},
      {"8585280", "7", {64, false, false}, "Ready"},  // 0x83 x 65536 + 64
      {"125", "0", nullptr, "Status:         unknown"},
  };
  for (const Case& c : cases) {
    // CurrentPrinterStatus is set to 125 on every pass, so each expected result can only come from
    // PostedStatus.
    ASSERT_TRUE(file.WriteKey(kLmPrinterStatus, key::kCurrentPrinterStatus, "125"));
    ASSERT_TRUE(file.WriteKey(kLmPrinterStatus, key::kPostedStatus, c.posted));
    ASSERT_TRUE(file.WriteKey(kJobInformation, key::kJobId, c.job));
    const auto text = test::RunProgram("marvo", {"status"});
    EXPECT_NE(text.out.find(c.said), std::string::npos) << c.posted << "\n" << text.out;
    const auto status = nlohmann::json::parse(test::RunProgram("marvo", {"status", "--json"}).out).at("printerStatus");
    if (c.status.is_null()) {
      EXPECT_TRUE(status.is_null()) << c.posted << ": " << status;
      continue;
    }
    // c.status holds code, problem and waitsForContinue, in that order.
    EXPECT_EQ(status.at("code"), c.status[0]) << c.posted;
    EXPECT_EQ(status.at("problem"), c.status[1]) << c.posted;
    EXPECT_EQ(status.at("waitsForContinue"), c.status[2]) << c.posted;
  }
}

TEST_F(StatusCommandTest, UnknownOptionsAreAUsageError) {
  // A misspelled option gives exit code 2, names the option, and points to the command's help.
  const auto result = test::RunProgram("marvo", {"status", "--jsn"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("--jsn"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("marvo status --help"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace marvo::exchange
