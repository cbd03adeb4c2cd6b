// A device context on a printer of the spooler: its documents become jobs, and a cancel reaches
// the engine's abort check while the job renders.
#include <gtest/gtest.h>

#include "base/utf16.h"
#include "platform/gdi/device_context.h"
#include "platform/spooler/spooler.h"
#include "tests/platform_gdi/test_driver_fixture.h"

namespace marvo::test {
namespace {

class SpoolerPortTest : public TestDriverTest {
 protected:
  // Installs a driver pointing at the test library, adds a queue on FILE: that uses it, and opens
  // that queue for the job queries.
  void SetUp() override {
    TestDriverTest::SetUp();
    spooler::DriverInfo driver;
    driver.name = u"Test Driver";
    driver.driverPath = Utf8ToUtf16(MARVO_TEST_DRIVER);
    driver.dataFile = u"test.dat";
    driver.configFile = u"test-ui.so";
    ASSERT_TRUE(spooler::AddDriver(driver)) << GetLastError();
    spooler::PrinterInfo2 info;
    info.printerName = u"Queue";
    info.portName = u"FILE:";
    info.driverName = u"Test Driver";
    // The handle from AddPrinter is closed at once, and the queue is opened again by name below.
    ClosePrinter(spooler::AddPrinter(info));
    ASSERT_TRUE(OpenPrinterW(u"Queue", &queue_, nullptr));
    settings_ = TestSettings({});
  }
  void TearDown() override { ClosePrinter(queue_); }

  HDC Create() {
    const std::u16string library = Utf8ToUtf16(MARVO_TEST_DRIVER);
    // Passing the queue's name as the device ties the context to that spooler printer.
    return CreateDCW(library.c_str(), u"Queue", nullptr, reinterpret_cast<const DEVMODEW*>(settings_.data()));
  }
  // Returns false at the first step that fails: starting the page, drawing the 8 x 8 image, or
  // ending the page.
  bool PrintPage(HDC dc) {
    return StartPage(dc) > 0 &&
           DeviceContextOf(dc)->DrawImage(std::make_shared<gdi::Bitmap>(SIZEL{8, 8}, BMF_1BPP), {0, 0, 8, 8}) &&
           EndPage(dc) > 0;
  }

  HANDLE queue_ = nullptr;
  std::vector<uint8_t> settings_;
};

TEST_F(SpoolerPortTest, DocumentBecomesASpooledJob) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW info{sizeof(DOCINFOW), u"Minutes", nullptr, nullptr, 0};
  const int id = StartDocW(dc, &info);
  ASSERT_GT(id, 0);
  // The id StartDocW returns is the job id the library was given.
  EXPECT_EQ(log_->jobId, static_cast<DWORD>(id));
  ASSERT_TRUE(PrintPage(dc));
  ASSERT_TRUE(PrintPage(dc));
  ASSERT_GT(EndDoc(dc), 0);
  const auto job = spooler::GetJob(queue_, static_cast<uint32_t>(id));
  ASSERT_TRUE(job);
  EXPECT_EQ(job->document, u"Minutes");
  // Both printed pages are counted, and the job stays spooled after EndDoc.
  EXPECT_EQ(job->totalPages, 2u);
  EXPECT_EQ(spooler::JobStatusText(job->status), "spooled");
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(SpoolerPortTest, CancelledJobStopsRenderingAndLeavesTheQueue) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW info{sizeof(DOCINFOW), u"Long", nullptr, nullptr, 0};
  const int id = StartDocW(dc, &info);
  ASSERT_TRUE(PrintPage(dc));
  // Cancelling from the queue between pages makes the next page fail with ERROR_PRINT_CANCELLED
  // and makes EndDoc fail too, and the job leaves the queue.
  ASSERT_TRUE(SetJobW(queue_, static_cast<uint32_t>(id), 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(PrintPage(dc));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_TRUE(spooler::EnumJobs(queue_)->empty());
  DeleteDC(dc);
}

}  // namespace
}  // namespace marvo::test
