/*
 * Handles the settings record, a public DevMode followed by a private block. ReadHeader and
 * WriteHeader access four little-endian header fields; ConvertCopy copies between records whose
 * public and private sizes differ, and CopyOut and MergeSettings use it to export and import
 * records. ClampPrivateSettings and MergePublic force each imported field into its accepted range,
 * and InitDefaults builds a fresh record whose settings name comes from a lazily set default
 * guarded by a mutex.
 */
#include "common/print_settings.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/le.h"
#include "common/paper_tables.h"
#include "platform/locale.h"

namespace marvo {
namespace {

}  // namespace

// An out-of-range field is reset to its default rather than clamped to the nearest bound: density
// 7 becomes 2, pagesPerSheet 3 becomes 1.
void ClampPrivateSettings(PrivateSettings& p) {
  for (LeU32* flag : {&p.reverseOrder, &p.watermarkPlacement, &p.watermarkKind, &p.poster, &p.duplexLayout,
                      &p.tonerSave, &p.negative, &p.mirror, &p.rotate180, &p.feedEdge}) {
    if (*flag > 1) *flag = 0;
  }
  if (p.watermarkPages != 1 && p.watermarkPages != 2) p.watermarkPages = 1;
  for (LeI32* position : {&p.watermarkX, &p.watermarkY}) {
    if (*position < 0 || *position > 100) *position = 50;
  }
  const uint32_t perSheet = p.pagesPerSheet;
  if (perSheet != 1 && perSheet != 2 && perSheet != 4 && perSheet != 9) p.pagesPerSheet = 1;
  if (p.pageOrder < 1 || p.pageOrder > 4) p.pageOrder = 1;
  for (LeU32& word : p.reserved2) word = 0;
  if (p.borderStyle > 2) p.borderStyle = 0;
  if (p.density < 0 || p.density > 4) p.density = 2;
}

namespace {

// Takes the public fields that `in` carries (by its dmFields) into `cur`, each checked.
void MergePublic(DevMode& cur, const DevMode& in) {
  // Source, orientation, paper, copies, quality and color are taken only when flagged in `in`;
  // scale, duplex, collate and media type are taken in every case.
  const uint32_t fields = in.dmFields;
  if (fields & DM_DEFAULTSOURCE) {
    cur.dmDefaultSource = in.dmDefaultSource;
    cur.dmFields |= DM_DEFAULTSOURCE;
  }
  if (fields & DM_ORIENTATION) {
    cur.dmFields |= DM_ORIENTATION;
    cur.dmOrientation = (in.dmOrientation == 1 || in.dmOrientation == 2) ? int16_t(in.dmOrientation) : int16_t{1};
  }
  if (IsFreePaperSize(in)) {
    // The code goes with the size: keeping current's code would print the size on current's paper.
    cur.dmPaperSize = kPaperUser;
    cur.dmPaperLength = in.dmPaperLength;
    cur.dmPaperWidth = in.dmPaperWidth;
    // Both size bits are set and the form name bit is cleared, so no form name lookup overrides
    // the free size.
    cur.dmFields = (cur.dmFields & ~DM_FORMNAME) | kPaperSizeFields;
  } else if (fields & DM_PAPERSIZE) {
    cur.dmPaperSize = in.dmPaperSize;
    // A code alone drops the size and form bits, so a stale width and length are no longer read as
    // a free size.
    cur.dmFields = (cur.dmFields | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME);
  } else if (fields & DM_FORMNAME) {
    cur.dmFormName.Set(in.dmFormName.Text());
    cur.dmFields = (cur.dmFields | DM_FORMNAME) & ~kPaperSizeFields;
  }
  // Taken whether or not DM_SCALE is set; anything outside 25 to 400 becomes 100.
  cur.dmScale = (in.dmScale >= 25 && in.dmScale <= 400) ? int16_t(in.dmScale) : int16_t{100};
  if (fields & DM_COPIES) {
    cur.dmFields |= DM_COPIES;
    cur.dmCopies = (in.dmCopies >= 1 && in.dmCopies <= 999) ? int16_t(in.dmCopies) : int16_t{1};
  }
  if (fields & DM_PRINTQUALITY) {
    cur.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
    const int16_t quality = in.dmPrintQuality;
    // Disabled 360 and zero or negative values fall back to 600; the Y resolution always follows
    // the quality.
    cur.dmPrintQuality = (quality > 0 && IsEnabledResolution(quality)) ? quality : int16_t{600};
    cur.dmYResolution = int16_t(cur.dmPrintQuality);
  }
  if (fields & DM_COLOR) {
    cur.dmFields |= DM_COLOR;
    // Color is set to 1 whatever `in` holds.
    cur.dmColor = 1;
  }
  const int16_t duplex = in.dmDuplex;
  // Values up to 1 (zero and negatives included), 2, 3 and 5 pass; 4 and anything above 5 become
  // 0.
  cur.dmDuplex = (duplex <= 1 || duplex == 2 || duplex == 3 || duplex == 5) ? duplex : int16_t{0};
  if (in.dmCollate == 0 || in.dmCollate == 1) {
    cur.dmCollate = in.dmCollate;
    cur.dmFields |= DM_COLLATE;
  } else {
    // An invalid collate value becomes 0 and leaves the DM_COLLATE bit as it was.
    cur.dmCollate = 0;
  }
  cur.dmMediaType = in.dmMediaType;
}

// Guards g_defaultName; an empty optional means the name is set on next use.
std::mutex g_defaultNameLock;
std::optional<std::u16string> g_defaultName;

}  // namespace

bool IsFreePaperSize(const DevMode& dm) {
  // Both size bits must be set and the code must be 0 or kPaperUser.
  return (dm.dmFields & kPaperSizeFields) == kPaperSizeFields && (dm.dmPaperSize == 0 || dm.dmPaperSize == kPaperUser);
}

// A record shorter than the header yields nothing; fields are read at the DevMode offsets as
// little-endian.
std::optional<DevModeHeader> ReadHeader(std::span<const uint8_t> record) {
  if (record.size() < kHeaderSize) return std::nullopt;
  return DevModeHeader{le::U16(record, offsetof(DevMode, dmSpecVersion)),
                       le::U16(record, offsetof(DevMode, dmDriverVersion)), le::U16(record, offsetof(DevMode, dmSize)),
                       le::U16(record, offsetof(DevMode, dmDriverExtra))};
}

void WriteHeader(std::span<uint8_t> record, const DevModeHeader& header) {
  le::PutU16(record, offsetof(DevMode, dmSpecVersion), header.specVersion);
  le::PutU16(record, offsetof(DevMode, dmDriverVersion), header.driverVersion);
  le::PutU16(record, offsetof(DevMode, dmSize), header.size);
  le::PutU16(record, offsetof(DevMode, dmDriverExtra), header.driverExtra);
}

// Reads only kHeaderSize bytes first, then spans the size the header declares, never less than the
// header itself.
std::optional<std::span<const uint8_t>> DevModeBytes(const void* devmode) {
  if (!devmode) return std::nullopt;
  const auto* bytes = static_cast<const uint8_t*>(devmode);
  const auto header = ReadHeader(std::span(bytes, kHeaderSize));
  return std::span(bytes, std::max(kHeaderSize, header->TotalSize()));
}

// The public sizes 188, 212 and 220 decide the version over the stored field; other sizes keep it,
// and 0 marks a record ConvertCopy rejects.
uint16_t SpecVersionOf(const DevModeHeader& header) {
  switch (header.size) {
    case 188:
      return kSpecVersion320;
    case 212:
      return kSpecVersion400;
    case 220:
      return kSpecVersion401;
    default:
      return header.specVersion;
  }
}

// Codes 1, 2, 50 to 59 and 500 to 599 count as inch countries.
bool IsInchCountry(int code) {
  return code == 1 || code == 2 || (code >= 50 && code <= 59) || (code >= 500 && code <= 599);
}

bool IsMetricLocale() {
  const std::optional<int> country = platform::UserCountryCode();
  // An unknown country counts as not metric, so defaults use Letter.
  return country && !IsInchCountry(*country);
}

std::u16string DefaultSettingsName() {
  std::lock_guard lock(g_defaultNameLock);
  // After ResetDefaultSettingsName the next call sets the name again.
  if (!g_defaultName) g_defaultName = u"DefaultSet";
  return *g_defaultName;
}

void ResetDefaultSettingsName() {
  std::lock_guard lock(g_defaultNameLock);
  g_defaultName.reset();
}

void InitDefaults(PrintSettings& record, std::u16string_view deviceName, bool metric) {
  record = PrintSettings{};
  DevMode& dm = record.dm;
  dm.dmDeviceName.Set(deviceName);
  dm.dmSpecVersion = kSpecVersion401;
  dm.dmDriverVersion = kDriverVersion;
  dm.dmSize = kPublicSize;
  dm.dmDriverExtra = kPrivateSize;
  dm.dmFields = kDefaultFields;
  dm.dmOrientation = 1;
  // Built-in sizes in 0.01 mm divided by 10 give 0.1 mm: A4's 29700 becomes 2970.
  const BuiltInPaper paper = *FindBuiltInPaper(metric ? kPaperA4 : kPaperLetter);
  dm.dmPaperSize = paper.code;
  dm.dmPaperLength = static_cast<int16_t>(paper.length / 10);
  dm.dmPaperWidth = static_cast<int16_t>(paper.width / 10);
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmDefaultSource = kBinAuto;
  dm.dmPrintQuality = 600;
  dm.dmColor = 1;
  dm.dmYResolution = 600;
  dm.dmTTOption = 1;
  dm.dmNup = 1;
  dm.dmMediaType = 1;
  dm.dmDitherType = 257;

  PrivateSettings& p = record.priv;
  p.signature = kPrivateSignature;
  constexpr uint16_t kWidth = 2100, kLength = 2970;  // A4, whatever the locale
  p.paperWidthTenthMm = kWidth;
  p.paperLengthTenthMm = kLength;
  // Rounds up from 0.1 mm to 0.01 inch: (210000 + 253) / 254 = 827 and (297000 + 253) / 254 =
  // 1170.
  p.paperWidthHundredthIn = (kWidth * 100 + 253) / 254;
  p.paperLengthHundredthIn = (kLength * 100 + 253) / 254;
  p.watermarkPages = 1;
  p.watermarkX = 50;
  p.watermarkY = 50;
  p.pagesPerSheet = 1;
  p.pageOrder = 1;
  // Ids run from 1 to kDeviceOptionCount; slot 4, id 5, then gets the sleep time code.
  for (uint16_t slot = 0; slot < kDeviceOptionCount; ++slot) {
    p.deviceOptions[slot].id = slot + 1;
    p.deviceOptions[slot].value = 0;
  }
  p.deviceOptions[4].value = kDefaultSleepTimeCode;
  p.density = 2;
  p.settingsName.Set(DefaultSettingsName());
}

std::optional<size_t> ConvertCopy(std::span<const uint8_t> in, std::span<uint8_t> out) {
  const auto from = ReadHeader(in);
  const auto to = ReadHeader(out);
  if (!from || !to || SpecVersionOf(*from) == 0 || SpecVersionOf(*to) == 0) return std::nullopt;
  // Each buffer must hold the size its own header declares.
  if (in.size() < from->TotalSize() || out.size() < to->TotalSize()) return std::nullopt;

  const size_t publicBytes = std::min(from->size, to->size);
  // Public bytes up to the smaller dmSize: a 220-byte record copied into a 188-byte one gives 188;
  // memmove tolerates overlap between the two buffers.
  std::memmove(out.data(), in.data(), publicBytes);
  // The copy overwrote out's header, so it is rewritten from the values read before, and out keeps
  // its own shape.
  WriteHeader(out, {SpecVersionOf(*to), to->driverVersion, to->size, to->driverExtra});
  const size_t privateBytes = std::min(from->driverExtra, to->driverExtra);
  // The private block moves from in's public end to out's, up to the smaller driverExtra.
  std::memmove(out.data() + to->size, in.data() + from->size, privateBytes);
  return publicBytes + privateBytes;
}

bool CopyOut(const PrintSettings& current, std::optional<std::span<const uint8_t>> shape, std::span<uint8_t> out) {
  const std::span<const uint8_t> bytes = BytesOf(current);
  const DevModeHeader own = *ReadHeader(bytes);
  const auto theirs = shape ? ReadHeader(*shape) : std::nullopt;
  // Without a usable shape, the record is copied as it is, failing when `out` is too small.
  if (!theirs || SpecVersionOf(*theirs) == 0) {
    const size_t n = std::min(own.TotalSize(), bytes.size());
    if (out.size() < n) return false;
    std::memmove(out.data(), bytes.data(), n);
    return n > 0;
  }
  if (out.size() < kHeaderSize) return false;
  const DevModeHeader& bySize = theirs->size < own.size ? *theirs : own;
  const DevModeHeader& byExtra = theirs->driverExtra < own.driverExtra ? *theirs : own;
  // Gives `out` the smaller public size and the smaller private size before ConvertCopy reads its
  // header; on a tie the own header's values are used.
  WriteHeader(out, {bySize.specVersion, byExtra.driverVersion, bySize.size, byExtra.driverExtra});
  const auto copied = ConvertCopy(bytes, out);
  return copied && *copied > 0;
}

bool MergeSettings(PrintSettings& current, std::optional<std::span<const uint8_t>> incoming) {
  if (!incoming) return true;
  // Converting into a copy of `current` keeps current's bytes wherever `incoming` is shorter, and
  // leaves `current` unchanged when conversion fails.
  PrintSettings scratch = current;
  if (!ConvertCopy(*incoming, BytesOf(scratch))) return false;
  if (scratch.priv.signature == kPrivateSignature) current.priv = scratch.priv;
  // Clamping runs even when the incoming private block was rejected for its signature.
  ClampPrivateSettings(current.priv);
  MergePublic(current.dm, scratch.dm);
  return true;
}

}  // namespace marvo
