// marvo status, run as a program against a prepared exchange file.
#include <nlohmann/json.hpp>

#include "lm/exchange/exchange_codec.h"
#include "lm/exchange/exchange_file.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::exchange {
namespace {

class StatusCommandTest : public test::RootTest {};

TEST_F(StatusCommandTest, AMissingFileIsNoStatusYetAndNotAnError) {
  auto result = test::RunProgram("marvo", {"status"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("no status yet"), std::string::npos) << result.out;
  result = test::RunProgram("marvo", {"status", "--json"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(nlohmann::json::parse(result.out).at("status").is_null()) << result.out;
}

TEST_F(StatusCommandTest, ShowsTheDecodedState) {
  ASSERT_TRUE(EnsureFolders());
  FileAccess file;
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
  for (const char* expected : {"Marvo Office", "offline", "85% left, toner low", "42 \"Q3 \"report\"\"", "A4, Thick",
                               "life 1234, engine 1200", "AB12C000001", "1.2.3.4"})
    EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;

  result = test::RunProgram("marvo", {"status", "--json"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json.at("printerName"), "Marvo Office");
  EXPECT_EQ(json.at("printerStatus"), nlohmann::json({{"code", 126}, {"text", "offline"}}));
  EXPECT_EQ(json.at("job"), nlohmann::json({{"id", 42}, {"name", "Q3 \"report\""}}));
  EXPECT_EQ(json.at("tonerLow"), true);
  EXPECT_EQ(json.at("paperSize"), nlohmann::json({{"code", 129}, {"name", "A4"}}));
  EXPECT_TRUE(json.at("memory").is_null());
}

TEST_F(StatusCommandTest, UnknownOptionsAreAUsageError) {
  const auto result = test::RunProgram("marvo", {"status", "--jsn"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("--jsn"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("marvo status --help"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace marvo::exchange
