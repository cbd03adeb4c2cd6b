#pragma once
// The byte format of the printer's job stream, shared by the writer in the rendering library and by
// everything that reads a stream back (the stream reader, the printer simulator, the language
// monitor): control frames, their command bytes and fixed lengths, the fixed texts, and the frames
// and sequences the language monitor sends the printer itself.
//
// A control frame is 0x0B, its total length L, a command byte, L-4 payload bytes and a checksum
// byte that makes all L bytes sum to 0 modulo 256. Multi-byte payload fields are little-endian.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <string_view>
#include <vector>

namespace marvo::jobstream {

inline constexpr uint8_t kFrameStart = 0x0B;
// The lengths a reader of frames recognises.
inline constexpr size_t kMinFrameLength = 4;
inline constexpr size_t kMaxFrameLength = 18;

enum Command : uint8_t {
  kJobStart = 0xBA,
  kFixedB6 = 0xB6,
  kDensity = 0xB5,
  kFixed35 = 0x35,
  kDate = 0x4F,
  kPageSetup = 0x4D,  // PAGE_SPEC_CMD
  kCustomSize = 0x4C,
  kHeaderEnd = 0x40,
  kDataStart = 0x44,
  kPageChecksum = 0x45,
  kCoverage = 0x41,
  kDataEnd = 0x47,
  kStatusQueryPause = 0xB1,
  kManualDuplexPause = 0xB0,
  kJobEnd = 0xBE,
  kSleepTime = 0xBD,
};

// The total length L of each record, or 0 for a byte that is no command of the stream.
constexpr size_t FrameLength(uint8_t command) {
  switch (command) {
    case kJobStart: return 6;
    case kFixedB6: return 5;
    case kDensity: return 5;
    case kFixed35: return 4;
    case kDate: return 8;
    case kPageSetup: return 18;
    case kCustomSize: return 12;
    case kHeaderEnd: return 4;
    case kDataStart: return 18;
    case kPageChecksum: return 6;
    case kCoverage: return 6;
    case kDataEnd: return 4;
    case kStatusQueryPause: return 5;
    case kManualDuplexPause: return 4;
    case kJobEnd: return 4;
    case kSleepTime: return 5;
    default: return 0;
  }
}

// Job flags of the job start record.
inline constexpr uint8_t kJobFlagDuplex = 0x40;
inline constexpr uint8_t kJobFlagManualDuplex = 0x20;
inline constexpr uint8_t kJobFlagAlways = 0x10;
inline constexpr uint8_t kJobFlagPoster = 0x04;
inline constexpr uint8_t kJobFlagTextWatermark = 0x80;
inline constexpr uint8_t kJobFlagBitmapWatermark = 0x01;
inline constexpr uint8_t kJobFlagNup = 0x02;
// Page flags of the page setup record.
inline constexpr uint8_t kPageFlagA5LongEdge = 0x40;
// The payload of the status-query pause record.
inline constexpr uint8_t kStatusQueryValue = 0x80;
// Compression code of the data start record: JBIG.
inline constexpr uint8_t kCompressionJbig = 0x40;
// Printer paper code of a custom size.
inline constexpr uint8_t kCustomPaperCode = 255;
inline constexpr uint16_t kStripeHeight = 512;

inline constexpr std::array<uint8_t, 2> kZeroPair = {0x00, 0x00};
// ESC 0xFF "-12345X": closes a page's raster data.
inline constexpr std::array<uint8_t, 9> kRasterEndMarker = {0x1B, 0xFF, 0x2D, 0x31, 0x32, 0x33, 0x34, 0x35, 0x58};
inline constexpr uint16_t kRasterEndMarkerSum = 0x029E;
// The zero bytes between the raster end marker and the trailer's zero pair.
inline constexpr size_t kRasterEndPadding = 8;

// The preamble lines; kUel* start with ESC.
inline constexpr std::string_view kUelPjl = "\x1B%-12345X@PJL\r\n";
inline constexpr std::string_view kUelQuery = "\x1B%-12345X@QUERY\r\n";
inline constexpr std::string_view kEnterLanguagePjl = "@PJL ENTER LANGUAGE=PL\r\n";
inline constexpr std::string_view kEnterLanguageQuery = "@QUERY ENTER LANGUAGE=PL\r\n";
inline constexpr std::string_view kEnterSetTime = "@QUERY ENTER SETTIME=ST\r\n";
inline constexpr std::string_view kUel = "\x1B%-12345X";
inline constexpr std::string_view kPjlEoj = "@PJL EOJ\r\n";
// The end of the job trailer, after its last zero pair: kUelPjl, kPjlEoj, kUel.
inline constexpr std::string_view kJobEndText = "\x1B%-12345X@PJL\r\n@PJL EOJ\r\n\x1B%-12345X";
inline constexpr size_t kJobTrailerSize = 49;
static_assert(kJobEndText.substr(0, 15) == kUelPjl && kJobEndText.substr(15, 10) == kPjlEoj &&
              kJobEndText.substr(25) == kUel);

static_assert(kUelPjl.size() == 15 && kEnterLanguagePjl.size() == 24);
static_assert(kUelQuery.size() == 17 && kEnterLanguageQuery.size() == 26 && kEnterSetTime.size() == 25);
static_assert(kJobEndText.size() == 34);
// Zero pair, status-query pause record, zero pair, job end record, zero pair, the end text.
static_assert(2 + FrameLength(kStatusQueryPause) + 2 + FrameLength(kJobEnd) + 2 + kJobEndText.size() == kJobTrailerSize);

// The firmware block is sent only when it is at least 1 and below this many bytes.
inline constexpr size_t kFirmwareLimit = 49168;

// The frames the language monitor writes itself, without payload: cancel the job on the printer,
// and continue after an error the user has fixed.
enum MonitorCommand : uint8_t {
  kCancel = 0x16,
  kContinue = 0x1B,
};
// ESC 0xFF "-12345X", the raster end marker, is also what the monitor sends to abort a job that
// asked for abort by UEL (bit 4 of byte 4 of the job start record).
inline constexpr uint8_t kJobStartAbortByUel = 0x10;
inline constexpr std::span<const uint8_t> kUelAbort = kRasterEndMarker;

// The byte that makes `bytes` followed by it sum to 0 modulo 256.
inline uint8_t FrameChecksum(std::span<const uint8_t> bytes) {
  return static_cast<uint8_t>(256 - std::accumulate(bytes.begin(), bytes.end(), 0u) % 256);
}

// A whole record: the frame start, its length, the command, the payload and the checksum.
inline std::vector<uint8_t> MakeFrame(uint8_t command, std::span<const uint8_t> payload = {}) {
  std::vector<uint8_t> frame(payload.size() + 4);
  frame[0] = kFrameStart;
  frame[1] = static_cast<uint8_t>(frame.size());
  frame[2] = command;
  std::copy(payload.begin(), payload.end(), frame.begin() + 3);
  frame.back() = FrameChecksum(std::span(frame).first(frame.size() - 1));
  return frame;
}

// A frame the monitor writes itself, after a zero pair as frames follow data: 00 00 0B 04 C S.
inline std::vector<uint8_t> MonitorFrame(MonitorCommand command) {
  std::vector<uint8_t> piece(kZeroPair.begin(), kZeroPair.end());
  const std::vector<uint8_t> frame = MakeFrame(command);
  piece.insert(piece.end(), frame.begin(), frame.end());
  return piece;
}

// Whether a piece of job data is the job trailer's tail, the zero pair and the end text.
inline bool IsJobEndPiece(std::span<const uint8_t> piece) {
  return piece.size() == kZeroPair.size() + kJobEndText.size() && piece[0] == 0 && piece[1] == 0 &&
         std::equal(kJobEndText.begin(), kJobEndText.end(), piece.begin() + 2,
                    [](char text, uint8_t byte) { return static_cast<uint8_t>(text) == byte; });
}

}  // namespace marvo::jobstream
