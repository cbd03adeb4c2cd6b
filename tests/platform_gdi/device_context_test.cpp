/*
 * Drives printer device contexts made from the test rendering library, both through the
 * Win32-style entry points and through gdi::DeviceContext directly, and checks what the library's
 * log records. The fixture turns an empty test configuration into a settings blob and hands it to
 * CreateDCW as the DEVMODEW. Each test then walks the document calls in order (StartDocW,
 * StartPage, EndPage, EndDoc) or breaks that order on purpose. A RecordingPort is given as the job
 * port to a directly created context, so that context's StartDoc, EndDoc and AbortDoc calls can be
 * observed.
 */
#include "platform/gdi/device_context.h"

#include <stdlib.h>

#include "base/utf16.h"
#include "tests/platform_gdi/test_driver_fixture.h"

namespace marvo::test {
namespace {

class DeviceContextTest : public TestDriverTest {
 protected:
  void SetUp() override {
    TestDriverTest::SetUp();
    // Create reinterprets this byte vector as a DEVMODEW, so the vector must outlive every call
    // that reads it.
    settings_ = TestSettings({});
  }
  // Uses the library path as the driver name and settings_ as the device mode.
  HDC Create() {
    return CreateDCW(library_.c_str(), u"Marvo", nullptr, reinterpret_cast<const DEVMODEW*>(settings_.data()));
  }
  std::u16string library_ = Utf8ToUtf16(MARVO_TEST_DRIVER);
  std::vector<uint8_t> settings_;
};

// Joins the document name and output with '|', hands out job id 42, and counts its EndDoc and
// AbortDoc calls.
class RecordingPort : public gdi::JobPort {
 public:
  bool StartDoc(const std::u16string& docName, const std::u16string& output, DWORD* jobId) override {
    started = docName + u"|" + output;
    *jobId = 42;
    return true;
  }
  // The comma operator counts the call first and then reports success.
  bool EndDoc() override { return ++ended, true; }
  void AbortDoc() override { ++aborted; }
  std::u16string started;
  int ended = 0, aborted = 0;
};

TEST_F(DeviceContextTest, PrintsADocumentThroughTheLibrary) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr) << GetLastError();
  // These capabilities are the ones the test expects the library to report for the empty
  // configuration.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 200);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 150);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 220);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 12);

