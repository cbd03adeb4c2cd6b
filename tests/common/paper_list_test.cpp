/*
 * Covers the custom paper store and the paper list built from it. The offline tests decode both
 * record sizes, always encode the 64-bit size, refuse malformed stores, cut long names, choose the
 * next free custom code, and select or validate a paper in a settings record. Against a test
 * printer, the tests check the built-in list, names taken from the resource library, and the round
 * trips of custom papers and device options through printer data. Records are built byte by byte
 * with le::PutU32 and le::PutU16, so the expected layout does not depend on the encoder under
 * test.
 */
#include "common/paper_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/le.h"
#include "common/custom_paper_store.h"
#include "common/device_options.h"
#include "common/paper_tables.h"
#include "common/test_printer.h"

namespace marvo {
namespace {

using test::PrinterTest;

// One custom record written by hand at the offsets of a 32-bit (shift 0) or 64-bit (shift 8) build.
std::vector<uint8_t> StoredRecord(size_t shift, uint32_t code, uint32_t width, uint32_t length,
                                  std::u16string_view name) {
  // Records are 100 or 112 bytes long, and every field from offset 8 on moves by the shift. In the
  // 100-byte form the name runs from offset 36 to the end, which is 32 UTF-16 units. Bytes left
  // unwritten stay zero and end the name.
  std::vector<uint8_t> r(shift ? 112 : 100);
  le::PutU32(r, 8 + shift, width);
  le::PutU32(r, 12 + shift, length);
  le::PutU32(r, 16 + shift, 3);
  le::PutU32(r, 20 + shift, code);
  le::PutU32(r, 24 + shift, width);
  le::PutU32(r, 28 + shift, length);
  le::PutU32(r, 32 + shift, code);
  for (size_t i = 0; i < name.size(); ++i) le::PutU16(r, 36 + shift + 2 * i, name[i]);
  return r;
}

// Joins records end to end, the way a store holds several records.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> records) {
  std::vector<uint8_t> all;
  for (const auto& r : records) all.insert(all.end(), r.begin(), r.end());
  return all;
}

// Sets code and listCode to the same value. Width and length keep their defaults, which the code
// tests do not need.
CustomPaperRecord Custom(uint32_t code, std::u16string name = u"") {
  CustomPaperRecord r;
  r.code = r.listCode = code;
  r.name = std::move(name);
  return r;
}

// The ASSERT returns only from this helper. A failed store write fails the test, but the caller's
// code still runs.
void Store(HANDLE printer, std::span<const uint8_t> bytes) {
  ASSERT_EQ(spooler::SetPrinterData(printer, kCustomPaperKey, kCustomPaperValue, registry::BinaryValue(bytes)),
            ERROR_SUCCESS);
}

TEST(CustomPaperStore, ReadsBothWordSizesAndWritesThe64BitForm) {
  // Both record sizes must decode to the same records, and encoding always produces the 112-byte
  // form, so a 100-byte store comes back in the 64-bit layout. The second name is 31 characters,
  // the longest that is kept.
  for (const size_t shift : {size_t{0}, size_t{8}}) {
    const auto store = Join({StoredRecord(shift, 272, 100000, 150000, u"Card"),
                             StoredRecord(shift, 273, 90000, 200000, u"Long strip of paper with a name")});
    const auto records = DecodeCustomPapers(store);
    ASSERT_TRUE(records) << shift;
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].name, u"Card");
    EXPECT_EQ((*records)[0].width, 100000u);
    EXPECT_EQ((*records)[1].length, 200000u);
    EXPECT_EQ((*records)[1].code, 273u);
    EXPECT_EQ((*records)[1].listCode, 273u);
    EXPECT_EQ(EncodeCustomPapers(*records),
              Join({StoredRecord(8, 272, 100000, 150000, u"Card"),
                    StoredRecord(8, 273, 90000, 200000, u"Long strip of paper with a name")}));
  }
  // 28 records of 100 bytes are also 25 of 112: the custom mark tells the forms apart.
  std::vector<uint8_t> ambiguous;
  // 28 * 100 = 2800 = 25 * 112, so the length alone cannot choose the form, and the decoder must
  // find 28 records.
  for (int i = 0; i < 28; ++i) ambiguous = Join({ambiguous, StoredRecord(0, 272 + i, 100000, 150000, u"P")});
  ASSERT_EQ(DecodeCustomPapers(ambiguous)->size(), 28u);
}

