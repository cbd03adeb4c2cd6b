/*
 * Tests the INI-style profile store. It covers lookups that ignore case and surrounding blanks,
 * edits that keep unrelated lines, UTF-16 files with a byte-order mark, the Windows-shaped A and W
 * calls with truncation and defaults, and error codes. Each test works on test.ini under a fresh
 * temporary root. One test forks writer processes to show that concurrent writes to one file lose
 * no key. Another shows that a folder or pipe in the file's place is refused and left as it is.
 */
#include "platform/profile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "base/last_error.h"
#include "platform/known_folders.h"
#include "support/temp_root.h"

namespace marvo {
namespace {

using profile::Read;
using profile::Write;

class ProfileTest : public test::RootTest {
 protected:
  std::filesystem::path file_ = root_.Path() / "test.ini";

  // Binary mode puts line endings and byte-order-mark bytes on disk exactly as given.
  void WriteBytes(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
  std::string Bytes() {
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

// Surrounding quotes are stripped from a value. A missing key, section or file reads as nullopt.
TEST_F(ProfileTest, NamesCompareWithoutCaseAndSpacesAroundThemAreIgnored) {
  WriteBytes("; comment\r\n[Job Information]\r\n  PageNo = 7 \r\nwDocName=\"quoted\"\r\n");
  EXPECT_EQ(Read(file_, u"JOB INFORMATION", u"pageno"), u"7");
  EXPECT_EQ(Read(file_, u"job information", u"PageNo "), u"7");
  EXPECT_EQ(Read(file_, u"Job Information", u"wDocName"), u"quoted");
  EXPECT_EQ(Read(file_, u"Job Information", u"Missing"), std::nullopt);
  EXPECT_EQ(Read(file_, u"Other", u"PageNo"), std::nullopt);
  EXPECT_EQ(Read(root_.Path() / "absent.ini", u"a", u"b"), std::nullopt);
}

// Worked through: "a"/"X" replaces x=1 and takes the new spelling. z=3 joins the end of [A],
// before its blank line. [C] is appended at the end, and a nullopt value deletes y, keeping the
// [B] header.
TEST_F(ProfileTest, WritesReplaceAddAndDeleteKeepingOtherLines) {
  WriteBytes("; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
  ASSERT_TRUE(Write(file_, u"a", u"X", u"10"));
  ASSERT_TRUE(Write(file_, u"A", u"z", u"3"));
  ASSERT_TRUE(Write(file_, u"C", u"w", u"4"));
  ASSERT_TRUE(Write(file_, u"B", u"y", std::nullopt));
  EXPECT_EQ(Bytes(), "; keep me\n[A]\nX=10\nz=3\n\n[B]\n[C]\nw=4\n");
  ASSERT_TRUE(profile::DeleteSection(file_, u"a"));
  EXPECT_EQ(profile::SectionNames(file_), (std::vector<std::u16string>{u"B", u"C"}));
}

TEST_F(ProfileTest, UnicodeFilesAreReadAndStayUnicode) {
  const std::u16string text = u"\uFEFF[STRING]\r\nSTAMP_TEXTWM_EMPTY_NAME=\u63d0\u793a\r\n";
  std::string bytes;
  // Each UTF-16 unit is written low byte first, so the file is UTF-16LE beginning with the FF FE
  // mark.
  for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  WriteBytes(bytes);
  EXPECT_EQ(Read(file_, u"string", u"stamp_textwm_empty_name"), u"\u63d0\u793a");
  ASSERT_TRUE(Write(file_, u"STRING", u"NEW", u"\u00e9"));
  const std::string after = Bytes();
  ASSERT_GE(after.size(), 2u);
  // A write keeps the file UTF-16LE with its mark, and the existing key still reads back.
  EXPECT_EQ(after.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Read(file_, u"STRING", u"NEW"), u"\u00e9");
  EXPECT_EQ(Read(file_, u"STRING", u"STAMP_TEXTWM_EMPTY_NAME"), u"\u63d0\u793a");
}

TEST_F(ProfileTest, WindowsShapedCallsCutToTheBufferAndFallBackToTheDefault) {
  ASSERT_TRUE(WritePrivateProfileStringA("Printer Information", "Key", "123456", file_.c_str()));
  char out[4];
  // out holds 4 chars, so "123456" is cut to "123" plus the terminator and 3 is returned. The
  // default "dflt" is cut the same way.
  EXPECT_EQ(GetPrivateProfileStringA("Printer Information", "Key", "", out, sizeof out, file_.c_str()), 3u);
  EXPECT_STREQ(out, "123");
  EXPECT_EQ(GetPrivateProfileStringA("Printer Information", "None", "dflt", out, sizeof out, file_.c_str()), 3u);
  EXPECT_STREQ(out, "dfl");
  // The integer call parses the whole stored value, not the truncated string, and falls back to 5
  // when the key is absent.
  EXPECT_EQ(GetPrivateProfileIntA("Printer Information", "Key", 5, file_.c_str()), 123456u);
  EXPECT_EQ(GetPrivateProfileIntA("Printer Information", "None", 5, file_.c_str()), 5u);

  const std::u16string wfile = Utf8ToUtf16(file_.string());
  char16_t keys[64];
  ASSERT_TRUE(WritePrivateProfileStringW(u"Printer Information", u"Second", u"x", wfile.c_str()));
  // A null key name lists every key in the section, each zero-terminated. The count leaves out the
  // list's final extra zero.
  const uint32_t n = GetPrivateProfileStringW(u"Printer Information", nullptr, u"", keys, 64, wfile.c_str());
  EXPECT_EQ(std::u16string(keys, n), std::u16string(u"Key\0Second\0", 11));  // all but the final zero
  // A null key with a null value deletes the whole section, so no section is left.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Printer Information", nullptr, nullptr, wfile.c_str()));
  EXPECT_TRUE(profile::SectionNames(file_).empty());
}

TEST_F(ProfileTest, WriteIntoAMissingFolderFailsWithPathNotFound) {
  // Write creates no missing folder; it fails instead.
  EXPECT_FALSE(Write(root_.Path() / "no" / "such.ini", u"A", u"b", u"c"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// Three forked children each write 150 distinct keys into one section. The parent expects all 450
// and samples every 37th key of each writer.
TEST_F(ProfileTest, ConcurrentWritersInSeveralProcessesLoseNoKey) {
  constexpr int kWriters = 3;
  constexpr int kKeys = 150;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int k = 0; k < kKeys; ++k)
        ok &= Write(file_, u"Section", Utf8ToUtf16("w" + std::to_string(w) + "k" + std::to_string(k)),
                    Utf8ToUtf16(std::to_string(k)));
      // A child exits 0 only if every Write succeeded. _exit skips atexit handlers and stdio
      // flushing in the forked copy.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(profile::KeyNames(file_, u"Section").size(), static_cast<size_t>(kWriters * kKeys));
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kKeys; k += 37)
      EXPECT_EQ(Read(file_, u"Section", Utf8ToUtf16("w" + std::to_string(w) + "k" + std::to_string(k))),
                Utf8ToUtf16(std::to_string(k)));
}

TEST_F(ProfileTest, AFolderOrPipeInTheFilesPlaceReadsAsDefaultsAndIsNotReplaced) {
  for (const char* kind : {"folder", "fifo"}) {
    if (std::string(kind) == "folder") {
      std::filesystem::create_directory(file_);
    } else {
      ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    }
    // Clearing the error first proves that the failed Read set ERROR_CANT_ACCESS_FILE itself.
    SetLastError(0);
    EXPECT_EQ(Read(file_, u"A", u"x"), std::nullopt) << kind;
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE) << kind;
    EXPECT_FALSE(Write(file_, u"A", u"x", u"1")) << kind;
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE) << kind;
    EXPECT_FALSE(std::filesystem::is_regular_file(file_)) << kind;
    // Removed so the next kind can be created at the same path.
    std::filesystem::remove(file_);
  }
}

}  // namespace
}  // namespace marvo
