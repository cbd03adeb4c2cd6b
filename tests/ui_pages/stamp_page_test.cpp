// The watermark list file, the Stamp page and the watermark editor through their dialog models.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/install_layout.h"
#include "platform/profile.h"
#include "ui/stamp/stamp_controls.h"
#include "ui/stamp/watermark_editor.h"
#include "ui/stamp/watermark_list.h"
#include "ui_pages/sheet_fixture.h"

namespace marvo::ui {
namespace {

namespace fs = std::filesystem;
using dialog::Answer;
using dialog::Dialog;
using dialog::PropertySheet;
using namespace stamp;

// The Stamp page's position among the sheet's tabs.
constexpr int kStampIndex = 3;  // Basic, Paper, Layout, Stamp

// The shared list that the Stamp page reads and writes.
fs::path ListFile() { return install::SharedDataFolder() / install::kWatermarkListFile; }

// The list as a new printer gets it: none, "Watermark" and "Confidential".
void WriteDefaultList() {
  // Each count is one above the items written. The page lists three text entries, the first being
  // "NO", and the bitmap list likewise keeps one entry before the files.
  fs::create_directories(install::SharedDataFolder());
  const fs::path f = ListFile();
  profile::Write(f, u"Watermarks", u"NumberOfItems", u"3");
  profile::Write(f, u"OverlayFiles", u"NumberOfItems", u"1");
  profile::Write(f, u"Item1", u"Name", u"Watermark");
  // After the leading bar, the fields are: 0, the text, 25, the face, size 72, five more fields,
  // and angle 45.
  profile::Write(f, u"Item1", u"Watermark", u"|0|Watermark|25|Arial|72|0|0|0|0|3|45");
  profile::Write(f, u"Item2", u"Name", u"Confidential");
  profile::Write(f, u"Item2", u"Watermark", u"|0|Confidential|25|Arial|72|0|0|0|0|3|45");
}

// Out-of-range values are brought into range. Size 300 becomes 288 and 5 becomes 12; angle 400
// becomes 0 while 360 stays; -50 in the seventh field becomes -10. Missing fields read as 0, and
// an empty text is skipped, so the next field, 25, is taken as the text.
TEST(WatermarkDefinitions, AreReadWithinTheirLimitsAndWrittenBack) {
  const struct {
    const char16_t* value;
    int32_t size, angle, reserved7;
    std::u16string text;
  } cases[] = {
      {u"|0|Watermark|25|Arial|72|0|0|0|0|3|45", 72, 45, 0, u"Watermark"},
      {u"|0|Big|25|Arial|300|0|0|0|0|3|400", 288, 0, 0, u"Big"},
      {u"|0|Small|25|Arial|5|0|-50|0|0|3|360", 12, 360, -10, u"Small"},
      {u"|0|Short|25|Arial", 0, 0, 0, u"Short"},  // missing fields
      {u"|0||25|Arial|72", 0, 0, 0, u"25"},        // an empty text shifts the fields after it
  };
  for (const auto& c : cases) {
    const WatermarkDefinition d = ParseDefinition(c.value);
    EXPECT_EQ(d.size, c.size) << Utf16ToUtf8(c.value);
    EXPECT_EQ(d.angle, c.angle) << Utf16ToUtf8(c.value);
    EXPECT_EQ(d.reserved7, c.reserved7) << Utf16ToUtf8(c.value);
    EXPECT_EQ(d.text, c.text);
  }
  // A definition within its limits formats back to the same string.
  EXPECT_EQ(FormatDefinition(ParseDefinition(u"|0|Watermark|25|Arial|72|0|0|0|0|3|45")), u"|0|Watermark|25|Arial|72|0|0|0|0|3|45");
}

// A taken name gets the lowest free "~n" suffix. An empty text stays empty, and when X~1 to X~20
// are all taken the text comes back unchanged.
TEST(WatermarkNames, AreTheTextMadeUnique) {
  EXPECT_EQ(UniqueWatermarkName(u"Draft", {u"Watermark"}), u"Draft");
  EXPECT_EQ(UniqueWatermarkName(u"Draft", {u"Draft", u"Draft~1"}), u"Draft~2");
  EXPECT_EQ(UniqueWatermarkName(u"", {u""}), u"");
  std::vector<std::u16string> all = {u"X"};
  for (int i = 1; i <= 20; ++i) all.push_back(u"X~" + Utf8ToUtf16(std::to_string(i)));
  EXPECT_EQ(UniqueWatermarkName(u"X", all), u"X");
}

class StampPage : public test::SheetTest {
 protected:
  // Each test starts from the default list, overwriting whatever an earlier test left in the
  // shared folder.
  void SetUp() override {
    SheetTest::SetUp();
    WriteDefaultList();
  }
  void OnStampPage(const std::function<void(Dialog&)>& act) {
    Show([&](PropertySheet& sheet) {
      ASSERT_TRUE(sheet.Choose(kStampIndex));
      Dialog& page = sheet.ActiveDialog();
      ASSERT_EQ(page.Id(), 513);
      act(page);
      sheet.Ok();
    });
  }
  // A BMP file of the given bits per pixel whose header states its size.
  fs::path Bitmap(const std::string& name, uint16_t bits) {
    // A 54-byte BMP header plus 64 bytes of pixels: "BM", the file size of 118 at byte 2, pixel
    // data at offset 54, a 40-byte info header, 4 by 4 pixels, one plane, and the bit count at
    // byte 28.
    std::vector<uint8_t> b(54 + 64, 0);
    b[0] = 'B', b[1] = 'M';
    b[2] = static_cast<uint8_t>(b.size());
    b[10] = 54, b[14] = 40, b[18] = 4, b[22] = 4, b[26] = 1;
    b[28] = static_cast<uint8_t>(bits);
    const fs::path file = root_.Path() / name;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return file;
  }
};

// Index 2 is Confidential. Edit and the bitmap list are greyed out while "NO" is chosen. An X of
// 150 is stored as 100, and "first page only" as 2.
TEST_F(StampPage, TheChosenTextWatermarkGoesIntoTheRecord) {
  OnStampPage([&](Dialog& page) {
    ASSERT_EQ(page.ItemCount(kTextList), 3);
    EXPECT_EQ(page.Item(kTextList, 0), u"NO");
    EXPECT_FALSE(page.Enabled(kEdit));
    EXPECT_FALSE(page.Enabled(kBitmaps));
    page.UserSelect(kTextList, 2);
    EXPECT_TRUE(page.Enabled(kEdit));
    page.UserCheck(kAtCoordinates, true);
    page.UserType(kX, u"150");
    page.UserCheck(kFirstPageOnly, true);
  });
  const TextWatermark& w = Record().priv.textWatermark;
  EXPECT_EQ(w.name.Text(), u"Confidential");
  EXPECT_EQ(w.text.Text(), u"Confidential");
  EXPECT_EQ(w.faceName.Text(), u"Arial");
  EXPECT_EQ(int16_t{w.fontSize}, 72);
  EXPECT_EQ(int16_t{w.angle}, 45);
  EXPECT_EQ(Record().priv.watermarkPlacement, 1u);
  EXPECT_EQ(int32_t{Record().priv.watermarkX}, 100);
  EXPECT_EQ(Record().priv.watermarkPages, 2u);

  // Opened again, the page selects the record's definition.
  OnStampPage([&](Dialog& page) { EXPECT_EQ(page.Selection(kTextList), 2); });
}

// With poster printing on, choosing a watermark is refused with a box. The list returns to "NO"
// and no name is written.
TEST_F(StampPage, PosterTakesNoWatermark) {
  Record().priv.poster = 1;
  OnStampPage([&](Dialog& page) {
    page.UserSelect(kTextList, 1);
    EXPECT_EQ(page.Selection(kTextList), 0);
  });
  ASSERT_EQ(front.boxes.size(), 1u);
  EXPECT_EQ(front.boxes[0].text, u"Poster printing conflict with Watermark printing");
  EXPECT_TRUE(Record().priv.textWatermark.name.Text().empty());
}

// The editor derives the name from the text: Confidential~1, because Confidential is already
// listed. A size of 500 is clamped to 288 on leaving the field. The new definition is appended as
// Item3, the count rises to 4 and the new entry is selected, and density 3 writes 80 into the
// third field.
TEST_F(StampPage, NewDefinitionsAreNamedUniquelyAndSharedThroughTheList) {
  front.modal = [](Dialog& editor) {
    ASSERT_EQ(editor.Id(), kWatermarkEditorDialog);
    editor.UserType(kEditorText, u"Confidential");
    EXPECT_EQ(editor.Text(kEditorName), u"Confidential~1");
    editor.UserType(kEditorSize, u"500");
    editor.UserLeave(kEditorSize);
    EXPECT_EQ(editor.Text(kEditorSize), u"288");
    editor.UserSelect(kEditorDensity, 3);
    editor.UserClick(dialog::IDOK);
  };
  OnStampPage([&](Dialog& page) {
    page.UserClick(kNew);
    EXPECT_EQ(page.ItemCount(kTextList), 4);
    EXPECT_EQ(page.Selection(kTextList), 3);
  });
  EXPECT_EQ(profile::Read(ListFile(), u"Watermarks", u"NumberOfItems"), u"4");
  EXPECT_EQ(profile::Read(ListFile(), u"Item3", u"Name"), u"Confidential~1");
  EXPECT_EQ(profile::Read(ListFile(), u"Item3", u"Watermark"), u"|0|Confidential|80|Arial|288|0|0|0|0|3|45");
  EXPECT_EQ(Record().priv.textWatermark.name.Text(), u"Confidential~1");
}

// OK with a blank text shows one box and keeps the editor open. Cancel then leaves the definition
// unchanged in both the list and the file.
TEST_F(StampPage, TheEditorRefusesAnEmptyTextAndCancelChangesNothing) {
  front.modal = [](Dialog& editor) {
    editor.UserType(kEditorText, u"   ");
    editor.UserClick(dialog::IDOK);
    EXPECT_FALSE(editor.Ended());
    editor.UserClick(dialog::IDCANCEL);
  };
  OnStampPage([&](Dialog& page) {
    page.UserSelect(kTextList, 1);
    page.UserClick(kEdit);
    EXPECT_EQ(page.Item(kTextList, 1), u"Watermark");
  });
  EXPECT_EQ(front.boxes.size(), 1u);
  EXPECT_EQ(profile::Read(ListFile(), u"Item1", u"Watermark"), u"|0|Watermark|25|Arial|72|0|0|0|0|3|45");
}

// With the count at 20, New opens no editor and only shows the limit message.
TEST_F(StampPage, TwentyDefinitionsAreTheLimit) {
  profile::Write(ListFile(), u"Watermarks", u"NumberOfItems", u"20");
  OnStampPage([&](Dialog& page) {
    ASSERT_EQ(page.ItemCount(kTextList), 20);
    page.UserClick(kNew);
  });
  EXPECT_TRUE(front.modalDialogs.empty());
  ASSERT_EQ(front.boxes.size(), 1u);
  EXPECT_EQ(front.boxes[0].text, u"您保存的文本水印已达上限。");
}

// Each Specify takes the next queued file, and each question takes the next queued answer. A 4-bit
// file needs a Yes, an 8-bit one is added straight away, a missing file is refused, and a name
// already listed is asked about again. No leaves three entries, with the 8-bit file selected.
TEST_F(StampPage, BitmapsAreCheckedAskedAboutAndListed) {
  front.files = {Bitmap("logo4.bmp", 4), Bitmap("logo8.bmp", 8), root_.Path() / "missing.bmp", Bitmap("logo8.bmp", 8)};
  front.answers = {Answer::Yes, Answer::No};
  OnStampPage([&](Dialog& page) {
    page.UserCheck(kBitmapKind, true);
    EXPECT_FALSE(page.Enabled(kTextList));
    page.UserClick(kSpecify);  // 4 bits per pixel: asked, Yes adds it
    page.UserClick(kSpecify);  // 8 bits: added at once
    page.UserClick(kSpecify);  // no such file: refused
    page.UserClick(kSpecify);  // the same name again: asked, No keeps the list
    ASSERT_EQ(page.ItemCount(kBitmaps), 3);
    EXPECT_EQ(page.Item(kBitmaps, 1), u"logo4.bmp");
    EXPECT_EQ(page.Selection(kBitmaps), 2);
  });
  // The three boxes are the 4-bit question, the missing-file refusal and the duplicate question.
  ASSERT_EQ(front.boxes.size(), 3u);
  EXPECT_EQ(Record().priv.watermarkKind, 1u);
  // The selected bitmap's full path goes into the record, with the bitmap kind stored as 1.
  EXPECT_EQ(Record().priv.bitmapWatermarkPath.Text(), Utf8ToUtf16((root_.Path() / "logo8.bmp").string()));
  // The overlay count includes the entry before the files, so two files give 3, stored from
  // OverlayItem1 on.
  EXPECT_EQ(profile::Read(ListFile(), u"OverlayFiles", u"NumberOfItems"), u"3");
  EXPECT_EQ(profile::Read(ListFile(), u"OverlayItem1", u"Name"), u"logo4.bmp");
}

}  // namespace
}  // namespace marvo::ui
