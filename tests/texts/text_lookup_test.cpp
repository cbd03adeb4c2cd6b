// Text lookups in "Marvoui.dat": the settings pages' table (through the library's export and the
// pages' own helper), the printer interface library's 24-character reader, and the generic table.
#include <dlfcn.h>

#include <fstream>
#include <string>

#include "base/utf16.h"
#include "common/install_layout.h"
#include "common/text_table.h"
#include "platform/known_folders.h"
#include "support/temp_root.h"
#include "ui/ui_text.h"

namespace marvo {
namespace {
namespace fs = std::filesystem;
using platform::Folder;
using platform::KnownFolder;

// The three places a texts file is looked for, all below the test's root folders.
fs::path PrimaryFile() { return KnownFolder(Folder::Windows) / "Olvane/Marvo/UIData/Marvoui.dat"; }
fs::path DriverFile() { return KnownFolder(Folder::PrinterDriver) / "3/Marvoui.dat"; }
fs::path ProgramFilesFile() { return KnownFolder(Folder::ProgramFiles) / "Olvane/Marvo/Marvoui.dat"; }

void WriteAnsi(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// UTF-16LE with the FF FE byte-order mark, low byte first, e.g. 'A' becomes 41 00.
void WriteUnicode(const fs::path& file, std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  WriteAnsi(file, bytes);
}

// The library's export, called as its users call it: through the loader.
class MarvouiLibrary {
 public:
  using Lookup = uint32_t (*)(const char16_t*, const char16_t*, const char16_t*, char16_t*);
  // RTLD_NOW resolves every symbol at load, so a library with unresolved symbols fails here. The
  // constructor then throws with dlerror's text.
  MarvouiLibrary()
      : handle_(dlopen(install::BuildTreeFile(install::Deliverable::Marvoui)->c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) throw std::runtime_error(dlerror());
    lookup_ = reinterpret_cast<Lookup>(dlsym(handle_, "GetValueFromDatFile"));
    // Only checked for presence; never called.
    initialize_ = dlsym(handle_, "DllInitialize");
  }
  ~MarvouiLibrary() { dlclose(handle_); }

  Lookup lookup_ = nullptr;
  void* initialize_ = nullptr;

 private:
  void* handle_;
};

class TextLookupTest : public test::RootTest {
 protected:
  MarvouiLibrary library_;
  // The 8 units of slack past the text size let a test see any write beyond it as an overwritten
  // '#'.
  char16_t buffer_[text::kMarvouiTextSize + 8] = {};

  std::u16string Exported(const char16_t* key, const char16_t* defaultText) {
    // The returned count must equal the length up to the first terminator in the buffer.
    const uint32_t count = library_.lookup_(u"STRING", key, defaultText, buffer_);
    EXPECT_EQ(count, std::u16string_view(buffer_).size());
    return buffer_;
  }
};

TEST_F(TextLookupTest, WithoutAnyFileEveryKeyShowsItsDefault) {
  ASSERT_NE(library_.lookup_, nullptr);
  ASSERT_NE(library_.initialize_, nullptr);
  // Every default is checked twice: through the pages' helper and through the export.
  EXPECT_EQ(ui::UiTextDefaults().size(), 184u);
  for (const auto& [key, text] : ui::UiTextDefaults()) {
    EXPECT_EQ(ui::UiText(key), text) << Utf16ToUtf8(key);
    const std::u16string k(key), t(text);
    EXPECT_EQ(Exported(k.c_str(), t.c_str()), text) << Utf16ToUtf8(key);
  }
  EXPECT_EQ(ui::UiText(u"DEVICE_CAPTION"), u"Accessibility Setting");
  EXPECT_EQ(ui::UiText(u"CFGNAME_WARNING_MSG4"), u"");     // a key without a built-in text
  EXPECT_EQ(Exported(u"PAPER_CAPTION", nullptr), u"");     // an absent default gives an empty text
}

TEST_F(TextLookupTest, FileTextsMixWithDefaultsAndAreReadOnEveryCall) {
  // The key matches regardless of case, spaces around '=' are trimmed, and CRLF line ends work as
  // well as LF.
  WriteAnsi(PrimaryFile(), "[STRING]\r\nbasic_caption = Grundlagen\r\nPAPER_PAPER_A4=\r\n");
  EXPECT_EQ(ui::UiText(u"BASIC_CAPTION"), u"Grundlagen");
  EXPECT_EQ(ui::UiText(u"PAPER_PAPER_A4"), u"");  // a key present with an empty text is that text
  EXPECT_EQ(ui::UiText(u"PAPER_CAPTION"), u"Paper");
  EXPECT_EQ(Exported(u"LAYOUT_CAPTION", u"Layout"), u"Layout");

  // Rewriting and then removing the file changes the result at once, with nothing cached between
  // calls.
  WriteAnsi(PrimaryFile(), "[STRING]\nBASIC_CAPTION=Basis\n");
  EXPECT_EQ(ui::UiText(u"BASIC_CAPTION"), u"Basis");
  fs::remove(PrimaryFile());
  EXPECT_EQ(ui::UiText(u"BASIC_CAPTION"), u"Basic");
}

// The driver-folder copy is read only while the primary file is absent.
TEST_F(TextLookupTest, PrimaryFileWinsOverTheDriverFolderCopy) {
  WriteAnsi(DriverFile(), "[STRING]\nBASIC_CAPTION=Driver\nPAPER_CAPTION=Driver paper\n");
  EXPECT_EQ(ui::UiText(u"BASIC_CAPTION"), u"Driver");

  // Once the primary file exists it alone is read, even for keys only the fallback holds.
  WriteAnsi(PrimaryFile(), "[STRING]\nBASIC_CAPTION=Primary\n");
  EXPECT_EQ(ui::UiText(u"BASIC_CAPTION"), u"Primary");
  EXPECT_EQ(ui::UiText(u"PAPER_CAPTION"), u"Paper");
  EXPECT_EQ(Exported(u"BASIC_CAPTION", u"Basic"), u"Primary");
}

TEST_F(TextLookupTest, UnicodeFileWithChineseTexts) {
  WriteUnicode(PrimaryFile(), u"[STRING]\r\nBASIC_CAPTION=基本\r\nPAPER_PAPER_A4=A4 纸\r\n");
  EXPECT_EQ(ui::UiText(u"BASIC_CAPTION"), u"基本");
  EXPECT_EQ(Exported(u"PAPER_PAPER_A4", u"A4"), u"A4 纸");
  EXPECT_EQ(ui::UiText(u"LAYOUT_CAPTION"), u"Layout");
}

TEST_F(TextLookupTest, KeysWithATrailingSpace) {
  // These keys carry a trailing space and have built-in texts.
  EXPECT_EQ(ui::UiText(u"STAMP_BITMAPWM_WARING4 "), u"位图资源不存在。");
  EXPECT_EQ(ui::UiText(u"STAMP_BITMAPWM_WARING4_TITLE "), u"提示");
  EXPECT_EQ(ui::UiText(u"CFGNAME_WARNING_TITLE0"), u"当前设置 ");
  // A text file writes the key as a profile key, without the space; the lookup finds it.
  WriteAnsi(PrimaryFile(), "[STRING]\nSTAMP_BITMAPWM_WARING4=Bitmap file missing.\n");
  EXPECT_EQ(ui::UiText(u"STAMP_BITMAPWM_WARING4 "), u"Bitmap file missing.");
  EXPECT_EQ(ui::UiText(u"STAMP_BITMAPWM_WARING4_TITLE "), u"提示");
}

TEST_F(TextLookupTest, TextsAreCutToTheBuffer) {
  const std::string longText(300, 'x');
  WriteAnsi(PrimaryFile(), "[STRING]\nBASIC_CAPTION=" + longText + "\n[PI_STRING]\nTRAY_AUTO=" + longText + "\n");
  std::fill(std::begin(buffer_), std::end(buffer_), u'#');
  // The count is 254: text index 253 is the last 'x' and the terminator sits at 254. A default
  // longer than the buffer is cut the same way.
  EXPECT_EQ(library_.lookup_(u"STRING", u"BASIC_CAPTION", u"", buffer_), 254u);
  EXPECT_EQ(buffer_[253], u'x');
  EXPECT_EQ(buffer_[254], u'\0');
  EXPECT_EQ(buffer_[255], u'#');  // nothing written past the 255-character buffer
  const std::u16string longDefault(300, u'd');
  EXPECT_EQ(library_.lookup_(u"STRING", u"MISSING", longDefault.c_str(), buffer_), 254u);

  char16_t slot[text::kMarvopiTextSize];
  // The texts reader returns 23 characters, which leaves room in the slot for the terminator.
  EXPECT_EQ(text::Lookup(text::MarvopiTexts(), text::kMarvopiSection, u"TRAY_AUTO", u"tray", slot), 23u);
  EXPECT_EQ(std::u16string_view(slot), std::u16string(23, u'x'));
}

TEST_F(TextLookupTest, PrinterInterfaceReaderFallsBackToTheProductFolder) {
  // This reader looks in the product folder and the primary file, not the driver folder, so only
  // the default shows.
  WriteAnsi(DriverFile(), "[PI_STRING]\nTRAY_AUTO=Driver folder\n");  // not one of its places
  const auto bin = [](const char16_t* key) {
    return text::Lookup(text::MarvopiTexts(), text::kMarvopiSection, key, u"tray");
  };
  EXPECT_EQ(bin(u"TRAY_AUTO"), u"tray");
  WriteAnsi(ProgramFilesFile(), "[PI_STRING]\nTRAY_AUTO=Auto\nTRAY_TRAY1=Tray 1\n");
  EXPECT_EQ(bin(u"TRAY_AUTO"), u"Auto");
  // Once the primary file exists, it alone is read: TRAY_TRAY1, held only by the product folder's
  // file, falls back to its default.
  WriteUnicode(PrimaryFile(), u"[PI_STRING]\r\nTRAY_AUTO=自动选择\r\n");
  EXPECT_EQ(bin(u"TRAY_AUTO"), u"自动选择");
  EXPECT_EQ(bin(u"TRAY_TRAY1"), u"tray");
}

TEST_F(TextLookupTest, BadArgumentsOfTheExportAreRefused) {
  // A null buffer returns 0. A null key also returns 0 and leaves the buffer holding an empty
  // string.
  EXPECT_EQ(library_.lookup_(u"STRING", u"BASIC_CAPTION", u"Basic", nullptr), 0u);
  buffer_[0] = u'#';
  EXPECT_EQ(library_.lookup_(u"STRING", nullptr, u"Basic", buffer_), 0u);
  EXPECT_EQ(buffer_[0], u'\0');
}

TEST(TextTable, LineBreaksAndCutsKeepCharactersWhole) {
  test::TempRoot root;
  const fs::path file = root.Path() / "texts.dat";
  WriteUnicode(file, u"[StringName]\r\nHINT=Line one\\nLine two\r\nWIDE=ab😀\r\n");
  // The first candidate file is absent, so lookups read the second. The literal two characters
  // backslash-n become a line break, in defaults as in file texts.
  text::TextTable table{[&] { return std::vector<fs::path>{root.Path() / "missing.dat", file}; }, 64, true};
  EXPECT_EQ(text::Lookup(table, u"StringName", u"HINT", u""), u"Line one\nLine two");
  EXPECT_EQ(text::Lookup(table, u"StringName", u"ABSENT", u"a\\nb"), u"a\nb");
  table.size = 4;  // room for "ab" and half of the emoji's surrogate pair: the half is dropped
  EXPECT_EQ(text::Lookup(table, u"StringName", u"WIDE", u""), u"ab");
  // Five units hold "ab", both halves of the surrogate pair and the terminator.
  table.size = 5;
  EXPECT_EQ(text::Lookup(table, u"StringName", u"WIDE", u""), u"ab😀");
}

}  // namespace
}  // namespace marvo
