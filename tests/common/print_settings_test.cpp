/*
 * Tests the settings record, a public part followed by a private part that begins with a
 * signature, as InitDefaults fills it, and the routines that move such records between layouts.
 * Foreign builds a record in an older or unknown layout by cutting a default record and rewriting
 * its header. Whole takes a record's bytes as a vector. With these two, ConvertCopy, MergeSettings
 * and CopyOut get byte buffers as another program would hand them over. Most merge checks run
 * through ExpectMerges, which changes one field of a default incoming record, merges it into a
 * default current record and tests the result with a predicate. The locale test sets environment
 * variables for the whole process.
 */
#include "common/print_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <vector>

#include "base/le.h"

namespace marvo {
namespace {

// Every test builds its records here so they share one device name; metric picks A4 or Letter as
// the default paper, as the InitDefaults tests show.
PrintSettings Defaults(bool metric = true) {
  PrintSettings record;
  InitDefaults(record, u"Olvane Marvo", metric);
  return record;
}

// A record as another program hands it over: the given header, the public part of `source`
// (as far as dmSize reaches) and `privateBytes` of its private part.
std::vector<uint8_t> Foreign(const PrintSettings& source, uint16_t size, uint16_t extra, uint16_t specVersion) {
  // The buffer is sized from the header about to be written, not from the source. A size above
  // kPublicSize leaves zero bytes between the copied public part and the private part, and an
  // extra above kPrivateSize leaves a zero tail.
  std::vector<uint8_t> bytes(size + extra);
  const auto all = BytesOf(source);
  // In BytesOf the private part begins at kPublicSize, where the signature test finds it at 220.
  // It is copied to start right after the claimed public size, so for size 188 and extra 32 the
  // first 32 private bytes land at offset 188.
  std::memcpy(bytes.data(), all.data(), std::min<size_t>(size, kPublicSize));
  std::memcpy(bytes.data() + size, all.data() + kPublicSize, std::min<size_t>(extra, kPrivateSize));
  // The header fields are written after the copies, since the copy brought over the source's own
  // 0x0401, 220 and 988.
  le::PutU16(bytes, offsetof(DevMode, dmSpecVersion), specVersion);
  le::PutU16(bytes, offsetof(DevMode, dmSize), size);
  le::PutU16(bytes, offsetof(DevMode, dmDriverExtra), extra);
  return bytes;
}

// Gives all of a record's bytes, kRecordSize of them as the CopyOut test shows, so tests can
// compare records with == or pass them on as buffers.
std::vector<uint8_t> Whole(const PrintSettings& record) {
  const auto bytes = BytesOf(record);
  return {bytes.begin(), bytes.end()};
}

TEST(InitDefaults, FillsTheFactoryDefaults) {
  const PrintSettings r = Defaults(true);
  const DevMode& dm = r.dm;
  EXPECT_EQ(dm.dmDeviceName.Text(), u"Olvane Marvo");
  // These are the newest layout: 220 public bytes and 988 private bytes, together the 1208 bytes
  // the settings command writes.
  EXPECT_EQ(dm.dmSpecVersion, 0x0401);
  EXPECT_EQ(dm.dmDriverVersion, 0x0500);
  EXPECT_EQ(dm.dmSize, 220);
  EXPECT_EQ(dm.dmDriverExtra, 988);
  EXPECT_EQ(dm.dmFields, 0xEF03u);
  EXPECT_EQ(dm.dmOrientation, 1);
  EXPECT_EQ(dm.dmPaperSize, 9);
  EXPECT_EQ(dm.dmPaperWidth, 2100);
  EXPECT_EQ(dm.dmPaperLength, 2970);
  EXPECT_EQ(dm.dmScale, 100);
  EXPECT_EQ(dm.dmCopies, 1);
  EXPECT_EQ(dm.dmDefaultSource, 7);
  EXPECT_EQ(dm.dmPrintQuality, 600);
  EXPECT_EQ(dm.dmYResolution, 600);
  EXPECT_EQ(dm.dmColor, 1);
  EXPECT_EQ(dm.dmDuplex, 0);
  EXPECT_EQ(dm.dmTTOption, 1);
  EXPECT_EQ(dm.dmCollate, 0);
  EXPECT_EQ(dm.dmNup, 1u);
  EXPECT_EQ(dm.dmMediaType, 1u);
  EXPECT_EQ(dm.dmDitherType, 257u);
  EXPECT_EQ(dm.dmICMMethod, 0u);

  const PrivateSettings& p = r.priv;
  const auto bytes = BytesOf(r);
  // The private part opens with the PRIV signature right after the 220 public bytes; the
  // ForeignPrivatePart test below merges a private part without it.
  EXPECT_EQ(std::memcmp(bytes.data() + 220, "PRIV", 4), 0);
  // The private part keeps its own copy of the paper size, in two units, beside the public
  // dmPaperWidth and dmPaperLength.
  EXPECT_EQ(p.paperWidthTenthMm, 2100);
  EXPECT_EQ(p.paperLengthTenthMm, 2970);
  EXPECT_EQ(p.paperWidthHundredthIn, 827);
  EXPECT_EQ(p.paperLengthHundredthIn, 1170);
  EXPECT_EQ(p.watermarkPages, 1u);
  EXPECT_EQ(p.watermarkX, 50);
  EXPECT_EQ(p.watermarkY, 50);
  EXPECT_EQ(p.pagesPerSheet, 1u);
  EXPECT_EQ(p.pageOrder, 1u);
  EXPECT_EQ(p.density, 2);
  EXPECT_EQ(p.settingsName.Text(), u"DefaultSet");
  // Ids run from 1, so slot 0 holds id 1 and slot 4 holds id 5, and only the fifth option starts
  // with a non-zero value.
  for (uint16_t slot = 0; slot < 5; ++slot) EXPECT_EQ(p.deviceOptions[slot].id, slot + 1);
  EXPECT_EQ(p.deviceOptions[4].value, 2);
  EXPECT_EQ(p.deviceOptions[0].value, 0);
  EXPECT_TRUE(p.textWatermark.name.Text().empty());
  EXPECT_TRUE(p.bitmapWatermarkPath.Text().empty());
}

TEST(InitDefaults, LetterOutsideMetricLocalesAndACutDeviceName) {
  PrintSettings r;
  std::memset(&r, 0xAB, sizeof r);  // nothing of the old content may survive
  // Non-metric defaults choose Letter, code 1 at 2159 by 2794, and this name is longer than the
  // name field can take.
  InitDefaults(r, u"A printer name that is much longer than thirty-one characters", false);
  EXPECT_EQ(r.dm.dmPaperSize, 1);
  EXPECT_EQ(r.dm.dmPaperWidth, 2159);
  EXPECT_EQ(r.dm.dmPaperLength, 2794);
  // The name is cut to 31 units so that the 32nd unit stays the terminator.
  EXPECT_EQ(r.dm.dmDeviceName.Text().size(), 31u);
  EXPECT_EQ(r.dm.dmDeviceName.units[31], 0);
  // Reserved fields in both parts read zero, so InitDefaults clears the whole record rather than
  // writing field by field over the 0xAB bytes.
  EXPECT_EQ(r.dm.dmReserved1, 0u);
  EXPECT_EQ(r.priv.reserved4, 0u);
  // The private size fields describe A4 whatever the locale.
  EXPECT_EQ(r.priv.paperWidthTenthMm, 2100);

  // The same record is filled again, and the long name from the first call must not survive an
  // empty one.
  InitDefaults(r, u"", false);
  EXPECT_TRUE(r.dm.dmDeviceName.Text().empty());
}

TEST(SpecVersionOf, FollowsTheSizeElseTheRecordsOwnVersion) {
  // The header is given as spec version, driver version, size and extra. A known size decides
  // alone: 188 gives 0x0320, 212 gives 0x0400, and 220 gives 0x0401 even though the record claims
  // 0x0300.
  EXPECT_EQ(SpecVersionOf({0, 0, 188, 0}), 0x0320);
  EXPECT_EQ(SpecVersionOf({0, 0, 212, 0}), 0x0400);
  EXPECT_EQ(SpecVersionOf({0x0300, 0, 220, 0}), 0x0401);
  // An unknown size such as 156 falls back to the record's own version. With that version 0 as
  // well, the result is 0, which ConvertCopy and MergeSettings refuse below.
  EXPECT_EQ(SpecVersionOf({0x0300, 0, 156, 0}), 0x0300);
  EXPECT_EQ(SpecVersionOf({0, 0, 100, 0}), 0);
}

TEST(ConvertCopy, CopiesWhatBothFormatsShareAndKeepsTheTargetHeader) {
  PrintSettings source = Defaults();
  source.dm.dmCopies = 7;
  source.dm.dmMediaType = 258;  // beyond the oldest format's public part
  source.priv.reverseOrder = 1;
  source.priv.density = 4;  // beyond a 32-byte private part
  // The oldest layout has 188 public and 32 private bytes, so dmMediaType and density are not in
  // it and the target must keep its own values.
  const auto old = Foreign(source, 188, 32, 0x0320);

  PrintSettings target = Defaults();
  // The result counts the bytes taken over, 188 + 32 = 220, not the target's 1208; the target's
  // header goes on describing its own larger layout.
  ASSERT_EQ(ConvertCopy(old, BytesOf(target)), std::optional<size_t>(188 + 32));
  EXPECT_EQ(target.dm.dmCopies, 7);
  EXPECT_EQ(target.dm.dmMediaType, 1u);
  EXPECT_EQ(target.dm.dmSize, 220);
  EXPECT_EQ(target.dm.dmDriverExtra, 988);
  EXPECT_EQ(target.dm.dmSpecVersion, 0x0401);
  EXPECT_EQ(target.priv.reverseOrder, 1u);
  EXPECT_EQ(target.priv.density, 2);
}

TEST(ConvertCopy, RefusesUnknownVersionsAndShortBuffers) {
  PrintSettings target = Defaults();
  const PrintSettings before = target;
  // dmSize 100 with version 0 matches no known layout.
  const auto unknown = Foreign(Defaults(), 100, 0, 0);
  EXPECT_FALSE(ConvertCopy(unknown, BytesOf(target)));

  auto truncated = Whole(Defaults());
  truncated.resize(1000);  // the header promises 1208 bytes
  EXPECT_FALSE(ConvertCopy(truncated, BytesOf(target)));
  // Forty zero bytes are refused as well.
  EXPECT_FALSE(ConvertCopy(std::vector<uint8_t>(40), BytesOf(target)));

  std::vector<uint8_t> smallOut(500);
  // Only the header is copied in, so the output claims the full 1208-byte layout while the buffer
  // has 500 bytes; ConvertCopy must go by the buffer's real length.
  std::memcpy(smallOut.data(), &target, kHeaderSize);
  EXPECT_FALSE(ConvertCopy(Whole(Defaults()), smallOut));
  // None of the refused calls wrote into target, byte for byte.
  EXPECT_EQ(std::memcmp(&target, &before, sizeof target), 0);
}

TEST(MergeSettings, AbsentIncomingChangesNothingAndUnknownVersionFails) {
  PrintSettings current = Defaults();
  const auto before = Whole(current);
  // An absent incoming record counts as success and leaves current untouched.
  EXPECT_TRUE(MergeSettings(current, std::nullopt));
  EXPECT_EQ(Whole(current), before);

  PrintSettings other = Defaults();
  other.dm.dmCopies = 9;
  // The version is unknown, so the merge fails and none of the incoming fields, the changed
  // dmCopies among them, reach current.
  auto unknown = Foreign(other, 100, 988, 0);
  EXPECT_FALSE(MergeSettings(current, unknown));
  EXPECT_EQ(Whole(current), before);
}

TEST(MergeSettings, ForeignPrivatePartTakesPublicFieldsOnly) {
  PrintSettings incoming = Defaults();
  incoming.dm.dmCopies = 12;
  incoming.dm.dmOrientation = 2;
  incoming.dm.dmCollate = 1;
  std::memset(&incoming.priv, 0x01, sizeof incoming.priv);  // another driver's bytes, no "PRIV"
  // This private part is 400 bytes instead of 988 and lacks the signature.
  auto bytes = Foreign(incoming, 220, 400, 0x0401);

  PrintSettings current = Defaults();
  const PrintSettings defaults = Defaults();
  ASSERT_TRUE(MergeSettings(current, bytes));
  EXPECT_EQ(current.dm.dmCopies, 12);
  EXPECT_EQ(current.dm.dmOrientation, 2);
  EXPECT_EQ(current.dm.dmCollate, 1);
  // Current's private part is byte for byte the defaults: none of the 0x01 bytes came over, while
  // the three public fields above did.
  EXPECT_EQ(std::memcmp(&current.priv, &defaults.priv, sizeof current.priv), 0);
}

TEST(MergeSettings, OldestPrivatePartReplacesOnlyItsOwnLength) {
  // Fields are set on both sides of the 32-byte mark so the test shows exactly where the merge
  // stops.
  PrintSettings incoming = Defaults();
  incoming.priv.reverseOrder = 1;
  incoming.priv.paperWidthTenthMm = 1480;
  incoming.priv.reserved0 = 77;
  incoming.priv.watermarkPages = 2;
  incoming.priv.watermarkPlacement = 1;
  incoming.priv.watermarkX = 10;
  incoming.priv.watermarkY = 90;  // offset 32: just past the oldest private part
  incoming.priv.pagesPerSheet = 4;
  incoming.priv.negative = 1;

  PrintSettings current = Defaults();
  // mirror lies outside the incoming private part, so current's 1 must survive rather than fall
  // back to the default 0.
  current.priv.mirror = 1;
  // Foreign copies the first 32 private bytes, signature included, so this is a signed but short
  // private part.
  ASSERT_TRUE(MergeSettings(current, Foreign(incoming, 188, 32, 0x0320)));
  const PrivateSettings& p = current.priv;
  EXPECT_EQ(p.reverseOrder, 1u);
  EXPECT_EQ(p.paperWidthTenthMm, 1480);
  EXPECT_EQ(p.reserved0, 77u);
  EXPECT_EQ(p.watermarkPages, 2u);
  EXPECT_EQ(p.watermarkPlacement, 1u);
  EXPECT_EQ(p.watermarkX, 10);
  // watermarkY, pagesPerSheet and negative keep current's values because they lie past the 32
  // bytes of the oldest layout.
  EXPECT_EQ(p.watermarkY, 50);
  EXPECT_EQ(p.pagesPerSheet, 1u);
  EXPECT_EQ(p.negative, 0u);
  EXPECT_EQ(p.mirror, 1u);
}

// One incoming value each: `set` changes a default record, `holds` checks the merged result.
struct MergeCase {
  // Printed with any failure so the failing case can be found.
  const char* what;
  void (*set)(PrintSettings&);
  bool (*holds)(const PrintSettings&);
};

// Each case gets a fresh default incoming and current record, so no case sees another's change.
// Since current is the defaults, a value put back to its default cannot be told from current's
// own. An ASSERT failure returns from this helper and skips the remaining cases.
void ExpectMerges(std::span<const MergeCase> cases) {
  for (const MergeCase& c : cases) {
    PrintSettings incoming = Defaults();
    c.set(incoming);
    PrintSettings current = Defaults();
    ASSERT_TRUE(MergeSettings(current, Whole(incoming))) << c.what;
    EXPECT_TRUE(c.holds(current)) << c.what;
  }
}

TEST(MergeSettings, PutsPrivateValuesBackInRange) {
  // Each range is probed at rejected values and, where a bound shows, at an accepted one:
  // watermarkX keeps 100 but not 101, watermarkY drops 150 and -1, pagesPerSheet drops 3 but keeps
  // 9, pageOrder drops 0 but keeps 4, density keeps 0 but drops 7 and -1, and borderStyle keeps 2
  // but drops 3.
  const MergeCase cases[] = {
      {"watermarkY 150", [](PrintSettings& r) { r.priv.watermarkY = 150; },
       [](const PrintSettings& r) { return r.priv.watermarkY == 50; }},
      {"watermarkY -1", [](PrintSettings& r) { r.priv.watermarkY = -1; },
       [](const PrintSettings& r) { return r.priv.watermarkY == 50; }},
      {"watermarkX 101", [](PrintSettings& r) { r.priv.watermarkX = 101; },
       [](const PrintSettings& r) { return r.priv.watermarkX == 50; }},
      {"watermarkX 100 kept", [](PrintSettings& r) { r.priv.watermarkX = 100; },
       [](const PrintSettings& r) { return r.priv.watermarkX == 100; }},
      {"pagesPerSheet 3", [](PrintSettings& r) { r.priv.pagesPerSheet = 3; },
       [](const PrintSettings& r) { return r.priv.pagesPerSheet == 1u; }},
      {"pagesPerSheet 9 kept", [](PrintSettings& r) { r.priv.pagesPerSheet = 9; },
       [](const PrintSettings& r) { return r.priv.pagesPerSheet == 9u; }},
      {"pageOrder 0", [](PrintSettings& r) { r.priv.pageOrder = 0; },
       [](const PrintSettings& r) { return r.priv.pageOrder == 1u; }},
      {"pageOrder 4 kept", [](PrintSettings& r) { r.priv.pageOrder = 4; },
       [](const PrintSettings& r) { return r.priv.pageOrder == 4u; }},
      {"density 7", [](PrintSettings& r) { r.priv.density = 7; },
       [](const PrintSettings& r) { return r.priv.density == 2; }},
      {"density -1", [](PrintSettings& r) { r.priv.density = -1; },
       [](const PrintSettings& r) { return r.priv.density == 2; }},
      {"density 0 kept", [](PrintSettings& r) { r.priv.density = 0; },
       [](const PrintSettings& r) { return r.priv.density == 0; }},
      {"watermarkPages 3", [](PrintSettings& r) { r.priv.watermarkPages = 3; },
       [](const PrintSettings& r) { return r.priv.watermarkPages == 1u; }},
      {"borderStyle 3", [](PrintSettings& r) { r.priv.borderStyle = 3; },
       [](const PrintSettings& r) { return r.priv.borderStyle == 0u; }},
      {"borderStyle 2 kept", [](PrintSettings& r) { r.priv.borderStyle = 2; },
       [](const PrintSettings& r) { return r.priv.borderStyle == 2u; }},
      {"flags above 1",
       [](PrintSettings& r) { r.priv.poster = r.priv.mirror = r.priv.feedEdge = r.priv.reverseOrder = 2; },
       [](const PrintSettings& r) {
         // Each flag holding 2 comes back as 0 rather than 1, while a 1 is kept.
         return r.priv.poster == 0u && r.priv.mirror == 0u && r.priv.feedEdge == 0u && r.priv.reverseOrder == 0u;
       }},
      {"flag 1 kept", [](PrintSettings& r) { r.priv.tonerSave = 1; },
       [](const PrintSettings& r) { return r.priv.tonerSave == 1u; }},
      {"reserved2 zeroed", [](PrintSettings& r) { r.priv.reserved2[3] = 5; },
       [](const PrintSettings& r) { return r.priv.reserved2[3] == 0u; }},
      {"unchecked fields kept",
       [](PrintSettings& r) {
         // reserved3 and the device option values pass through unchecked, unlike reserved2, which
         // is cleared.
         r.priv.reserved3 = 9;
         r.priv.deviceOptions[1].value = 7;
       },
       [](const PrintSettings& r) { return r.priv.reserved3 == 9u && r.priv.deviceOptions[1].value == 7; }},
  };
  ExpectMerges(cases);
}

TEST(MergeSettings, ChecksPublicFields) {
  // Out-of-range public values fall back to the defaults. Quality 360, which IsEnabledResolution
  // rejects, and -3 become 600, and dmYResolution follows the quality. Duplex 4 becomes 0 while 3
  // and 5 stay. Colour 2, scale 10, copies 1000, orientation 3 and collate 2 are reset, while
  // scale 400 and copies 999 stay.
  const MergeCase cases[] = {
      {"quality 360", [](PrintSettings& r) { r.dm.dmPrintQuality = 360; },
       [](const PrintSettings& r) { return r.dm.dmPrintQuality == 600 && r.dm.dmYResolution == 600; }},
      {"quality 300", [](PrintSettings& r) { r.dm.dmPrintQuality = 300; },
       [](const PrintSettings& r) { return r.dm.dmPrintQuality == 300 && r.dm.dmYResolution == 300; }},
      {"quality -3", [](PrintSettings& r) { r.dm.dmPrintQuality = -3; },
       [](const PrintSettings& r) { return r.dm.dmPrintQuality == 600; }},
      {"duplex 4", [](PrintSettings& r) { r.dm.dmDuplex = 4; },
       [](const PrintSettings& r) { return r.dm.dmDuplex == 0; }},
      {"duplex 5", [](PrintSettings& r) { r.dm.dmDuplex = 5; },
       [](const PrintSettings& r) { return r.dm.dmDuplex == 5; }},
      {"duplex 3", [](PrintSettings& r) { r.dm.dmDuplex = 3; },
       [](const PrintSettings& r) { return r.dm.dmDuplex == 3; }},
      {"colour 2", [](PrintSettings& r) { r.dm.dmColor = 2; },
       [](const PrintSettings& r) { return r.dm.dmColor == 1; }},
      {"scale 10", [](PrintSettings& r) { r.dm.dmScale = 10; },
       [](const PrintSettings& r) { return r.dm.dmScale == 100; }},
      {"scale 400", [](PrintSettings& r) { r.dm.dmScale = 400; },
       [](const PrintSettings& r) { return r.dm.dmScale == 400; }},
      {"copies 1000", [](PrintSettings& r) { r.dm.dmCopies = 1000; },
       [](const PrintSettings& r) { return r.dm.dmCopies == 1; }},
      {"copies 999", [](PrintSettings& r) { r.dm.dmCopies = 999; },
       [](const PrintSettings& r) { return r.dm.dmCopies == 999; }},
      {"orientation 3", [](PrintSettings& r) { r.dm.dmOrientation = 3; },
       [](const PrintSettings& r) { return r.dm.dmOrientation == 1; }},
      {"collate 2", [](PrintSettings& r) { r.dm.dmCollate = 2; },
       [](const PrintSettings& r) { return r.dm.dmCollate == 0; }},
      {"media type kept as it is", [](PrintSettings& r) { r.dm.dmMediaType = 9999; },
       [](const PrintSettings& r) { return r.dm.dmMediaType == 9999u; }},
      {"copies ignored without DM_COPIES",
       [](PrintSettings& r) {
         // Without the DM_COPIES bit the incoming 5 is ignored; current keeps both its count of 1
         // and its own DM_COPIES bit.
         r.dm.dmCopies = 5;
         r.dm.dmFields = r.dm.dmFields & ~DM_COPIES;
       },
       [](const PrintSettings& r) { return r.dm.dmCopies == 1 && (r.dm.dmFields & DM_COPIES); }},
      {"device name and dither type stay current's",
       [](PrintSettings& r) {
         // Current's device name and dither type are kept over the incoming values.
         r.dm.dmDeviceName.Set(u"Other");
         r.dm.dmDitherType = 3;
       },
       [](const PrintSettings& r) { return r.dm.dmDeviceName.Text() == u"Olvane Marvo" && r.dm.dmDitherType == 257u; }},
  };
  ExpectMerges(cases);
}

TEST(MergeSettings, PaperByFreeSizeByCodeOrByFormName) {
  PrintSettings current = Defaults();
  // Current starts with DM_FORMNAME set, so each case shows whether the merge keeps or clears it.
  current.dm.dmFields |= DM_FORMNAME;

  PrintSettings freeSize = Defaults();
  freeSize.dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  // Code 256 comes with the width and length bits, so the incoming 1000 by 2000 is taken along
  // with the code.
  freeSize.dm.dmPaperSize = 256;
  freeSize.dm.dmPaperWidth = 1000;
  freeSize.dm.dmPaperLength = 2000;
  PrintSettings merged = current;
  ASSERT_TRUE(MergeSettings(merged, Whole(freeSize)));
  EXPECT_EQ(merged.dm.dmPaperWidth, 1000);
  EXPECT_EQ(merged.dm.dmPaperLength, 2000);
  EXPECT_EQ(merged.dm.dmPaperSize, 256);  // a free size stays a free size, not current's A4
  EXPECT_EQ(merged.dm.dmFields & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME),
            DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);

