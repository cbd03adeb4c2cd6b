// What the printer interface library answers applications that ask what the printer can do.
#include "pi/device_capabilities.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

#include "base/le.h"
#include "base/utf16.h"
#include "common/print_settings.h"
#include "common/test_printer.h"
#include "pi/custom_papers.h"

namespace marvo::pi {
namespace {

using CapabilitiesEntry = int32_t (*)(HANDLE, const char16_t*, uint32_t, void*, const void*);

// The library is found relative to MARVO_BIN_DIR and opened once per process. A null entry means
// the open or the lookup failed.
CapabilitiesEntry Exported() {
  static void* library = dlopen(MARVO_BIN_DIR "/../lib/libMarvopi.so", RTLD_NOW | RTLD_LOCAL);
  return library ? reinterpret_cast<CapabilitiesEntry>(dlsym(library, "DrvDeviceCapabilities")) : nullptr;
}

class Capabilities : public test::PrinterTest {
 protected:
  CapabilityAnswer Ask(uint16_t capability, bool withOutput = true) {
    // With withOutput false only the count is asked for and output stays unfilled. No input record
    // is passed.
    return DeviceCapability(Printer(), test::kTestPrinter, capability, withOutput, std::nullopt);
  }
  static std::vector<uint16_t> Words(const CapabilityAnswer& a) {
    std::vector<uint16_t> words;
    // Output is read as little-endian 16-bit words; an odd byte at the end is dropped.
    for (size_t at = 0; at + 2 <= a.output.size(); at += 2) words.push_back(le::U16(a.output, at));
    return words;
  }
  static std::vector<std::pair<int32_t, int32_t>> Pairs(const CapabilityAnswer& a) {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // Each pair is two little-endian int32 values, 8 bytes in all.
    for (size_t at = 0; at + 8 <= a.output.size(); at += 8) pairs.emplace_back(le::I32(a.output, at), le::I32(a.output, at + 4));
    return pairs;
  }
  // The zero-terminated text of slot `index` of `chars` characters.
  static std::u16string Slot(const CapabilityAnswer& a, size_t index, size_t chars) {
    std::u16string text;
    // Slot index starts at character index * chars, two bytes per character. Reading stops at the
    // first zero or after chars characters.
    for (size_t i = 0; i < chars && le::U16(a.output, 2 * (index * chars + i)) != 0; ++i) {
      text += static_cast<char16_t>(le::U16(a.output, 2 * (index * chars + i)));
    }
    return text;
  }
  void AddCustom(std::u16string_view name) {
    CustomPaperExchange paper{};
    paper.name.Set(name);
    // The width and length of 100000 and 150000 come back from capability 3 as 1000 and 1500.
    paper.width = 100000;
    paper.length = 150000;
    uint32_t code = 0;
    ASSERT_TRUE(AddCustomPaper(Printer(), paper, code));
  }
};

TEST_F(Capabilities, PapersAreTheBuiltInTableInOrderThenTheCustomOnes) {
  // Capability 2 gives the 24 built-in paper codes, in table order.
  const auto answer = Ask(2);
  EXPECT_EQ(answer.value, 24);
  EXPECT_EQ(Words(answer), (std::vector<uint16_t>{1, 9, 5, 13, 37, 27, 28, 20, 11, 43, 267, 262, 266, 260, 70, 34,
                                                 7, 14, 269, 6, 31, 270, 35, 271}));
  AddCustom(u"Card");
  // Counting alone, with no output, includes the custom paper: 24 + 1 = 25.
  EXPECT_EQ(Ask(2, false).value, 25);
  // The custom paper's code, 272, comes last.
  EXPECT_EQ(Words(Ask(2)).back(), 272);
  const auto sizes = Pairs(Ask(3));
  ASSERT_EQ(sizes.size(), 25u);
  EXPECT_EQ(sizes[1], std::pair(2100, 2970));  // A4 in 0.1 mm
  // The custom paper's pair is its stored size divided by 100.
  EXPECT_EQ(sizes[24], std::pair(1000, 1500));
}

TEST_F(Capabilities, ResolutionsLeaveOutTheDisabledOne) {
  const auto answer = Ask(13);
  // Capability 13 lists three resolutions as x, y pairs; the disabled one is left out.
  EXPECT_EQ(answer.value, 3);
  EXPECT_EQ(Pairs(answer), (std::vector<std::pair<int32_t, int32_t>>{{300, 300}, {600, 600}, {1200, 1200}}));
  // Capability 6 answers the two words 7 and 14.
  EXPECT_EQ(Words(Ask(6)), (std::vector<uint16_t>{7, 14}));
}

TEST_F(Capabilities, PlainValues) {
  const struct {
    uint16_t capability;
    int32_t value;
  } cases[] = {
      {1, 0xEF03},  {4, 984 | (1480 << 16)}, {5, 2160 | (3556 << 16)}, {7, 0},   {8, 220}, {9, 988},
      {10, 0x401},  {11, 0x500},             {15, 1},                  {17, 270}, {18, 999}, {22, 1},
      {26, 16},     {27, 1},                 {30, 0},                  {32, 0},   {99, -1},  {0, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Ask(c.capability).value, c.value) << c.capability;
  const auto dependencies = Ask(14);
  // Capability 14 answers 0 yet still writes one zero word.
  EXPECT_EQ(dependencies.value, 0);
  EXPECT_EQ(dependencies.output, std::vector<uint8_t>(2, 0));  // one zero word
}

TEST_F(Capabilities, NamesNeedTheResourceLibraryOnlyWhenTheyAreWritten) {
  EXPECT_EQ(Ask(16, false).value, 24);  // counted without loading names
  // Asking for names with output fails with 0 while the resource library is not installed.
  EXPECT_EQ(Ask(16).value, 0);
  EXPECT_EQ(Ask(12, false).value, 2);
  EXPECT_EQ(Ask(12).value, 0);
  InstallMarvorc();
  const auto papers = Ask(16);
  ASSERT_EQ(papers.value, 24);
  EXPECT_EQ(Slot(papers, 1, 64), u"A4");
  // Capability 29 writes the same bytes as capability 16.
  EXPECT_EQ(Ask(29).output, papers.output);  // the media ready are the papers
  const auto bins = Ask(12);
  ASSERT_EQ(bins.value, 2);
  EXPECT_EQ(Slot(bins, 0, 24), u"tray");  // no text file installed: the built-in default
  // Two bins of 24 characters at two bytes each: 96 bytes.
  EXPECT_EQ(bins.output.size(), 2u * 24 * 2);
}

TEST_F(Capabilities, ARecordThatCannotBeMergedGetsNoAnswer) {
  std::vector<uint8_t> unknown(kRecordSize, 0);
  WriteHeader(unknown, {0, 0, 100, 0});  // dmSize 100 and no version
  // A header with dmSize 100 and no version cannot be merged, and the answer is -1.
  EXPECT_EQ(DeviceCapability(Printer(), u"", 18, false, std::span<const uint8_t>(unknown)).value, -1);
}

TEST_F(Capabilities, TheEntryPointTakesTheNumberAs16BitsAndFillsTheCallersBuffer) {
  const CapabilitiesEntry entry = Exported();
  ASSERT_NE(entry, nullptr);
  // 0x10002 is taken as its low 16 bits, 2. With no buffer the call returns the count.
  const int32_t count = entry(Printer(), test::kTestPrinter, 0x10002, nullptr, nullptr);
  ASSERT_EQ(count, 24);
  std::vector<uint16_t> codes(static_cast<size_t>(count));
  // The second call writes the 24 codes into the caller's buffer.
  EXPECT_EQ(entry(Printer(), test::kTestPrinter, 2, codes.data(), nullptr), 24);
  EXPECT_EQ(codes[1], 9);
}

}  // namespace
}  // namespace marvo::pi
