/*
 * Tests the registry layer in two forms: the Reg*W calls on HKEY handles, and the Hive-based
 * helpers (SetValue, QueryValue, ListSubkeys, KeyExists) over the same stored keys. Each test runs
 * on a fresh root from RootTest, and Create opens or creates a key, recording a gtest failure if
 * that fails. The tests cover round trips for each value type, buffer sizing, names that compare
 * without case but keep their stored case, key deletion, refused paths and handles, access by
 * identity and by hive, a damaged hive file, and HKEY_CLASSES_ROOT landing in the machine hive.
 */
#include "platform/spooler/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "base/utf16.h"
#include "platform/known_folders.h"
#include "platform/spooler/identity.h"
#include "support/temp_root.h"

namespace marvo::registry {
namespace {

class RegistryTest : public test::RootTest {
 protected:
  // On failure it only records a gtest failure and returns null, so the test goes on with a null
  // key.
  HKEY Create(HKEY parent, const char16_t* path, uint32_t access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, path, access, &key, nullptr), ERROR_SUCCESS);
    return key;
  }
};

TEST_F(RegistryTest, ValuesOfEachTypeRoundTrip) {
  const std::vector<uint8_t> binary{0, 1, 2, 0xFE, 0xFF};
  const std::vector<uint8_t> empty;
  // The last case has a null name, which addresses the key's default value.
  const struct {
    const char16_t* name;
    Value value;
  } cases[] = {
      {u"Text", StringValue(u"Olvane Marvo \u00e9")},
      {u"Number", DwordValue(60000)},
      {u"Bytes", BinaryValue(binary)},
      {u"Empty", BinaryValue(empty)},
      {u"List", MultiStringValue({u"one", u"two"})},
      {nullptr, StringValue(u"the default value")},
  };
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Olvane\\Marvo");
  for (const auto& c : cases) {
    // Each Value carries its REG_ type and its bytes, which are passed straight to RegSetValueExW.
    ASSERT_EQ(RegSetValueExW(key, c.name, c.value.type, c.value.data.data(), c.value.data.size()), ERROR_SUCCESS);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? Utf16ToUtf8(c.name) : "(default)");
    uint32_t type = 0, size = 0;
    // With null data the call reports only type and size; size comes back as the stored byte
    // count, 0 for the empty binary value.
    ASSERT_EQ(RegQueryValueExW(key, c.name, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.value.type);
    ASSERT_EQ(size, c.value.data.size());
    // The 4 spare bytes are filled with 0xAA. The read sets size to the stored count, and resizing
    // to it checks that no extra bytes were reported.
    std::vector<uint8_t> data(size + 4, 0xAA);
    size = static_cast<uint32_t>(data.size());
    ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, data.data(), &size), ERROR_SUCCESS);
    data.resize(size);
    EXPECT_EQ(data, c.value.data);
  }
  Value read;
  ASSERT_EQ(QueryValue(Hive::Machine, u"SOFTWARE\\Olvane\\Marvo", u"Text", read), ERROR_SUCCESS);
  EXPECT_EQ(AsString(read), u"Olvane Marvo \u00e9");
  ASSERT_EQ(QueryValue(Hive::Machine, u"SOFTWARE\\Olvane\\Marvo", u"Number", read), ERROR_SUCCESS);
  EXPECT_EQ(AsDword(read), 60000u);
  ASSERT_EQ(QueryValue(Hive::Machine, u"SOFTWARE\\Olvane\\Marvo", u"List", read), ERROR_SUCCESS);
  EXPECT_EQ(AsMultiString(read), (std::vector<std::u16string>{u"one", u"two"}));
  // AsDword returns nullopt for a string value even when its text is a number.
  EXPECT_EQ(AsDword(StringValue(u"1")), std::nullopt);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, SmallBufferGetsMoreDataAndTheNeededSize) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Olvane");
  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(RegSetValueExW(key, u"Eight", REG_BINARY, bytes, 8), ERROR_SUCCESS);
  uint8_t small[4] = {};
  uint32_t size = sizeof small;
  // 8 stored bytes into a 4-byte buffer give ERROR_MORE_DATA, and size becomes 8 for the retry.
  EXPECT_EQ(RegQueryValueExW(key, u"Eight", nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  // A missing value reports ERROR_FILE_NOT_FOUND even when only the size is asked.
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryTest, KeysAndValueNamesCompareWithoutCaseAndKeepTheirCase) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SYSTEM\\Print\\Printers\\Olvane Marvo");
  const Value one = DwordValue(1);
  ASSERT_EQ(RegSetValueExW(key, u"First", REG_DWORD, one.data.data(), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Second", REG_DWORD, one.data.data(), 4), ERROR_SUCCESS);
  RegCloseKey(key);

  uint32_t disposition = 0;
  // The path differs in case and ends with a backslash, yet it opens the existing key, as the
  // disposition shows.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"system\\PRINT\\printers\\OLVANE MARVO\\", KEY_ALL_ACCESS, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<uint32_t>(REG_OPENED_EXISTING_KEY));
  // Rewriting a value under another case keeps its name and its place.
  const Value two = DwordValue(2);
  // Writing under "FIRST" updates the value stored as "First"; the enumeration shows the old name,
  // the new data 2, and index 0 unchanged.
  ASSERT_EQ(RegSetValueExW(key, u"FIRST", REG_DWORD, two.data.data(), 4), ERROR_SUCCESS);
  char16_t name[16];
  uint32_t chars = 16, type = 0, value = 0, size = 4;
  // chars goes in as the capacity, 16, and comes out as the name's length, 5 for "First", without
  // the null.
  ASSERT_EQ(RegEnumValueW(key, 0, name, &chars, &type, &value, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, chars), u"First");
  EXPECT_EQ(value, 2u);
  // chars is reset before each call because the previous call overwrote it with a name length.
  chars = 16;
  ASSERT_EQ(RegEnumValueW(key, 1, name, &chars, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, chars), u"Second");
  chars = 16;
  // An index past the last value ends the enumeration with ERROR_NO_MORE_ITEMS.
  EXPECT_EQ(RegEnumValueW(key, 2, name, &chars, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  chars = 3;
  // A capacity of 3 cannot hold "Second", 6 characters plus the null, so the call returns
  // ERROR_MORE_DATA.
  EXPECT_EQ(RegEnumValueW(key, 1, name, &chars, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  RegCloseKey(key);

  std::vector<std::u16string> subkeys;
  // ListSubkeys also ignores case in the path and returns the subkey with the case it was created
  // with.
  ASSERT_EQ(ListSubkeys(Hive::Machine, u"system\\print\\PRINTERS", subkeys), ERROR_SUCCESS);
  EXPECT_EQ(subkeys, std::vector<std::u16string>{u"Olvane Marvo"});
}

TEST_F(RegistryTest, DeletingKeys) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Olvane\\Marvo\\Settings");
  HKEY parent = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Olvane");
  // A key with subkeys is refused; the tree call removes everything below.
  EXPECT_EQ(RegDeleteKeyW(parent, u"Marvo"), ERROR_ACCESS_DENIED);
  // The tree delete finds "MARVO" without case and removes it with Settings below, keeping the
  // parent.
  EXPECT_EQ(RegDeleteTreeW(parent, u"MARVO"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(Hive::Machine, u"SOFTWARE\\Olvane\\Marvo\\Settings"));
  EXPECT_TRUE(KeyExists(Hive::Machine, u"SOFTWARE\\Olvane"));
  // A handle to a deleted key is told so.
  const Value one = DwordValue(1);
  // key still refers to the deleted Settings key; writes through it fail with ERROR_KEY_DELETED
  // instead of recreating the key.
  EXPECT_EQ(RegSetValueExW(key, u"X", REG_DWORD, one.data.data(), 4), ERROR_KEY_DELETED);
  // Marvo is gone now, so a second delete finds nothing.
  EXPECT_EQ(RegDeleteKeyW(parent, u"Marvo"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  RegCloseKey(parent);
}

TEST_F(RegistryTest, BadPathsAndHandlesAreRefused) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // A leading backslash, or an empty name between two backslashes, is a bad path.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE", KEY_ALL_ACCESS, &key, nullptr), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"A\\\\B", KEY_ALL_ACCESS, &key, nullptr), ERROR_BAD_PATHNAME);
  // A 256-character key name is refused as ERROR_INVALID_PARAMETER, not as a bad path.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, std::u16string(256, u'k').c_str(), KEY_ALL_ACCESS, &key, nullptr),
            ERROR_INVALID_PARAMETER);

  key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Olvane");
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The second close finds the handle no longer open.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  int notAKey = 0;
  // An address never returned as a key handle is refused with ERROR_INVALID_HANDLE.
  const auto forged = reinterpret_cast<HKEY>(&notAKey);
  uint32_t size = 0;
  EXPECT_EQ(RegQueryValueExW(forged, u"X", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  // A null parent handle is refused too.
  EXPECT_EQ(RegOpenKeyExW(nullptr, u"SOFTWARE", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, AccessRightsOfHandlesAndHives) {
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Olvane"));
  HKEY readOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Olvane", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
  const Value one = DwordValue(1);
  // A KEY_READ handle cannot write, even for a caller who may write the hive.
  EXPECT_EQ(RegSetValueExW(readOnly, u"X", REG_DWORD, one.data.data(), 4), ERROR_ACCESS_DENIED);
  RegCloseKey(readOnly);

  // A user who is not an administrator reads the machine hive but cannot change it; the user
  // hive is the user's own.
  ASSERT_EQ(SetValue(Hive::User, u"Software\\Olvane", u"Who", StringValue(u"root")), ERROR_SUCCESS);
  // Calls run under the non-administrator identity until user leaves scope.
  platform::ScopedIdentity user({4321, {4321}});
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Olvane", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // The machine hive opens for reading, but asking for all access is refused at open.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Olvane", 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New", KEY_READ, &key, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetValue(Hive::Machine, u"SOFTWARE\\Olvane", u"X", one), ERROR_ACCESS_DENIED);
  Value who;
  // The user hive is separate for each identity: the value written before the switch is not found.
  EXPECT_EQ(QueryValue(Hive::User, u"Software\\Olvane", u"Who", who), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(SetValue(Hive::User, u"Software\\Olvane", u"Who", StringValue(u"4321")), ERROR_SUCCESS);
  ASSERT_EQ(QueryValue(Hive::User, u"Software\\Olvane", u"Who", who), ERROR_SUCCESS);
  EXPECT_EQ(AsString(who), u"4321");
}

TEST_F(RegistryTest, DamagedHiveIsReportedAndLeftAsItWas) {
  // Replaces the machine hive file with 4096 bytes that are not a database.
  const auto file = platform::KnownFolder(platform::Folder::Registry) / "machine.db";
  const std::string garbage(4096, 'x');
  {
    std::ofstream out(file, std::ios::binary);
    out << garbage;
  }
  testing::internal::CaptureStderr();
  // A write reports ERROR_BADDB and writes the damaged file's path to stderr.
  EXPECT_EQ(SetValue(Hive::Machine, u"SOFTWARE\\Olvane", u"X", DwordValue(1)), ERROR_BADDB);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(file.string() + " is damaged"), std::string::npos);
  HKEY key = nullptr;
  // A read fails with the same error.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &key), ERROR_BADDB);
  std::ifstream in(file, std::ios::binary);
  // The file's bytes are unchanged, so the damaged hive is neither repaired nor replaced.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

TEST_F(RegistryTest, ClassesRootIsTheMachinesClassesKey) {
  // Keys created under HKEY_CLASSES_ROOT land under SOFTWARE\Classes in the machine hive.
  HKEY key = Create(HKEY_CLASSES_ROOT, u"CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32");
  const Value path = StringValue(u"hhctrl.ocx");
  // A null name sets the default value, which QueryValue reaches with an empty name.
  ASSERT_EQ(RegSetValueExW(key, nullptr, REG_SZ, path.data.data(), path.data.size()), ERROR_SUCCESS);
  RegCloseKey(key);
  Value read;
  ASSERT_EQ(QueryValue(Hive::Machine, u"SOFTWARE\\Classes\\CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32",
                       u"", read),
            ERROR_SUCCESS);
  EXPECT_EQ(AsString(read), u"hhctrl.ocx");
}

}  // namespace
}  // namespace marvo::registry
