// DrvConvertDevMode as the spooler calls it: through the export of libMarvopi.so.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <vector>

#include "base/last_error.h"
#include "base/le.h"
#include "common/install_layout.h"
#include "common/print_settings.h"
#include "common/test_printer.h"

namespace marvo {
namespace {

using ConvertEntry = int32_t (*)(const char16_t*, const void*, void*, int32_t*, uint32_t);

// The library is opened once per process and kept in the static. A null result means the open or
// the symbol lookup failed, and SetUp reports dlerror().
ConvertEntry LoadEntry() {
  static void* library = dlopen(install::BuildTreeFile(install::Deliverable::Marvopi)->c_str(), RTLD_NOW | RTLD_LOCAL);
  return library ? reinterpret_cast<ConvertEntry>(dlsym(library, "DrvConvertDevMode")) : nullptr;
}

class ConvertDevMode : public test::PrinterTest {
 protected:
  void SetUp() override {
    test::PrinterTest::SetUp();
    // MARVO_COUNTRY is set to 49 before each test starts converting.
    setenv("MARVO_COUNTRY", "49", 1);
    convert_ = LoadEntry();
    ASSERT_NE(convert_, nullptr) << dlerror();
    // The record starts from the defaults, then gets values that differ from them (4 copies,
    // reversed order, density 3), so a copy can be told apart from freshly made defaults.
    InitDefaults(record_, u"Olvane Marvo", true);
    record_.dm.dmCopies = 4;
    record_.priv.reverseOrder = 1;
    record_.priv.density = 3;
  }

  // An output buffer whose header asks for the current format.
  static std::vector<uint8_t> CurrentShaped(size_t size) {
    // The buffer is never smaller than a full record, so WriteHeader always has room even when the
    // size under test is smaller.
    std::vector<uint8_t> out(std::max(size, kRecordSize));
    WriteHeader(out, {kSpecVersion401, kDriverVersion, kPublicSize, kPrivateSize});
    return out;
  }

  ConvertEntry convert_ = nullptr;
  PrintSettings record_;
};

TEST_F(ConvertDevMode, DriverDefaultNeedsRoomForAWholeRecord) {
  std::vector<uint8_t> out(1000);
  int32_t size = 1000;
  // Mode 4 asks for the driver's defaults. 1000 bytes is less than the 1208 a record needs, so the
  // call fails and reports 1208 in size.
  EXPECT_EQ(convert_(test::kTestPrinter, nullptr, out.data(), &size, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, 1208);
  size = 5000;
  // With a null output the needed size is still reported, even though 5000 was offered.
  EXPECT_EQ(convert_(test::kTestPrinter, nullptr, nullptr, &size, 4), 0);
  EXPECT_EQ(size, 1208);
}

TEST_F(ConvertDevMode, DriverDefaultIsTheDefaultsForThePrintersDriver) {
  std::vector<uint8_t> out(1300, 0xEE);
  int32_t size = 1300;
  ASSERT_EQ(convert_(test::kTestPrinter, nullptr, out.data(), &size, 4), 1) << GetLastError();
  EXPECT_EQ(size, 1208);
  PrintSettings expected;
  InitDefaults(expected, test::kDriver, true);
  // The first kRecordSize bytes match what InitDefaults makes for test::kDriver, the driver of
  // kTestPrinter.
  EXPECT_EQ(std::memcmp(out.data(), &expected, kRecordSize), 0);
  // Byte 1208 still holds the 0xEE fill, so nothing is written past the record.
  EXPECT_EQ(out[1208], 0xEE);

  size = 1300;
  EXPECT_EQ(convert_(u"No such printer", nullptr, out.data(), &size, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

TEST_F(ConvertDevMode, ToTheOldestFormat) {
  std::vector<uint8_t> out(220);
  int32_t size = 219;
  // Mode 2 converts to the oldest format, which needs 220 bytes, so 219 fails with the needed
  // size.
  EXPECT_EQ(convert_(nullptr, &record_, out.data(), &size, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, 220);

  ASSERT_EQ(convert_(nullptr, &record_, out.data(), &size, 2), 1);
  EXPECT_EQ(size, 220);
  // Spec 0x0320 and driver 0x0350, with 188 public and 32 private bytes: 188 + 32 = 220.
  EXPECT_EQ(ReadHeader(out), (DevModeHeader{0x0320, 0x0350, 188, 32}));
  EXPECT_EQ(le::I16(out, offsetof(DevMode, dmCopies)), 4);
  // The private part starts right after the 188 public bytes.
  EXPECT_EQ(le::U32(out, 188 + offsetof(PrivateSettings, reverseOrder)), 1u);

  std::vector<uint8_t> unknown(100);
  le::PutU16(unknown, offsetof(DevMode, dmSize), 100);
  // A record that gives only dmSize 100, with no version, matches no format it can convert from.
  EXPECT_EQ(convert_(nullptr, unknown.data(), out.data(), &size, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ConvertDevMode, IntoTheCallersFormat) {
  auto out = CurrentShaped(1208);
  int32_t size = 1207;
  // Into the caller's format, 1207 bytes, one short of the record, gives invalid parameter rather
  // than insufficient buffer.
  EXPECT_EQ(convert_(nullptr, &record_, out.data(), &size, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  size = 1208;
  ASSERT_EQ(convert_(nullptr, &record_, out.data(), &size, 1), 1);
  EXPECT_EQ(size, 1208);
  // The whole record lands byte for byte in the caller's buffer.
  EXPECT_EQ(std::memcmp(out.data(), &record_, kRecordSize), 0);

  // An old record comes in: only what it holds is copied, the rest of out stays.
  std::vector<uint8_t> old(220);
  size = 220;
  ASSERT_EQ(convert_(nullptr, &record_, old.data(), &size, 2), 1);
  // out is made again, so its zeroes show which bytes the old record did not reach.
  out = CurrentShaped(1208);
  size = 1208;
  ASSERT_EQ(convert_(nullptr, old.data(), out.data(), &size, 1), 1);
  EXPECT_EQ(le::I16(out, offsetof(DevMode, dmCopies)), 4);
  // dmSize in out is 220, taken from the old record's header.
  EXPECT_EQ(le::U16(out, offsetof(DevMode, dmSize)), 220);
  // The density read at offset 220 is 0, the zero out started with.
  EXPECT_EQ(le::I32(out, 220 + offsetof(PrivateSettings, density)), 0);

  // A null output and then a null input each fail with invalid parameter.
  EXPECT_EQ(convert_(nullptr, &record_, nullptr, &size, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(convert_(nullptr, nullptr, out.data(), &size, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ConvertDevMode, MissingSizeAndUnknownModes) {
  auto out = CurrentShaped(1208);
  // A null size pointer fails with invalid parameter.
  EXPECT_EQ(convert_(nullptr, &record_, out.data(), nullptr, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The last error is reset so the next check can show that mode 3 sets none.
  SetLastError(ERROR_SUCCESS);
  int32_t size = 1208;
  // Mode 3 fails without setting a last error and leaves size at 1208.
  EXPECT_EQ(convert_(nullptr, &record_, out.data(), &size, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(size, 1208);
}

}  // namespace
}  // namespace marvo
