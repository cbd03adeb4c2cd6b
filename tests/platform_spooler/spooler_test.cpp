/*
 * Tests the printer and driver calls of the spooler: adding, opening, reading and setting printers
 * at several levels, access by identity, refused handles, driver information with resolved paths,
 * enumeration and deletion. Each test starts from SpoolerTest, which installs the test driver in a
 * fresh root. Add puts a printer on USB001 with location "upstairs" and returns an all-access
 * handle. The buffer calls are used in two steps: a first call without a buffer fails and reports
 * the needed size, and a second call fills a buffer of that size, which must stay alive while its
 * record's pointers are read.
 */
#include "platform/spooler/spooler.h"

#include <grp.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include "base/utf16.h"
#include "platform/known_folders.h"
#include "platform/spooler/identity.h"
#include "spooler_fixture.h"

namespace marvo::spooler {
namespace {

using test::kDriver;
using test::PrinterKeyOf;
using test::SpoolerTest;

// An identity that is no print administrator; IsPrintAdministrator returns false for it in the
// access test.
const platform::Identity kUser{4321, {4321}};

// The level-2 record of a printer through the buffer call, asked for its size first.
std::vector<uint8_t> Level2(HANDLE printer) {
  uint32_t needed = 0;
  // Without a buffer GetPrinterW fails with ERROR_INSUFFICIENT_BUFFER and sets needed to the full
  // size.
  EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<uint8_t> buffer(needed);
  EXPECT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
  return buffer;
}

TEST_F(SpoolerTest, AddedPrinterOpensWithoutCaseAndReportsItsInformation) {
  std::vector<uint8_t> devMode(1208, 0x5A);
  // 220 plus 988 is 1208, the whole buffer, written little-endian at offsets 68 to 71. The rest
  // stays 0x5A so the stored copy can be compared byte for byte.
  devMode[68] = 220 & 0xFF;  // dmSize 220, dmDriverExtra 988
  devMode[69] = 0;
  devMode[70] = 988 & 0xFF;
  devMode[71] = 988 >> 8;
  PRINTER_INFO_2W info{};
  info.pPrinterName = const_cast<char16_t*>(u"Olvane Marvo");
  info.pPortName = const_cast<char16_t*>(u"USB001");
  info.pDriverName = const_cast<char16_t*>(kDriver);
  info.pPrintProcessor = const_cast<char16_t*>(u"winprint");
  info.pComment = const_cast<char16_t*>(u"office");
  info.pDevMode = devMode.data();
  info.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  // Level 2 with a null server adds a local printer and returns an open handle, which is closed
  // next.
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<uint8_t*>(&info));
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(ClosePrinter(added));

  HANDLE printer = nullptr;
  // Opened with different case, because printer names match without case.
  ASSERT_TRUE(OpenPrinterW(u"OLVANE marvo", &printer, nullptr));
  const auto buffer = Level2(printer);
  const auto& read = *reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  // The server name comes back null for this local printer.
  EXPECT_EQ(read.pServerName, nullptr);
  EXPECT_EQ(std::u16string(read.pPrinterName), u"Olvane Marvo");
  EXPECT_EQ(std::u16string(read.pPortName), u"USB001");
  EXPECT_EQ(std::u16string(read.pDriverName), kDriver);
  EXPECT_EQ(std::u16string(read.pComment), u"office");
  // No datatype was given, and RAW is reported.
  EXPECT_EQ(std::u16string(read.pDatatype), u"RAW");
  // PRINTER_ATTRIBUTE_LOCAL is added to the attributes that were given.
  EXPECT_EQ(read.Attributes, PRINTER_ATTRIBUTE_ENABLE_BIDI | PRINTER_ATTRIBUTE_LOCAL);
  ASSERT_NE(read.pDevMode, nullptr);
  // All 1208 bytes of the device mode, dmSize plus dmDriverExtra, come back unchanged.
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(read.pDevMode), static_cast<uint8_t*>(read.pDevMode) + 1208),
            devMode);
  EXPECT_TRUE(ClosePrinter(printer));
}

