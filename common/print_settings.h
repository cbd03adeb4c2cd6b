#pragma once
// The print settings record: the standard wide-character device mode (220 bytes) followed by this
// driver's private part (988 bytes, signature "PRIV"). It holds no pointers and is stored
// little-endian, so every module and every word size shares one byte layout. Applications and the
// spooler pass it around as an opaque device mode of dmSize + dmDriverExtra bytes; records of older
// device-mode versions and of other drivers come in the same way and are converted and merged here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/le_field.h"

namespace marvo {

// dmFields bits: which public fields a device mode carries.
inline constexpr uint32_t DM_ORIENTATION = 0x00000001;
inline constexpr uint32_t DM_PAPERSIZE = 0x00000002;
inline constexpr uint32_t DM_PAPERLENGTH = 0x00000004;
inline constexpr uint32_t DM_PAPERWIDTH = 0x00000008;
inline constexpr uint32_t DM_SCALE = 0x00000010;
inline constexpr uint32_t DM_POSITION = 0x00000020;
inline constexpr uint32_t DM_NUP = 0x00000040;
inline constexpr uint32_t DM_DISPLAYORIENTATION = 0x00000080;
inline constexpr uint32_t DM_COPIES = 0x00000100;
inline constexpr uint32_t DM_DEFAULTSOURCE = 0x00000200;
inline constexpr uint32_t DM_PRINTQUALITY = 0x00000400;
inline constexpr uint32_t DM_COLOR = 0x00000800;
inline constexpr uint32_t DM_DUPLEX = 0x00001000;
inline constexpr uint32_t DM_YRESOLUTION = 0x00002000;
inline constexpr uint32_t DM_TTOPTION = 0x00004000;
inline constexpr uint32_t DM_COLLATE = 0x00008000;
inline constexpr uint32_t DM_FORMNAME = 0x00010000;
inline constexpr uint32_t DM_LOGPIXELS = 0x00020000;
inline constexpr uint32_t DM_BITSPERPEL = 0x00040000;
inline constexpr uint32_t DM_PELSWIDTH = 0x00080000;
inline constexpr uint32_t DM_PELSHEIGHT = 0x00100000;
inline constexpr uint32_t DM_DISPLAYFLAGS = 0x00200000;
inline constexpr uint32_t DM_DISPLAYFREQUENCY = 0x00400000;
inline constexpr uint32_t DM_ICMMETHOD = 0x00800000;
inline constexpr uint32_t DM_ICMINTENT = 0x01000000;
inline constexpr uint32_t DM_MEDIATYPE = 0x02000000;
inline constexpr uint32_t DM_DITHERTYPE = 0x04000000;
inline constexpr uint32_t DM_PANNINGWIDTH = 0x08000000;
inline constexpr uint32_t DM_PANNINGHEIGHT = 0x10000000;
inline constexpr uint32_t DM_DISPLAYFIXEDOUTPUT = 0x20000000;

inline constexpr uint32_t kDefaultFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE |
                                           DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION | DM_TTOPTION | DM_COLLATE;
static_assert(kDefaultFields == 0xEF03);

// The fields that give a paper by its code and size.
inline constexpr uint32_t kPaperSizeFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;

// Device-mode versions by the size of their public part.
inline constexpr uint16_t kSpecVersion320 = 0x0320;  // dmSize 188
inline constexpr uint16_t kSpecVersion400 = 0x0400;  // dmSize 212
inline constexpr uint16_t kSpecVersion401 = 0x0401;  // dmSize 220, the current one
inline constexpr uint16_t kDriverVersion = 0x0500;
inline constexpr uint16_t kPublicSize = 220;
inline constexpr uint16_t kPrivateSize = 988;
inline constexpr size_t kRecordSize = kPublicSize + kPrivateSize;
// The bytes a device mode needs before its size fields can be read (through dmDriverExtra).
inline constexpr size_t kHeaderSize = 72;
inline constexpr uint32_t kPrivateSignature = 0x56495250;  // "PRIV" in byte order

// The public part: the standard wide-character device mode. For a printer the unions hold their
// printer members (dmOrientation ... dmPrintQuality, dmNup).
struct DevMode {
  LeText<32> dmDeviceName;
  LeU16 dmSpecVersion;
  LeU16 dmDriverVersion;
  LeU16 dmSize;
  LeU16 dmDriverExtra;
  LeU32 dmFields;
  LeI16 dmOrientation;
  LeI16 dmPaperSize;
  LeI16 dmPaperLength;
  LeI16 dmPaperWidth;
  LeI16 dmScale;
  LeI16 dmCopies;
  LeI16 dmDefaultSource;
  LeI16 dmPrintQuality;
  LeI16 dmColor;
  LeI16 dmDuplex;
  LeI16 dmYResolution;
  LeI16 dmTTOption;
  LeI16 dmCollate;
  LeText<32> dmFormName;
  LeU16 dmLogPixels;
  LeU32 dmBitsPerPel;
  LeU32 dmPelsWidth;
  LeU32 dmPelsHeight;
  LeU32 dmNup;
  LeU32 dmDisplayFrequency;
  LeU32 dmICMMethod;
  LeU32 dmICMIntent;
  LeU32 dmMediaType;
  LeU32 dmDitherType;
  LeU32 dmReserved1;
  LeU32 dmReserved2;
  LeU32 dmPanningWidth;
  LeU32 dmPanningHeight;
};

// One text watermark definition of the watermark list.
struct TextWatermark {
  LeText<32> name;  // empty: no text watermark
  LeI16 density;    // darkness in percent
  LeText<34> faceName;
  LeI16 fontSize;  // points
  LeI16 style;     // bit 0 bold, bit 1 italic
  LeI16 angle;     // degrees
  LeText<32> text;
};

// A per-printer option: slots 1 to 5 hold the duplex unit, tray 3, tray 4, an unused slot and the
// sleep time. Slot 5's id doubles as the "sleep time pending" flag (5 = as initialised, not pending).
struct DeviceOption {
  LeU16 id;
  LeU16 value;
};
inline constexpr size_t kDeviceOptionCount = 5;
inline constexpr uint16_t kDefaultSleepTimeCode = 2;  // five minutes

// The sleep times a user may choose, in the order they are offered: the code the record and the
// settings command file's "Sleep Time" key carry, and the minutes the printer is told.
struct SleepTimeChoice {
  uint16_t code;
  uint8_t minutes;
};
inline constexpr SleepTimeChoice kSleepTimeChoices[] = {{5, 0}, {6, 3}, {2, 5}, {3, 15}, {4, 30}};

struct PrivateSettings {
  LeU32 signature;
  LeU32 reverseOrder;
  LeU16 paperWidthTenthMm;
  LeU16 paperLengthTenthMm;
  LeU16 paperWidthHundredthIn;
  LeU16 paperLengthHundredthIn;
  LeU32 reserved0;
  LeU32 watermarkPages;      // 1 every page, 2 first page only
  LeU32 watermarkPlacement;  // 0 centred, 1 at watermarkX/watermarkY
  LeI32 watermarkX;          // percent of the page width
  LeI32 watermarkY;          // percent of the page height
  LeU32 watermarkKind;       // 0 text, 1 bitmap
  TextWatermark textWatermark;
  LeText<260> bitmapWatermarkPath;
  std::array<uint8_t, 8> reserved1;
  LeU32 pagesPerSheet;  // 1, 2, 4 or 9
  LeU32 pageOrder;      // 1 right then down, 2 down then right, 3 left then down, 4 down then left
  LeU32 poster;
  LeU32 duplexLayout;
  LeU32 tonerSave;
  LeU32 negative;
  std::array<LeU32, 4> reserved2;
  std::array<DeviceOption, kDeviceOptionCount> deviceOptions;
  LeU32 borderStyle;  // 0 none, 1 solid, 2 dashed
  LeI32 density;      // 0 lightest to 4 darkest
  LeText<64> settingsName;
  LeU32 mirror;
  LeU32 rotate180;
  LeU32 reserved3;
  LeU32 feedEdge;  // A5 only: 0 short edge first, 1 long edge first
  LeU32 reserved4;
};

struct PrintSettings {
  DevMode dm;
  PrivateSettings priv;
};

static_assert(sizeof(DevMode) == kPublicSize && alignof(DevMode) == 1);
static_assert(offsetof(DevMode, dmSpecVersion) == 64 && offsetof(DevMode, dmDriverVersion) == 66);
static_assert(offsetof(DevMode, dmSize) == 68 && offsetof(DevMode, dmDriverExtra) == 70);
static_assert(offsetof(DevMode, dmFields) == 72 && offsetof(DevMode, dmOrientation) == 76);
static_assert(offsetof(DevMode, dmPaperSize) == 78 && offsetof(DevMode, dmPaperLength) == 80);
static_assert(offsetof(DevMode, dmPaperWidth) == 82 && offsetof(DevMode, dmScale) == 84);
static_assert(offsetof(DevMode, dmCopies) == 86 && offsetof(DevMode, dmDefaultSource) == 88);
static_assert(offsetof(DevMode, dmPrintQuality) == 90 && offsetof(DevMode, dmColor) == 92);
static_assert(offsetof(DevMode, dmDuplex) == 94 && offsetof(DevMode, dmYResolution) == 96);
static_assert(offsetof(DevMode, dmTTOption) == 98 && offsetof(DevMode, dmCollate) == 100);
static_assert(offsetof(DevMode, dmFormName) == 102 && offsetof(DevMode, dmLogPixels) == 166);
static_assert(offsetof(DevMode, dmBitsPerPel) == 168 && offsetof(DevMode, dmNup) == 180);
static_assert(offsetof(DevMode, dmICMMethod) == 188 && offsetof(DevMode, dmMediaType) == 196);
static_assert(offsetof(DevMode, dmDitherType) == 200 && offsetof(DevMode, dmPanningWidth) == 212);

static_assert(sizeof(TextWatermark) == 204);
static_assert(offsetof(TextWatermark, density) == 64 && offsetof(TextWatermark, faceName) == 66);
static_assert(offsetof(TextWatermark, fontSize) == 134 && offsetof(TextWatermark, style) == 136);
static_assert(offsetof(TextWatermark, angle) == 138 && offsetof(TextWatermark, text) == 140);
static_assert(sizeof(DeviceOption) == 4);

static_assert(sizeof(PrivateSettings) == kPrivateSize && alignof(PrivateSettings) == 1);
static_assert(offsetof(PrivateSettings, reverseOrder) == 4 && offsetof(PrivateSettings, paperWidthTenthMm) == 8);
static_assert(offsetof(PrivateSettings, paperLengthTenthMm) == 10);
static_assert(offsetof(PrivateSettings, paperWidthHundredthIn) == 12);
static_assert(offsetof(PrivateSettings, paperLengthHundredthIn) == 14);
static_assert(offsetof(PrivateSettings, reserved0) == 16 && offsetof(PrivateSettings, watermarkPages) == 20);
static_assert(offsetof(PrivateSettings, watermarkPlacement) == 24 && offsetof(PrivateSettings, watermarkX) == 28);
static_assert(offsetof(PrivateSettings, watermarkY) == 32 && offsetof(PrivateSettings, watermarkKind) == 36);
static_assert(offsetof(PrivateSettings, textWatermark) == 40);
static_assert(offsetof(PrivateSettings, bitmapWatermarkPath) == 244);
static_assert(offsetof(PrivateSettings, reserved1) == 764 && offsetof(PrivateSettings, pagesPerSheet) == 772);
static_assert(offsetof(PrivateSettings, pageOrder) == 776 && offsetof(PrivateSettings, poster) == 780);
static_assert(offsetof(PrivateSettings, duplexLayout) == 784 && offsetof(PrivateSettings, tonerSave) == 788);
static_assert(offsetof(PrivateSettings, negative) == 792 && offsetof(PrivateSettings, reserved2) == 796);
static_assert(offsetof(PrivateSettings, deviceOptions) == 812 && offsetof(PrivateSettings, borderStyle) == 832);
static_assert(offsetof(PrivateSettings, density) == 836 && offsetof(PrivateSettings, settingsName) == 840);
static_assert(offsetof(PrivateSettings, mirror) == 968 && offsetof(PrivateSettings, rotate180) == 972);
static_assert(offsetof(PrivateSettings, reserved3) == 976 && offsetof(PrivateSettings, feedEdge) == 980);
static_assert(offsetof(PrivateSettings, reserved4) == 984);

static_assert(sizeof(PrintSettings) == kRecordSize && offsetof(PrintSettings, priv) == kPublicSize);

// Whether the record asks for a free user size: all three paper fields, with no paper code (0) or
// the user-size code (256); its dmPaperWidth and dmPaperLength then are the paper.
bool IsFreePaperSize(const DevMode& dm);

// The size fields of a device mode of any version and any driver.
struct DevModeHeader {
  uint16_t specVersion;
  uint16_t driverVersion;
  uint16_t size;         // of the public part; the private part follows at this offset
  uint16_t driverExtra;  // of the private part