TEST(CustomPaperStore, RefusesBytesOfNeitherForm) {
  // 50 bytes is a multiple of neither 100 nor 112. 112 zero bytes has the right size but no mark,
  // and an empty store decodes to an empty list rather than to a failure.
  EXPECT_FALSE(DecodeCustomPapers(std::vector<uint8_t>(50)));
  EXPECT_FALSE(DecodeCustomPapers(std::vector<uint8_t>(112)));  // no custom mark
  EXPECT_TRUE(DecodeCustomPapers({})->empty());
}

TEST(CustomPaperStore, NamesAreCutTo31Characters) {
  const std::u16string longName(40, u'x');
  // A round trip through encode and decode keeps only the first 31 of the 40 characters.
  const auto records = DecodeCustomPapers(EncodeCustomPapers(std::vector{Custom(272, longName)}));
  EXPECT_EQ((*records)[0].name, longName.substr(0, 31));
}

TEST(CustomPaperCode, IsTheFirstUnusedCodeFrom272) {
  const struct {
    std::vector<uint32_t> stored;
    uint32_t next;
  } cases[] = {
      {{}, 272},    {{272, 273, 275}, 274}, {{273, 272}, 274},  // unsorted: neither stored code is handed out again
      {{274}, 272}, {{272, 272}, 273},
  };
  // The free code is the lowest one from 272 up. {272, 273, 275} gives 274; {274} gives 272; the
  // order of the stored codes does not matter; and a duplicate {272, 272} gives 273.
  for (const auto& c : cases) {
    std::vector<CustomPaperRecord> records;
    for (uint32_t code : c.stored) records.push_back(Custom(code));
    EXPECT_EQ(NextCustomPaperCode(records), c.next) << testing::PrintToString(c.stored);
  }
}

TEST(SelectPaper, FindsByCodeOrFormNameElseFallsBackByLocale) {
  const std::vector<CustomPaperRecord> custom = {[] {
    CustomPaperRecord r = Custom(272, u"Card");
    r.width = 100000;
    r.length = 150000;
    return r;
  }()};
  const auto list = PaperListOf(custom, nullptr);

  PrintSettings r;
  InitDefaults(r, u"", true);
  // Code 272 is found among the custom papers. List sizes are in thousandths of a millimetre and
  // DEVMODE sizes are in tenths, so 100000 becomes 1000 and 150000 becomes 1500.
  r.dm.dmPaperSize = 272;
  SelectPaper(r.dm, list, true);
  EXPECT_EQ(r.dm.dmPaperWidth, 1000);
  EXPECT_EQ(r.dm.dmPaperLength, 1500);
  EXPECT_EQ(r.dm.dmFormName.Text(), u"Card");

  for (const bool metric : {true, false}) {
    InitDefaults(r, u"", true);
    // Code 280 is in neither table, so the paper falls back by locale. Metric gives A4 (9, 2100 x
    // 2970); otherwise it gives Letter (1, 2159 x 2794). The stale form name is cleared either
    // way.
    r.dm.dmPaperSize = 280;
    r.dm.dmFormName.Set(u"stale");
    SelectPaper(r.dm, list, metric);
    EXPECT_EQ(r.dm.dmPaperSize, metric ? 9 : 1);
    EXPECT_EQ(r.dm.dmPaperWidth, metric ? 2100 : 2159);
    EXPECT_EQ(r.dm.dmPaperLength, metric ? 2970 : 2794);
    EXPECT_TRUE(r.dm.dmFormName.Text().empty());
  }

  // By form name, exactly: "card" is not "Card".
  InitDefaults(r, u"", true);
  // Clearing DM_PAPERSIZE and setting DM_FORMNAME makes SelectPaper look the paper up by name.
  r.dm.dmFields = (r.dm.dmFields & ~DM_PAPERSIZE) | DM_FORMNAME;
  r.dm.dmFormName.Set(u"Card");
  SelectPaper(r.dm, list, true);
  EXPECT_EQ(r.dm.dmPaperSize, 272);
  r.dm.dmFields = (r.dm.dmFields & ~DM_PAPERSIZE) | DM_FORMNAME;
  // The lowercase name misses, so the paper falls back to Letter (metric is false) and
  // DM_PAPERSIZE is set again.
  r.dm.dmFormName.Set(u"card");
  SelectPaper(r.dm, list, false);
  EXPECT_EQ(r.dm.dmPaperSize, 1);
  EXPECT_TRUE(r.dm.dmFields & DM_PAPERSIZE);
}