TEST_F(SpoolerTest, SettingLevelTwoChangesWhatWasGivenAndKeepsTheRest) {
  HANDLE printer = Add(u"Olvane Marvo");
  // Read into a buffer, change the print processor, write the same buffer back.
  auto buffer = Level2(printer);
  auto& info = *reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  // This field points outside the buffer; the call accepts fields that point anywhere, not only
  // into the buffer.
  info.pPrintProcessor = const_cast<char16_t*>(u"Olvane Marvo Processor");
  info.pLocation = nullptr;  // null keeps
  // Command 0 means no control action, only the level-2 update.
  ASSERT_TRUE(SetPrinterW(printer, 2, buffer.data(), 0));
  // GetPrinterInfo2 returns the stored fields, or an empty result on failure.
  const auto stored = GetPrinterInfo2(printer);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->printProcessor, u"Olvane Marvo Processor");
  EXPECT_EQ(stored->location, u"upstairs");

  PrinterInfo2 renamed = *stored;
  renamed.printerName = u"Other";
  // Renaming through level 2 fails with ERROR_NOT_SUPPORTED.
  EXPECT_FALSE(SetPrinterInfo2(printer, renamed));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  PrinterInfo2 unknownDriver = *stored;
  unknownDriver.driverName = u"No Such Driver";
  // A driver name that is not installed is refused.
  EXPECT_FALSE(SetPrinterInfo2(printer, unknownDriver));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);

  // Level 0: the status set by the status monitor, and pausing beside it.
  uint32_t status = PRINTER_STATUS_PAPER_OUT;
  // With PRINTER_CONTROL_SET_STATUS, level 0 takes the new status as a DWORD in the buffer.
  ASSERT_TRUE(SetPrinterW(printer, 0, reinterpret_cast<uint8_t*>(&status), PRINTER_CONTROL_SET_STATUS));
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
  // Pausing adds PRINTER_STATUS_PAUSED to the set status, and resuming removes only that bit.
  EXPECT_EQ(GetPrinterInfo2(printer)->status, PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_PAUSED);
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_RESUME));
  EXPECT_EQ(GetPrinterInfo2(printer)->status, PRINTER_STATUS_PAPER_OUT);
  // Level 5 cannot be set and is refused as an invalid level.
  EXPECT_FALSE(SetPrinterW(printer, 5, buffer.data(), 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  // Level 7: nothing is published here, so an update only checks the action.
  PRINTER_INFO_7W directory{nullptr, DSPRINT_UPDATE};
  // DSPRINT_UPDATE succeeds with no effect, while action 3 is refused as an invalid parameter.
  EXPECT_TRUE(SetPrinterW(printer, 7, reinterpret_cast<uint8_t*>(&directory), 0));
  directory.dwAction = 3;
  EXPECT_FALSE(SetPrinterW(printer, 7, reinterpret_cast<uint8_t*>(&directory), 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ClosePrinter(printer);
}

TEST_F(SpoolerTest, AddingAndOpeningFailures) {
  ClosePrinter(Add(u"Olvane Marvo"));
  HANDLE printer = nullptr;
  // A failed open leaves the out handle null.
  EXPECT_FALSE(OpenPrinterW(u"Missing", &printer, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  EXPECT_EQ(printer, nullptr);

  // Each case makes AddPrinter fail with its own error, checked against GetLastError.
  const struct {
    std::u16string name;
    std::u16string driver;
    uint32_t error;
  } cases[] = {
      {u"OLVANE MARVO", kDriver, ERROR_PRINTER_ALREADY_EXISTS},
      {u"Second", u"No Such Driver", ERROR_UNKNOWN_PRINTER_DRIVER},
      {u"", kDriver, ERROR_INVALID_PRINTER_NAME},
      {u"a\\b", kDriver, ERROR_INVALID_PRINTER_NAME},
      {u"a,b", kDriver, ERROR_INVALID_PRINTER_NAME},
      {std::u16string(221, u'p'), kDriver, ERROR_INVALID_PRINTER_NAME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    PrinterInfo2 info;
    info.printerName = c.name;
    info.portName = u"USB001";
    info.driverName = c.driver;
    EXPECT_EQ(AddPrinter(info), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(SpoolerTest, AdministerAccessOnlyForPrintAdministrators) {
  ClosePrinter(Add(u"Olvane Marvo"));
  // Three sets of requested rights, to see which a plain user is granted.
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE printer = nullptr;
  {
    platform::ScopedIdentity user(kUser);
    // Administer and all access are refused when the printer is opened, not at first use.
    EXPECT_FALSE(OpenPrinterW(u"Olvane Marvo", &printer, &administer));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(OpenPrinterW(u"Olvane Marvo", &printer, &all));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Use access lets the user read but not change the printer.
    ASSERT_TRUE(OpenPrinterW(u"Olvane Marvo", &printer, &use));
    EXPECT_TRUE(GetPrinterInfo2(printer));
    uint32_t status = 0;
    EXPECT_FALSE(SetPrinterW(printer, 0, reinterpret_cast<uint8_t*>(&status), PRINTER_CONTROL_SET_STATUS));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Deleting a printer also needs administer access on the handle.
    EXPECT_FALSE(DeletePrinter(printer));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ClosePrinter(printer);
    PrinterInfo2 info;
    info.printerName = u"Second";
    info.portName = u"USB001";
    info.driverName = kDriver;
    // Adding a printer needs an administrator too.
    EXPECT_EQ(AddPrinter(info), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  // A member of the print-admin group administers.
  setenv("MARVO_PRINT_ADMIN_GROUP", "marvo-test-admins", 1);
  EXPECT_FALSE(platform::IsPrintAdministrator({4321, {0, 4321}}));  // no such group: no members
  const group* root = getgrgid(0);
  ASSERT_NE(root, nullptr);
  // The variable now names the group of gid 0, so an identity with 0 among its groups administers.
  setenv("MARVO_PRINT_ADMIN_GROUP", root->gr_name, 1);
  {
    platform::ScopedIdentity member({4321, {4321, 0}});
    ASSERT_TRUE(OpenPrinterW(u"Olvane Marvo", &printer, &all));
    ClosePrinter(printer);
  }
  // kUser lists only group 4321, so it is no administrator.
  EXPECT_FALSE(platform::IsPrintAdministrator(kUser));
  // Identity 0 is an administrator even with no groups.
  EXPECT_TRUE(platform::IsPrintAdministrator({0, {}}));
  // Unset so that later tests see no admin group variable.
  unsetenv("MARVO_PRINT_ADMIN_GROUP");
}

TEST_F(SpoolerTest, InvalidHandlesAreRefused) {
  HANDLE printer = Add(u"Olvane Marvo");
  ASSERT_TRUE(ClosePrinter(printer));
  int notAPrinter = 0;
  // The closed handle, an address never handed out, and a null handle are each refused by every
  // call. The data calls return ERROR_INVALID_HANDLE, and the others set it as the last error.
  for (HANDLE handle : {printer, static_cast<HANDLE>(&notAPrinter), HANDLE{}}) {
    uint32_t needed = 0, type = 0;
    EXPECT_FALSE(ClosePrinter(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    uint8_t buffer[64];
    EXPECT_FALSE(GetPrinterW(handle, 2, buffer, sizeof buffer, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(GetPrinterDriverW(handle, nullptr, 2, buffer, sizeof buffer, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(DeletePrinter(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetPrinterDataW(handle, u"PrinterDataSize", &type, buffer, 4, &needed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetPrinterDataW(handle, u"PrinterDataSize", REG_DWORD, buffer, 4), ERROR_INVALID_HANDLE);
  }
}

TEST_F(SpoolerTest, DriverOfThePrinterWithFullPaths) {
  HANDLE printer = Add(u"Olvane Marvo");
  uint32_t needed = 0;
  // The size query fails with ERROR_INSUFFICIENT_BUFFER and reports the bytes needed.
  EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<uint8_t> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed));
  const auto& driver = *reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  EXPECT_EQ(std::u16string(driver.pName), kDriver);
  // The environment is reported as "Windows x64", though the fixture's DriverInfo gives none.
  EXPECT_EQ(std::u16string(driver.pEnvironment), u"Windows x64");
  // A bare file name is resolved in the driver version folder.
  EXPECT_EQ(Utf16ToUtf8(driver.pDriverPath), (platform::DriverVersionFolder() / "libMarvodr.so").string());
  EXPECT_EQ(Utf16ToUtf8(driver.pConfigFile), "/opt/marvo/libMarvopi.so");  // a full path stays as given
  ClosePrinter(printer);
}

TEST_F(SpoolerTest, DriversAddedAtLevelThreeEnumerateAndDeleteWhenUnused) {
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = const_cast<char16_t*>(u"Another Driver");
  info.pDriverPath = const_cast<char16_t*>(u"other.so");
  info.pDataFile = const_cast<char16_t*>(u"other.dat");
  info.pConfigFile = const_cast<char16_t*>(u"otherui.so");
  // The dependent files form a list ended by an empty name: each name ends with a null, and the
  // literal's own null ends the list.
  info.pDependentFiles = const_cast<char16_t*>(u"a.dat\0b.dat\0");
  info.pMonitorName = const_cast<char16_t*>(u"Olvane Marvo Language Monitor");
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<uint8_t*>(&info)));

  uint32_t needed = 0, returned = 0;
  // The size query fails; needed then holds the size for both records and their strings.
  EXPECT_FALSE(EnumPrinterDriversW(nullptr, nullptr, 3, nullptr, 0, &needed, &returned));
  std::vector<uint8_t> buffer(needed);
  ASSERT_TRUE(EnumPrinterDriversW(nullptr, nullptr, 3, buffer.data(), needed, &needed, &returned));
  // Two drivers come back, the fixture's and this one, with this one first.
  ASSERT_EQ(returned, 2u);
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  EXPECT_EQ(std::u16string(drivers[0].pName), u"Another Driver");
  EXPECT_EQ(std::u16string(drivers[0].pMonitorName), u"Olvane Marvo Language Monitor");
  const auto folder = Utf8ToUtf16(platform::DriverVersionFolder().string());
  const char16_t* files = drivers[0].pDependentFiles;
  // Each dependent file gets the driver version folder and a slash in front.
  EXPECT_EQ(std::u16string(files), folder + u"/a.dat");
  // Steps past the first name and its null to the second name.
  files += std::u16string_view(files).size() + 1;
  EXPECT_EQ(std::u16string(files), folder + u"/b.dat");
  // Another null follows the second name's null, ending the list.
  EXPECT_EQ(files[std::u16string_view(files).size() + 1], u'\0');
  EXPECT_EQ(std::u16string(drivers[1].pName), kDriver);

  ClosePrinter(Add(u"Olvane Marvo"));
  // The printer added just above uses this driver, so deleting it fails with
  // ERROR_PRINTER_DRIVER_IN_USE.
  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, kDriver));
  EXPECT_EQ(GetLastError(), ERROR_PRINTER_DRIVER_IN_USE);
  // Deleting with the environment given finds the driver name without case.
  EXPECT_TRUE(DeletePrinterDriverW(nullptr, u"Windows x64", u"ANOTHER DRIVER"));
  // A second delete finds no such driver.
  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, u"Another Driver"));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
  ASSERT_TRUE(EnumDrivers(u""));
  // One driver is left after the delete.
  EXPECT_EQ(EnumDrivers(u"")->size(), 1u);

  char16_t directory[512];
  // Level 1 writes the driver directory as a null-terminated string.
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<uint8_t*>(directory),
                                         sizeof directory, &needed));
  EXPECT_EQ(Utf16ToUtf8(directory), platform::KnownFolder(platform::Folder::PrinterDriver).string());
  // needed is in bytes and counts the null: a 20-character path gives (20 + 1) times 2, or 42.
  EXPECT_EQ(needed, (std::u16string_view(directory).size() + 1) * sizeof(char16_t));
}

TEST_F(SpoolerTest, EnumeratingPrinters) {
  uint32_t needed = 1, returned = 1;
  // With no printers the call succeeds, and needed and returned, both set to 1 before, come back
  // 0.
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);

  ClosePrinter(Add(u"Zeta"));
  ClosePrinter(Add(u"alpha"));
  // Once printers exist, the size query fails with ERROR_INSUFFICIENT_BUFFER.
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<uint8_t> buffer(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 2u);
  const auto* printers = reinterpret_cast<const PRINTER_INFO_1W*>(buffer.data());
  // alpha comes first, though it was added after Zeta and 'Z' comes before 'a' by code unit.
  EXPECT_EQ(std::u16string(printers[0].pName), u"alpha");
  EXPECT_EQ(std::u16string(printers[1].pName), u"Zeta");
  // The description joins name, driver and location with commas.
  EXPECT_EQ(std::u16string(printers[1].pDescription), std::u16string(u"Zeta,") + kDriver + u",upstairs");
}

TEST_F(SpoolerTest, DeletedPrinterIsGoneWithItsData) {
  HANDLE printer = Add(u"Olvane Marvo");
  const uint32_t twenty = 20;
  // Stored data gives the printer's key a value, so the delete must remove data as well.
  ASSERT_EQ(SetPrinterDataW(printer, u"PrinterDataSize", REG_DWORD, reinterpret_cast<const uint8_t*>(&twenty), 4),
            ERROR_SUCCESS);
  HANDLE other = nullptr;
  // A second handle to the same printer, still open while the printer is deleted.
  ASSERT_TRUE(OpenPrinterW(u"Olvane Marvo", &other, nullptr));
  ASSERT_TRUE(DeletePrinter(printer));
  // The printer's registry key is gone, with the data stored in it.
  EXPECT_FALSE(registry::KeyExists(registry::Hive::Machine, PrinterKeyOf(u"Olvane Marvo")));
  // The other handle now fails, with ERROR_PRINTER_DELETED as the reason.
  EXPECT_FALSE(GetPrinterInfo2(other));
  EXPECT_EQ(GetLastError(), ERROR_PRINTER_DELETED);
  // Both handles still close successfully after the deletion.
  EXPECT_TRUE(ClosePrinter(printer));
  EXPECT_TRUE(ClosePrinter(other));
  HANDLE reopened = nullptr;
  // The name no longer opens.
  EXPECT_FALSE(OpenPrinterW(u"Olvane Marvo", &reopened, nullptr));
}

}  // namespace
}  // namespace marvo::spooler
