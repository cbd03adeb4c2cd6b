#pragma once
// A fresh root with the driver installed, and a quick way to add printers to it.
#include <gtest/gtest.h>

#include <string>

#include "platform/spooler/spooler.h"
#include "support/temp_root.h"

namespace marvo::test {

inline constexpr char16_t kDriver[] = u"Olvane Marvo";

inline std::u16string PrinterKeyOf(std::u16string_view printer) {
  return std::u16string(spooler::kPrintersKey) + u"\\" + std::u16string(printer);
}

class SpoolerTest : public RootTest {
 protected:
  void SetUp() override {
    spooler::DriverInfo driver;
    driver.name = kDriver;
    driver.driverPath = u"libMarvodr.so";
    driver.dataFile = u"Marvoui.dat";
    driver.configFile = u"/opt/marvo/libMarvopi.so";
    ASSERT_TRUE(spooler::AddDriver(driver)) << GetLastError();
  }

  // Adds a printer on port USB001 with the driver; returns its handle (all access).
  HANDLE Add(const std::u16string& name) {
    spooler::PrinterInfo2 info;
    info.printerName = name;
    info.portName = u"USB001";
    info.driverName = kDriver;
    info.location = u"upstairs";
    HANDLE printer = spooler::AddPrinter(info);
    EXPECT_NE(printer, nullptr) << GetLastError();
    return printer;
  }
};

}  // namespace marvo::test