  PrintSettings byCode = freeSize;
  // A known code with the same width and length bits: only the code is taken, the width stays
  // current's 2100 rather than the incoming 1000, and the length and width bits are cleared even
  // though current had DM_PAPERLENGTH set.
  byCode.dm.dmPaperSize = 11;
  merged = current;
  merged.dm.dmFields |= DM_PAPERLENGTH;
  ASSERT_TRUE(MergeSettings(merged, Whole(byCode)));
  EXPECT_EQ(merged.dm.dmPaperSize, 11);
  EXPECT_EQ(merged.dm.dmPaperWidth, 2100);
  EXPECT_EQ(merged.dm.dmFields & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME), DM_PAPERSIZE);

  PrintSettings byForm = Defaults();
  // The paper is named only by form, so the merged record takes the name and has the form bit
  // without the size bit.
  byForm.dm.dmFields = (byForm.dm.dmFields & ~DM_PAPERSIZE) | DM_FORMNAME;
  byForm.dm.dmFormName.Set(u"Legal");
  merged = current;
  ASSERT_TRUE(MergeSettings(merged, Whole(byForm)));
  EXPECT_EQ(merged.dm.dmFormName.Text(), u"Legal");
  EXPECT_EQ(merged.dm.dmFields & (DM_PAPERSIZE | DM_FORMNAME), DM_FORMNAME);
}