TEST(ValidatePaper, ClampsAFreeSizeWithoutAskingThePrinter) {
  PrintSettings r;
  InitDefaults(r, u"", true);
  r.dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  // Code 256 keeps a free size. Its width of 500 is raised to 750 and its length of 4000 lowered
  // to 3600, the ends of the allowed range. With a null printer no custom store is read.
  r.dm.dmPaperSize = 256;
  r.dm.dmPaperWidth = 500;
  r.dm.dmPaperLength = 4000;
  ValidatePaper(nullptr, r, PaperNames::Without, true);
  EXPECT_EQ(r.dm.dmPaperWidth, 750);
  EXPECT_EQ(r.dm.dmPaperLength, 3600);
  EXPECT_EQ(r.dm.dmPaperSize, 256);
}

TEST_F(PrinterTest, PaperListWithoutCustomPapersIsTheBuiltInTable) {
  // There are 24 built-in codes, kept in table order rather than sorted. The second is A4: 210000
  // x 297000, unnamed when the list is built Without names.
  const auto list = BuildPaperList(Printer(), PaperNames::Without);
  ASSERT_TRUE(list);
  std::vector<uint32_t> codes;
  for (const auto& e : *list) codes.push_back(e.code);
  EXPECT_EQ(codes, (std::vector<uint32_t>{1,   9,   5,  13, 37, 27, 28,  20, 11, 43,  267, 262,
                                          266, 260, 70, 34, 7,  14, 269, 6,  31, 270, 35,  271}));
  EXPECT_EQ((*list)[1].width, 210000u);
  EXPECT_EQ((*list)[1].length, 297000u);
  EXPECT_TRUE((*list)[1].name.empty());
}

TEST_F(PrinterTest, PaperListNamesComeFromTheResourceLibrary) {
  // Named lists need the installed resource library; without it no list is built at all.
  EXPECT_FALSE(BuildPaperList(Printer(), PaperNames::With));  // not installed yet
  InstallMarvorc();
  const auto list = BuildPaperList(Printer(), PaperNames::With);
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)[1].name, u"A4");
}

TEST_F(PrinterTest, CustomPapersFollowTheBuiltInOnesAndValidate) {
  // The records are stored in the order 273 then 272. They follow the 24 built-in papers in store
  // order, at indexes 24 and 25.
  Store(Printer(), Join({StoredRecord(8, 273, 100000, 150000, u"Card"), StoredRecord(8, 272, 80000, 120000, u"Tag")}));
  const auto list = BuildPaperList(Printer(), PaperNames::Without);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 26u);
  EXPECT_EQ((*list)[24].code, 273u);
  EXPECT_EQ((*list)[25].name, u"Tag");

  PrintSettings r;
  InitDefaults(r, u"", true);
  r.dm.dmPaperSize = 272;
  // Tag is code 272, so its width of 80000 becomes 800 tenths of a millimetre, and its name is
  // filled in.
  ValidatePaper(Printer(), r, PaperNames::Without, true);
  EXPECT_EQ(r.dm.dmPaperWidth, 800);
  EXPECT_EQ(r.dm.dmFormName.Text(), u"Tag");

  r.dm.dmPaperSize = 280;
  // Code 280 is unknown and metric is false, so the paper becomes Letter.
  ValidatePaper(Printer(), r, PaperNames::Without, false);
  EXPECT_EQ(r.dm.dmPaperSize, 1);
}

