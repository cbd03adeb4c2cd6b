/*
 * Tests the printer-data calls on printer handles. Values are written, read back with undersized
 * buffers, enumerated, deleted, and refused when the handle lacks rights. Each test gets a fresh
 * root with the driver from SpoolerTest, and Add returns an all-access handle to a new printer.
 * The plain Get/Set/Delete calls and the Ex calls that take a key name reach the same per-printer
 * registry key, which the second test also opens through the registry calls.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/spooler/identity.h"
#include "platform/spooler/registry.h"
#include "platform/spooler/spooler.h"
#include "spooler_fixture.h"

namespace marvo::spooler {
namespace {

using test::PrinterKeyOf;
using test::SpoolerTest;

TEST_F(SpoolerTest, PrinterDataRoundTrips) {
  HANDLE printer = Add(u"Olvane Marvo");
  // The device options as the settings are saved: a size, then the bytes.
  const uint32_t size = 20;
  const uint8_t options[20] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0};
  // The DWORD is passed as its 4 raw bytes; the read below asks for the name in lowercase and
  // still finds it, so value names compare without case.
  ASSERT_EQ(SetPrinterDataW(printer, u"PrinterDataSize", REG_DWORD, reinterpret_cast<const uint8_t*>(&size), 4),
            ERROR_SUCCESS);
  ASSERT_EQ(SetPrinterDataW(printer, u"PrinterData", REG_BINARY, options, sizeof options), ERROR_SUCCESS);

  uint32_t type = 0, needed = 0, readSize = 0;
  // The 4-byte buffer exactly fits the stored DWORD, so this read succeeds on the first try.
  ASSERT_EQ(GetPrinterDataW(printer, u"printerdatasize", &type, reinterpret_cast<uint8_t*>(&readSize), 4, &needed),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<uint32_t>(REG_DWORD));
  EXPECT_EQ(readSize, 20u);
  uint8_t read[20] = {};
  // A 10-byte buffer cannot hold the 20 stored bytes, so the call returns ERROR_MORE_DATA and sets
  // needed to 20, the size to ask with next.
  EXPECT_EQ(GetPrinterDataW(printer, u"PrinterData", &type, read, 10, &needed), ERROR_MORE_DATA);
  EXPECT_EQ(needed, 20u);
  ASSERT_EQ(GetPrinterDataW(printer, u"PrinterData", &type, read, sizeof read, &needed), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<uint32_t>(REG_BINARY));
  EXPECT_EQ(std::memcmp(read, options, sizeof read), 0);
  // A name never written reports ERROR_FILE_NOT_FOUND, not an empty success.
  EXPECT_EQ(GetPrinterDataW(printer, u"Missing", &type, read, sizeof read, &needed), ERROR_FILE_NOT_FOUND);

  // The plain calls and the Ex calls with "PrinterDriverData" are the same values.
  ASSERT_EQ(GetPrinterDataExW(printer, u"PrinterDriverData", u"PrinterData", &type, read, sizeof read, &needed),
            ERROR_SUCCESS);
  // After the delete, both a read and a second delete of the same name report
  // ERROR_FILE_NOT_FOUND.
  ASSERT_EQ(DeletePrinterDataW(printer, u"PrinterData"), ERROR_SUCCESS);
  EXPECT_EQ(GetPrinterDataW(printer, u"PrinterData", &type, read, sizeof read, &needed), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DeletePrinterDataW(printer, u"PrinterData"), ERROR_FILE_NOT_FOUND);
  // An empty key name is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(SetPrinterDataExW(printer, u"", u"X", REG_DWORD, reinterpret_cast<const uint8_t*>(&size), 4),
            ERROR_INVALID_PARAMETER);
  ClosePrinter(printer);
}

TEST_F(SpoolerTest, ExKeysAreRegistryKeysOfThePrinter) {
  HANDLE printer = Add(u"Olvane Marvo");
  // Both values are 1208 bytes, filled with 1 and with 2, so they differ in every byte and a
  // mix-up would show.
  const std::vector<uint8_t> first(1208, 1), second(1208, 2);
  ASSERT_EQ(SetPrinterDataExW(printer, u"PrinterDriverData\\CurrentSetting", u"Factory Default", REG_BINARY,
                              first.data(), 1208),
            ERROR_SUCCESS);
  ASSERT_EQ(SetPrinterDataExW(printer, u"PrinterDriverData\\CurrentSetting", u"Draft", REG_BINARY, second.data(), 1208),
            ERROR_SUCCESS);

  // Named settings are read back through the registry.
  HKEY key = nullptr;
  // The backslash in the Ex key name made nested subkeys under the printer's key in the machine
  // hive, so this full path opens them.
  const std::u16string path = PrinterKeyOf(u"Olvane Marvo") + u"\\PrinterDriverData\\CurrentSetting";
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  std::vector<uint8_t> read(1208);
  uint32_t size = 1208;
  // size starts as the buffer's capacity; a null type pointer skips reporting the type.
  ASSERT_EQ(RegQueryValueExW(key, u"Draft", nullptr, read.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(read, second);
  RegCloseKey(key);

  // Enumerated in the order they were written, names and data packed after the records.
  uint32_t needed = 0, returned = 0;
  // Without a buffer the call returns ERROR_MORE_DATA and sets needed to the size of the records
  // plus the packed names and data.
  EXPECT_EQ(EnumPrinterDataExW(printer, u"PrinterDriverData\\CurrentSetting", nullptr, 0, &needed, &returned),
            ERROR_MORE_DATA);
  std::vector<uint8_t> buffer(needed);
  ASSERT_EQ(EnumPrinterDataExW(printer, u"PrinterDriverData\\CurrentSetting", buffer.data(), needed, &needed, &returned),
            ERROR_SUCCESS);
  ASSERT_EQ(returned, 2u);
  // The buffer starts with `returned` records whose name and data pointers point further into the
  // same buffer, so they are valid only while buffer lives.
  const auto* values = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(buffer.data());
  EXPECT_EQ(std::u16string(values[0].pValueName), u"Factory Default");
  // cbValueName counts bytes including the terminating null: 15 characters plus the null, times 2
  // bytes, is 32.
  EXPECT_EQ(values[0].cbValueName, sizeof(u"Factory Default"));
  EXPECT_EQ(std::u16string(values[1].pValueName), u"Draft");
  EXPECT_EQ(values[1].dwType, static_cast<uint32_t>(REG_BINARY));
  EXPECT_EQ(std::vector<uint8_t>(values[1].pData, values[1].pData + values[1].cbData), second);
  // An unknown key reports ERROR_FILE_NOT_FOUND even when the buffer is large enough.
  EXPECT_EQ(EnumPrinterDataExW(printer, u"NoSuchKey", buffer.data(), needed, &needed, &returned), ERROR_FILE_NOT_FOUND);
  ClosePrinter(printer);
}

TEST_F(SpoolerTest, WritingPrinterDataNeedsAdministerAccess) {
  HANDLE added = Add(u"Olvane Marvo");
  const uint32_t one = 1;
  // Written through the Add handle, which has all access, so the value exists for the read through
  // the second handle.
  ASSERT_EQ(SetPrinterDataW(added, u"Permission", REG_DWORD, reinterpret_cast<const uint8_t*>(&one), 4), ERROR_SUCCESS);
  ClosePrinter(added);

  // Even an administrator's handle opened for use only reads.
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Olvane Marvo", &printer, nullptr));
  uint32_t type = 0, needed = 0, value = 0;
  EXPECT_EQ(GetPrinterDataW(printer, u"Permission", &type, reinterpret_cast<uint8_t*>(&value), 4, &needed),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
  // Set, SetEx and Delete all return ERROR_ACCESS_DENIED through this handle, while Get succeeds.
  EXPECT_EQ(SetPrinterDataW(printer, u"Permission", REG_DWORD, reinterpret_cast<const uint8_t*>(&one), 4),
            ERROR_ACCESS_DENIED);
  // An empty write with null data is refused for access as well.
  EXPECT_EQ(SetPrinterDataExW(printer, u"CustomPaperSize", u"CustomerPaperSize", REG_BINARY, nullptr, 0),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(DeletePrinterDataW(printer, u"Permission"), ERROR_ACCESS_DENIED);
  ClosePrinter(printer);
}

}  // namespace
}  // namespace marvo::spooler