  DOCINFOW info{sizeof(DOCINFOW), u"Report", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  EXPECT_EQ(log_->docName, u"Report");
  EXPECT_GT(log_->jobId, 0u);
  for (int i = 0; i < 2; ++i) {
    ASSERT_GT(StartPage(dc), 0);
    auto image = std::make_shared<gdi::Bitmap>(SIZEL{8, 8}, BMF_1BPP);
    ASSERT_TRUE(DeviceContextOf(dc)->DrawImage(image, {60, 60, 68, 68}));
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_EQ(log_->pages.size(), 2u);
  // Pages are kept row by row at the 200-pixel width checked above, so index 60 * 200 + 60 = 12060
  // is pixel (60, 60), the top-left of the drawn image.
  EXPECT_EQ(log_->pages[1][60 * 200 + 60], 1);
  EXPECT_EQ(log_->endDoc, 1);
  EXPECT_EQ(log_->endDocFlags, 0u);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(log_->disablePdev, 1);
  // The first DeleteDC released the handle, so deleting it a second time fails.
  EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(DeviceContextTest, CallsOutOfOrderAreRefused) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  DOCINFOW info{sizeof(DOCINFOW), u"A", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
  EXPECT_EQ(EndPage(dc), SP_ERROR);  // no page
  // The document is open but no page is, so drawing is refused as well.
  EXPECT_FALSE(DeviceContextOf(dc)->DrawImage(std::make_shared<gdi::Bitmap>(SIZEL{8, 8}, BMF_1BPP), {0, 0, 8, 8}));
  DeleteDC(dc);
  // A pointer that is not a live device context, here the DOCINFOW's address, is refused as an
  // invalid handle.
  EXPECT_EQ(StartPage(reinterpret_cast<HDC>(&info)), SP_ERROR);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(DeviceContextTest, AbortEndsTheDocumentAsCancelled) {
  auto port = std::make_shared<RecordingPort>();
  std::string error;
  // The port answers StartDoc here, so the job id the library receives is the port's 42.
  auto dc = gdi::DeviceContext::Create({Utf16ToUtf8(library_), u"Marvo", settings_, nullptr, port}, &error);
  ASSERT_NE(dc, nullptr) << error;
  ASSERT_TRUE(dc->StartDoc(u"Job", u"/tmp/out.prn"));
  EXPECT_EQ(port->started, u"Job|/tmp/out.prn");
  EXPECT_EQ(log_->jobId, 42u);
  ASSERT_TRUE(dc->StartPage());
  // Aborting in the middle of a page ends the document with ED_ABORTDOC and calls the port's
  // AbortDoc rather than its EndDoc, and the library gets no finished page.
  ASSERT_TRUE(dc->AbortDoc());
  EXPECT_EQ(log_->endDocFlags, ED_ABORTDOC);
  EXPECT_EQ(port->aborted, 1);
  EXPECT_EQ(port->ended, 0);
  EXPECT_TRUE(log_->pages.empty());
}

TEST_F(DeviceContextTest, OutputFileNeedsTheSpoolersDocumentCalls) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  DOCINFOW info{sizeof(DOCINFOW), u"A", u"/tmp/out.prn", nullptr, 0};
  // Naming an output file on this context is refused with ERROR_NOT_SUPPORTED, before the
  // library's StartDoc is ever reached.
  EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(log_->startDoc, 0);
  DeleteDC(dc);
}

TEST_F(DeviceContextTest, EscapesAndResetsReachTheLibrary) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  const char in[3] = {1, 2, 3};
  char out[1] = {0};
  EXPECT_EQ(ExtEscape(dc, 17, 3, in, 1, out), 20);
  EXPECT_EQ(out[0], 0x5A);
  // A negative input size is refused with -1.
  EXPECT_EQ(ExtEscape(dc, 17, -1, in, 1, out), -1);

  DOCINFOW info{sizeof(DOCINFOW), u"A", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  TestDriverConfig larger;
  larger.pageHeight = 300;
  const auto settings = TestSettings(larger);
  // ResetDCW in the middle of a document swaps in a taller page. The library resets its device,
  // and VERTRES then reports the new height of 300.
  ASSERT_EQ(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(settings.data())), dc);
  EXPECT_EQ(log_->resetPdev, 1);
  EXPECT_EQ(log_->disablePdev, 1);  // the old device state went away
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 300);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
}

TEST_F(DeviceContextTest, LibraryComesFromTheEnvironmentWhenNotGiven) {
  // With no library path and no environment variable, creation fails with
  // ERROR_UNKNOWN_PRINTER_DRIVER. Once the variable is set, a driver name of WINSPOOL is enough.
  unsetenv("MARVO_DRIVER_LIBRARY");
  SetLastError(0);
  EXPECT_EQ(CreateDCW(nullptr, u"Marvo", nullptr, reinterpret_cast<const DEVMODEW*>(settings_.data())), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
  setenv("MARVO_DRIVER_LIBRARY", MARVO_TEST_DRIVER, 1);
  HDC dc = CreateDCW(u"WINSPOOL", u"Marvo", nullptr, reinterpret_cast<const DEVMODEW*>(settings_.data()));
  EXPECT_NE(dc, nullptr);
  DeleteDC(dc);
  unsetenv("MARVO_DRIVER_LIBRARY");
  // A null device mode is refused even when the library path is given.
  EXPECT_EQ(CreateDCW(library_.c_str(), u"Marvo", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace marvo::test
