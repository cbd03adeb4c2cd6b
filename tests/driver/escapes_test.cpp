// Escapes and the driver's entry points.
#include <gtest/gtest.h>

#include "base/le.h"
#include "driver/ddi_hooks.h"
#include "driver/driver_entry.h"
#include "driver/escapes.h"
#include "driver_fixture.h"
#include "platform/gdi/engine.h"

namespace marvo::driver {
namespace {

// Packs v as four little-endian bytes, the form in which the query and copy-count escapes read
// their argument.
std::vector<uint8_t> U32Bytes(uint32_t v) {
  std::vector<uint8_t> b(4);
  le::PutU32(b, 0, v);
  return b;
}

// Builds a pass-through input: a 16-bit little-endian count, then `bytes` data bytes of 0xA5. The
// count is set apart from the data length so that cases can make the two disagree, e.g. a count of
// 9 over 8 bytes.
std::vector<uint8_t> PassThroughInput(uint16_t count, size_t bytes) {
  std::vector<uint8_t> in(2 + bytes, 0xA5);
  le::PutU16(in, 0, count);
  return in;
}

TEST(Escapes, Table) {
  struct Case {
    const char* name;
    uint32_t code;
    std::vector<uint8_t> in;
    bool cancelled;
    uint32_t result;
    uint32_t error;      // last error when the result is 0 and one is set
    size_t written;      // bytes written to the printer
  };
  // Query support answers 1 only for the codes it knows, and only with four bytes of input.
  // Pass-through accepts a count from 1 up to the number of bytes after it, reports
  // ERROR_INVALID_DATA outside that range and ERROR_INVALID_PARAMETER when no data follows the
  // count. It sends nothing once the job is cancelled.
  const std::vector<Case> cases = {
      {"query 17", kEscapeQuerySupport, U32Bytes(17), false, 1, 0, 0},
      {"query 6001", kEscapeQuerySupport, U32Bytes(6001), false, 1, 0, 0},
      {"query unknown", kEscapeQuerySupport, U32Bytes(20), false, 0, 0, 0},
      {"query with 2 bytes", kEscapeQuerySupport, {17, 0}, false, 0, 0, 0},
      {"copies 0", kEscapeSetCopyCount, U32Bytes(0), false, 0, 0, 0},
      {"pass 8 of 10", kEscapePassThrough, PassThroughInput(8, 8), false, 8, 0, 8},
      {"pass count beyond input", kEscapePassThrough, PassThroughInput(9, 8), false, 0, ERROR_INVALID_DATA, 0},
      {"pass count 0", kEscapePassThrough, PassThroughInput(0, 8), false, 0, ERROR_INVALID_DATA, 0},
      {"pass 2 bytes", kEscapePassThrough, {1, 0}, false, 0, ERROR_INVALID_PARAMETER, 0},
      {"pass cancelled", kEscapePassThrough, PassThroughInput(8, 8), true, 0, 0, 0},
      {"unknown", 12345, {}, false, 0, ERROR_INVALID_FUNCTION, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingPrinter printer;
    DeviceState s = test::A4State(printer);
    // Cleared so that an error left by an earlier case cannot satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(Escape(s, c.code, c.in, {}, c.cancelled), c.result);
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    // Only the 0xA5 data bytes may reach the printer, never the count. So "pass 8 of 10" expects
    // exactly eight of them and every other case expects an empty stream.
    EXPECT_EQ(printer.All(), std::vector<uint8_t>(c.written, 0xA5));
  }
}

// Requests above 999 are cut to 999, 0xFFFFFFFF included, while 3 passes unchanged. The kept count
// is also echoed little-endian into the four-byte output.
TEST(Escapes, CopyCountIsLimitedAndReported) {
  for (const auto& [asked, copies] : std::vector<std::pair<uint32_t, uint32_t>>{{5000, 999}, {0xFFFFFFFF, 999}, {3, 3}}) {
    test::RecordingPrinter printer;
    DeviceState s = test::A4State(printer);
    std::vector<uint8_t> out(4);
    EXPECT_EQ(Escape(s, kEscapeSetCopyCount, U32Bytes(asked), out, false), 1u);
    EXPECT_EQ(s.copies, copies);
    EXPECT_EQ(le::U32(out, 0), copies);
  }
}

// The first eight input bytes are read little-endian into applicationDC and the ninth is ignored;
// the escape still returns 0.
TEST(Escapes, WatermarkContextIsKept) {
  test::RecordingPrinter printer;
  DeviceState s = test::A4State(printer);
  const std::vector<uint8_t> in = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(Escape(s, kEscapeWatermarkContext, in, {}, false), 0u);
  EXPECT_EQ(s.applicationDC, 0x0807060504030201u);
}

TEST(DriverEntry, EnableAndQuery) {
  DRVENABLEDATA data{};
  // Engine version 0x10000 is refused with ERROR_BAD_DRIVER_LEVEL and a 15-byte table size with
  // ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(EnableDriver(0x10000, sizeof data, &data));
  EXPECT_EQ(GetLastError(), ERROR_BAD_DRIVER_LEVEL);
  EXPECT_FALSE(EnableDriver(ENGINE_VERSION, 15, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(EnableDriver(ENGINE_VERSION, sizeof data, &data));
  EXPECT_EQ(data.iDriverVersion, 0x20000u);
  std::vector<ULONG> indices;
  // The function table is searched, not indexed, so only the presence of each needed entry is
  // checked, not its position.
  for (ULONG i = 0; i < data.c; ++i) indices.push_back(data.pdrvfn[i].iFunc);
  for (ULONG needed : {INDEX_DrvEnablePDEV, INDEX_DrvStartDoc, INDEX_DrvNextBand, INDEX_DrvEscape, INDEX_DrvBitBlt}) {
    EXPECT_NE(std::find(indices.begin(), indices.end(), needed), indices.end()) << needed;
  }

  DWORD needed = 0;
  DWORD answer = 0;
  // A 3-byte answer buffer fails but still reports the 4 bytes needed; index 2 gets no answer at
  // all.
  EXPECT_FALSE(QueryDriverInfo(1, &answer, 3, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, 4u);
  EXPECT_TRUE(QueryDriverInfo(1, &answer, 4, &needed));
  EXPECT_EQ(answer, 1u);
  EXPECT_FALSE(QueryDriverInfo(2, &answer, 4, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Hooks, RefuseUnknownStatesAndCancelledJobs) {
  test::RecordingPrinter printer;
  DeviceState s = test::A4State(printer);
  // With tag2 zeroed the state is not recognized, so the hook refuses it with
  // ERROR_INVALID_HANDLE; a null surface gets the same error.
  s.tag2 = 0;
  SURFOBJ so{};
  so.dhpdev = &s;
  POINTL origin{};
  EXPECT_FALSE(hooks::StartPage(&so));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(hooks::StartBanding(nullptr, &origin));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  s.tag2 = kDeviceStateTag2;
  HDEV hdev = gdi::CreateDevice();
  so.hdev = hdev;
  // Aborting the engine device after the tag is restored shows that cancellation is checked on its
  // own. StartPage fails with ERROR_PRINT_CANCELLED, and a well-formed one-byte pass-through
  // (count 1, byte 0x41) writes nothing.
  gdi::AbortDevice(hdev);
  EXPECT_FALSE(hooks::StartPage(&so));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  std::vector<uint8_t> in = {1, 0, 0x41};
  EXPECT_EQ(hooks::Escape(&so, kEscapePassThrough, 3, in.data(), 0, nullptr), 0u);
  EXPECT_TRUE(printer.writes.empty());
  gdi::DeleteDevice(hdev);
}

}  // namespace
}  // namespace marvo::driver
