/*
 * Tests the exchange codec and the shared exchange file. The codec writes printer names as
 * four-digit hex groups closed by a "0000" group and document names as unpadded hex groups, and
 * decodes both in either letter case. FileAccess reads and writes sections and keys under
 * RootTest's temporary root, returns defaults when the file is missing, and refuses input that
 * would add lines. WriteAndVerify is driven through the Access interface by a fake that drops
 * writes. Two forked processes writing at once check that neither loses the other's keys.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include "base/last_error.h"
#include "lm/exchange/exchange_codec.h"
#include "lm/exchange/exchange_file.h"
#include "support/temp_root.h"

namespace marvo::exchange {
namespace {

TEST(ExchangeCodecTest, PrinterNameRoundTripsInBothCases) {
  // Each UTF-16 unit becomes four hex digits and a hyphen, ending with a "0000" group: "P1" gives
  // 0050-0031-0000.
  EXPECT_EQ(EncodePrinterName(u"P1"), "0050-0031-0000");
  EXPECT_EQ(EncodePrinterName(u"Marvo \u00e9", HexCase::Lower), "004d-0061-0072-0076-006f-0020-00e9-0000");
  // The non-ASCII names cover units above 0x7F and above 0xFF; the lower-case encodings decode to
  // the same name.
  for (const std::u16string name : {u"Olvane Marvo", u"Büro \u4e2d", u"abc"}) {
    EXPECT_EQ(DecodePrinterName(EncodePrinterName(name)), name);
    EXPECT_EQ(DecodePrinterName(EncodePrinterName(name, HexCase::Lower)), name);
  }
}

TEST(ExchangeCodecTest, IncompleteOrForeignPrinterNamesAreNotTaken) {
  // The first value is exactly the encoding of u"P1" and is still refused, so the round-trip names
  // above are all at least three units long.
  const char* rejected[] = {
      "0050-0031-0000",          // 14 bytes: too short to be taken
      "0050-0031-0032-",         // no closing 0000
      "0050-0031-0032-000",      // cut in the middle of the end mark
      "0050-00G1-0032-0000",     // not hexadecimal
      "0050+0031-0032-0000",     // group not closed by a hyphen
      "0050-0031-0032-X0000",    // groups out of step
  };
  for (const char* value : rejected) EXPECT_EQ(DecodePrinterName(value), std::nullopt) << value;
}

TEST(ExchangeCodecTest, DocumentNameGroupsHaveNoLeadingZeros) {
  // Groups carry no padding and are upper case: U+4E2D gives "4E2D" and the newline 0x0A gives
  // "A", each followed by a hyphen.
  EXPECT_EQ(EncodeDocName(u"Ab"), "41-62-");
  EXPECT_EQ(EncodeDocName(u"\u4e2d\n"), "4E2D-A-");
  EXPECT_EQ(DecodeDocName("41-62-"), u"Ab");
  // A single zero group decodes to an empty name; a group that is not hex makes the whole name
  // nullopt.
  EXPECT_EQ(DecodeDocName("0000-"), u"");
  EXPECT_EQ(DecodeDocName("41-zz-"), std::nullopt);
}

TEST(ExchangeCodecTest, PaperCodesHaveTheirNames) {
  EXPECT_EQ(PaperSizeName(129), "A4");
  EXPECT_EQ(PaperSizeName(156), "B6");
  // Codes without a name share the fallback "Unknown" for sizes, while the paper type fallback
  // below is the string "Unknow".
  EXPECT_EQ(PaperSizeName(146), "Unknown");
  EXPECT_EQ(PaperSizeName(12), "Unknown");
  EXPECT_EQ(PaperTypeName(136), "Label");
  EXPECT_EQ(PaperTypeName(137), "Unknow");
}

class ExchangeFileTest : public test::RootTest {};

TEST_F(ExchangeFileTest, LivesInTheSharedDataFolderOpenToEveryone) {
  // FilePath and FolderPath resolve under root_, so the test never touches the real system folder.
  EXPECT_EQ(FilePath(), root_.Path() / "ProgramData/Olvane/Marvo/Marvosm.dat");
  ASSERT_TRUE(EnsureFolders());
  for (const auto& folder : {FolderPath(), FolderPath().parent_path()})
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms::all) << folder;
  EXPECT_TRUE(EnsureFolders());  // existing folders are fine
}

TEST_F(ExchangeFileTest, AMissingFileReadsAsDefaults) {
  // EnsureFolders is never called here, so no file exists and each read returns its default.
  FileAccess file;
  EXPECT_EQ(file.ReadInt(kLmPrinterStatus, key::kTonerLow, 0), 0);
  EXPECT_EQ(file.ReadInt(kJobInformation, key::kPageNumber, 0), 0);
  EXPECT_EQ(file.ReadInt(kButtonEvent, key::kContinueGo, 0), 0);
  EXPECT_EQ(file.ReadText(kPrinterInformation, key::kPrinterName, "none"), "none");
  EXPECT_EQ(ReadPrinterName(FilePath()), std::nullopt);
}

TEST_F(ExchangeFileTest, WritesLandAsAnsiTextAndReadBack) {
  ASSERT_TRUE(EnsureFolders());
  FileAccess file;
  ASSERT_TRUE(file.WriteKey(kPrinterInformation, key::kPrinterName, EncodePrinterName(u"Marvo 1")));
  ASSERT_TRUE(file.WriteKey(kJobInformation, key::kJobId, "42"));
  EXPECT_EQ(ReadPrinterName(FilePath()), u"Marvo 1");
  EXPECT_EQ(file.ReadInt(kJobInformation, "jobid", -1), 42);
  // The last argument gives room for two characters; one character and the terminator fit, so "42"
  // comes back as "4".
  EXPECT_EQ(file.ReadText(kJobInformation, key::kJobId, "", 2), "4");  // cut as the platform call cuts
}

TEST_F(ExchangeFileTest, NamesAndValuesThatWouldAddLinesAreRefused) {
  ASSERT_TRUE(EnsureFolders());
  FileAccess file;
  // The six cases are a newline or carriage return in a value, '=' in a key, ']' in a section, and
  // an empty section or key.
  const std::array<std::array<const char*, 3>, 6> refused = {{
      {kButtonEvent, key::kContinueGo, "1\n[LM Printer Status]\nTonerLow=1"},
      {kButtonEvent, key::kContinueGo, "1\r"},
      {kButtonEvent, "Continue=Go", "1"},
      {"Button] Event", key::kContinueGo, "1"},
      {"", key::kContinueGo, "1"},
      {kButtonEvent, "", "1"},
  }};
  for (const auto& [section, k, value] : refused) {
    EXPECT_FALSE(file.WriteKey(section, k, value)) << section << "/" << k << "=" << value;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // Since the file was never created, the checks run before anything is written.
  EXPECT_FALSE(std::filesystem::exists(FilePath()));
}

// Stands for a route on which writes sometimes do not land.
class FlakyAccess final : public Access {
 public:
  // lostWrites is how many of the first writes report success but store nothing.
  explicit FlakyAccess(int lostWrites) : lost_(lostWrites) {}
  // Every call is counted. While lost_ is above zero, the call only decrements it, so the value
  // read back stays unchanged.
  bool WriteKey(std::string_view, std::string_view, std::string_view value) override {
    ++writes;
    if (lost_ > 0) return --lost_, true;
    value_ = std::stoi(std::string(value));
    return true;
  }
  int32_t ReadInt(std::string_view, std::string_view, int32_t defaultValue) override {
    // A lost write leaves the read at the default, which is how WriteAndVerify tells that a write
    // did not land.
    return value_.value_or(defaultValue);
  }
  int writes = 0;

 private:
  int lost_;
  std::optional<int32_t> value_;
};

TEST(WriteAndVerifyTest, RewritesUntilTheValueLandsOrTheRewritesRunOut) {
  // The fields are lostWrites, rewrites, the expected result and the expected write count. The
  // counts show one first write plus up to `rewrites` more: with 2 lost writes and 1 rewrite, both
  // writes are lost and the call fails after 2 writes; with 5 lost and 10 allowed, the sixth write
  // lands.
  struct Case {
    int lostWrites, rewrites;
    bool landed;
    int writes;
  } cases[] = {{0, 1, true, 1}, {1, 1, true, 2}, {2, 1, false, 2}, {5, 10, true, 6}};
  for (const auto& c : cases) {
    FlakyAccess access(c.lostWrites);
    // The value 1 differs from the default 0, so a dropped write is noticed; a zero delay keeps
    // the retries instant.
    EXPECT_EQ(WriteAndVerify(access, kButtonEvent, key::kContinueGo, 1, 0, c.rewrites, std::chrono::milliseconds(0)),
              c.landed);
    EXPECT_EQ(access.writes, c.writes);
  }
}

TEST_F(ExchangeFileTest, TwoProcessesWritingDifferentKeysLoseNone) {
  ASSERT_TRUE(EnsureFolders());
  constexpr int kWrites = 200;
  const char* sections[] = {kLmPrinterStatus, kButtonEvent};
  std::vector<pid_t> children;
  for (const char* section : sections) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FileAccess file;
      bool ok = true;
      // Keys cycle through Key0 to Key19, so the last value written to Key k is 180 + k, which is
      // kWrites - 20 + k.
      for (int i = 0; i < kWrites; ++i) ok &= file.WriteKey(section, "Key" + std::to_string(i % 20), std::to_string(i));
      // _exit skips atexit handlers and static destructors, which the parent's test framework
      // owns.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  FileAccess file;
  // Each section must hold its own child's last values, so neither child's rewrite of the file
  // dropped the other's keys.
  for (const char* section : sections)
    for (int k = 0; k < 20; ++k)
      EXPECT_EQ(file.ReadInt(section, "Key" + std::to_string(k), -1), kWrites - 20 + k) << section << k;
}

}  // namespace
}  // namespace marvo::exchange