TEST_F(PrinterTest, AnUnreadableStoreGivesNoListAndLeavesTheRecord) {
  // 150 bytes fits neither form, so no list is built, and ValidatePaper then leaves code 280 as it
  // was instead of falling back.
  Store(Printer(), std::vector<uint8_t>(150, 1));
  EXPECT_FALSE(BuildPaperList(Printer(), PaperNames::Without));
  PrintSettings r;
  InitDefaults(r, u"", true);
  r.dm.dmPaperSize = 280;
  ValidatePaper(Printer(), r, PaperNames::Without, true);
  EXPECT_EQ(r.dm.dmPaperSize, 280);
}

TEST_F(PrinterTest, CustomPapersRoundTripThroughTheStore) {
  // A printer with nothing stored reads as an empty list.
  EXPECT_TRUE(ReadCustomPapers(Printer())->empty());
  const std::vector records = {Custom(272, u"Card"), Custom(274, u"Tag")};
  ASSERT_TRUE(WriteCustomPapers(Printer(), records));
  EXPECT_EQ(*ReadCustomPapers(Printer()), records);
  // Writing no records keeps a REG_BINARY value of zero length; the value is not deleted.
  ASSERT_TRUE(WriteCustomPapers(Printer(), {}));
  registry::Value value;
  ASSERT_EQ(spooler::GetPrinterData(Printer(), kCustomPaperKey, kCustomPaperValue, value), ERROR_SUCCESS);
  EXPECT_EQ(value.type, REG_BINARY);
  EXPECT_TRUE(value.data.empty());
}

TEST_F(PrinterTest, DeviceOptionsRoundTripThroughThePrinter) {
  PrintSettings r;
  InitDefaults(r, u"", true);
  EXPECT_FALSE(LoadDeviceOptions(Printer(), r));  // nothing stored yet

  r.priv.deviceOptions[0].value = 1;
  r.priv.deviceOptions[4] = {};
  r.priv.deviceOptions[4].id = 1;
  r.priv.deviceOptions[4].value = 6;
  ASSERT_TRUE(SaveDeviceOptions(Printer(), r));
  registry::Value size;
  ASSERT_EQ(spooler::GetPrinterData(Printer(), spooler::kPrinterDataKey, u"PrinterDataSize", size), ERROR_SUCCESS);
  // SaveDeviceOptions also records the stored size as the PrinterDataSize DWORD, here 20.
  EXPECT_EQ(registry::AsDword(size), 20u);

  PrintSettings loaded;
  InitDefaults(loaded, u"", true);
  ASSERT_TRUE(LoadDeviceOptions(Printer(), loaded));
  EXPECT_EQ(loaded.priv.deviceOptions[0].value, 1);
  EXPECT_EQ(loaded.priv.deviceOptions[4].id, 1);
  EXPECT_EQ(loaded.priv.deviceOptions[4].value, 6);

  // A stored value too short for the five options is not used.
  ASSERT_EQ(spooler::SetPrinterData(Printer(), spooler::kPrinterDataKey, u"PrinterData",
                                    registry::BinaryValue(std::vector<uint8_t>(8, 9))),
            ERROR_SUCCESS);
  InitDefaults(loaded, u"", true);
  EXPECT_FALSE(LoadDeviceOptions(Printer(), loaded));
  // A failed load leaves the record as InitDefaults set it, so option 4 keeps its default value of
  // 2.
  EXPECT_EQ(loaded.priv.deviceOptions[4].value, 2);
}

}  // namespace
}  // namespace marvo