TEST(CopyOut, WritesTheOlderOfTheTwoFormats) {
  PrintSettings current = Defaults();
  current.dm.dmCopies = 3;
  current.priv.reverseOrder = 1;

  // Filled with 0xEE so any byte CopyOut leaves unwritten would differ from Whole(current).
  std::vector<uint8_t> out(kRecordSize, 0xEE);
  ASSERT_TRUE(CopyOut(current, std::nullopt, out));
  EXPECT_EQ(out, Whole(current));

  PrintSettings shapeSource = Defaults();
  shapeSource.dm.dmDriverVersion = 0x0350;
  // The shape is an oldest-layout record; the output takes its header, driver version 0x0350
  // included, with current's values laid out to fit it.
  const auto shape = Foreign(shapeSource, 188, 32, 0x0320);
  std::vector<uint8_t> older(kRecordSize, 0);
  ASSERT_TRUE(CopyOut(current, shape, older));
  EXPECT_EQ(ReadHeader(older), (DevModeHeader{0x0320, 0x0350, 188, 32}));
  EXPECT_EQ(le::I16(older, offsetof(DevMode, dmCopies)), 3);
  // In the older layout the private part follows the 188 public bytes, so reverseOrder is read at
  // 188 plus its field offset.
  EXPECT_EQ(le::U32(older, 188 + offsetof(PrivateSettings, reverseOrder)), 1u);

  // An unknown shape: current is copied whole; a buffer too small for it copies nothing.
  ASSERT_TRUE(CopyOut(current, Foreign(Defaults(), 100, 0, 0), out));
  EXPECT_EQ(out, Whole(current));
  std::vector<uint8_t> tiny(100);
  // With no shape the whole 1208-byte record is wanted, and 100 bytes cannot hold it.
  EXPECT_FALSE(CopyOut(current, std::nullopt, tiny));
}

TEST(IsMetricLocale, ByCountryCode) {
  // When MARVO_COUNTRY is set it decides: 1, 2, 52 and 593 give inch papers; 44, 49 and 86 give
  // metric ones.
  for (const char* country : {"1", "2", "52", "593"}) {
    setenv("MARVO_COUNTRY", country, 1);
    EXPECT_FALSE(IsMetricLocale()) << country;
  }
  for (const char* country : {"44", "49", "86"}) {
    setenv("MARVO_COUNTRY", country, 1);
    EXPECT_TRUE(IsMetricLocale()) << country;
  }
  // The variable is removed first so that the value left by the loops no longer decides.
  unsetenv("MARVO_COUNTRY");
  setenv("LC_ALL", "C", 1);
  EXPECT_FALSE(IsMetricLocale());  // no country: inch papers
}

TEST(DefaultSettingsName, IsDefaultSetUntilReset) {
  // This is the same text the default record carries in settingsName, and a record made after
  // ResetDefaultSettingsName still carries it.
  EXPECT_EQ(DefaultSettingsName(), u"DefaultSet");
  ResetDefaultSettingsName();
  EXPECT_EQ(Defaults().priv.settingsName.Text(), u"DefaultSet");
}

}  // namespace
}  // namespace marvo
