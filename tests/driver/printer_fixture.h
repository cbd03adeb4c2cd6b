#pragma once
// Jobs printed the way applications print: the spooler knows the printer "Olvane Marvo" with the
// rendering library built here, and what the spooler kept of a job is decoded page by page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "base/utf16.h"
#include "job_fixture.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing_calls.h"
#include "platform/spooler/spooler.h"

namespace marvo::test {

class PrinterTest : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    spooler::DriverInfo driver;
    driver.name = u"Olvane Marvo";
    driver.driverPath = u"libMarvodr.so";
    driver.dataFile = u"Marvoui.dat";
    driver.configFile = u"libMarvopi.so";
    ASSERT_TRUE(spooler::AddDriver(driver)) << GetLastError();
    spooler::PrinterInfo2 info;
    info.printerName = u"Olvane Marvo";
    info.portName = u"USB001";
    info.driverName = u"Olvane Marvo";
    HANDLE added = spooler::AddPrinter(info);
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(u"Olvane Marvo", &printer_, &defaults)) << GetLastError();
  }
  void TearDown() override { ClosePrinter(printer_); }

  // Prints `pages` pages through the rendering library built here, drawing page k (from 1) with
  // `draw` (in a black brush) when given, and returns the decoded job.
  JobOutput PrintPages(const PrintSettings& record, int pages, const std::function<void(HDC, int)>& draw = {}) {
    return ReadJob(PrintJobFile(record, pages, draw));
  }

  // The same, with `afterPage` called on the device context after each page ends; returns the
  // file the spooler kept the job in.
  std::filesystem::path PrintJobFile(const PrintSettings& record, int pages, const std::function<void(HDC, int)>& draw,
                                     const std::function<void(HDC, int)>& afterPage = {}) {
    const auto output = Root().Path() / "printed.prn";
    const std::u16string library = Utf8ToUtf16(MARVODR_LIBRARY);
    HDC dc = CreateDCW(library.c_str(), u"Olvane Marvo", nullptr, reinterpret_cast<const DEVMODEW*>(&record));
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return output;
    const std::u16string file = Utf8ToUtf16(output.string());
    DOCINFOW info{sizeof(DOCINFOW), u"Printed", file.c_str(), nullptr, 0};
    EXPECT_GT(StartDocW(dc, &info), 0) << GetLastError();
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    for (int k = 1; k <= pages; ++k) {
      EXPECT_GT(StartPage(dc), 0);
      if (draw) draw(dc, k);
      EXPECT_GT(EndPage(dc), 0) << GetLastError();
      if (afterPage) afterPage(dc, k);
    }
    EXPECT_GT(EndDoc(dc), 0) << GetLastError();
    EXPECT_TRUE(DeleteDC(dc));
    return output;
  }

  // The job the spooler kept in an output file, decoded.
  static JobOutput ReadJob(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Decode(std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  }

  TempRoot& Root() { return root_; }
  HANDLE printer_ = nullptr;
};

}  // namespace marvo::test