  size_t TotalSize() const { return size_t{size} + driverExtra; }
  bool operator==(const DevModeHeader&) const = default;
};
// The header of a device mode in `record`; nothing when the bytes are too few to hold one.
std::optional<DevModeHeader> ReadHeader(std::span<const uint8_t> record);
// Sets the header of a device mode in `record` (at least kHeaderSize bytes).
void WriteHeader(std::span<uint8_t> record, const DevModeHeader& header);

// The bytes of a device mode passed by address, as many as its header says: the entry points get
// no length with a device mode and must trust its header, as the platform does. Nothing for null.
std::optional<std::span<const uint8_t>> DevModeBytes(const void* devmode);

// The device-mode version implied by a header: by dmSize 188, 212 or 220, else its own
// dmSpecVersion. 0 means the version is unknown.
uint16_t SpecVersionOf(const DevModeHeader& header);

// True for the international calling codes of the countries that use inch papers (1, 2, 50-59,
// 500-599); false for every other country.
bool IsInchCountry(int countryCode);
// Whether the user's locale uses metric papers; false when the locale names no country.
bool IsMetricLocale();

// The settings name a new record gets ("DefaultSet"), taken once per process and kept until reset.
std::u16string DefaultSettingsName();
void ResetDefaultSettingsName();

// Fills the whole record with the factory defaults for `deviceName` (which may be empty); the paper
// is A4 when `metric`, else Letter.
void InitDefaults(PrintSettings& record, std::u16string_view deviceName, bool metric = IsMetricLocale());

// Copies a device mode of any version into `out`, whose header is already set: the shared part of
// the public fields, then out's own header again, then as much of the private part as both hold.
// Nothing when either version is unknown or a buffer is shorter than its header says; otherwise the
// number of bytes copied.
std::optional<size_t> ConvertCopy(std::span<const uint8_t> in, std::span<uint8_t> out);

// Writes `current` into a caller's buffer in the shape of the caller's record `shape` (the older of
// the two formats wins), or as it is when there is no shape or the shape's version is unknown.
// False when nothing was copied (the buffer too small for the result included).
bool CopyOut(const PrintSettings& current, std::optional<std::span<const uint8_t>> shape, std::span<uint8_t> out);

// Puts every private value a record may carry from outside back into its range (the checks
// MergeSettings makes of a private part it takes).
void ClampPrivateSettings(PrivateSettings& p);

// Merges a record that comes in from outside (an application's, a job's, a stored default) into
// `current`: public fields as its dmFields names them, the private part only when it is this
// driver's, then every private value put back in range. A free user size comes in whole: its
// width and length with the user-size code 256. An absent `incoming` changes nothing. False, with `current` unchanged, when the incoming record cannot be converted.
bool MergeSettings(PrintSettings& current, std::optional<std::span<const uint8_t>> incoming);

}  // namespace marvo
