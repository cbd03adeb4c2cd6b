#pragma once
// A fresh root with the Marvo driver and one printer installed, for tests of what reads the
// printer's data (paper list, device options, driver defaults).
#include <gtest/gtest.h>

#include "common/printer_handle.h"
#include "platform_spooler/spooler_fixture.h"
#include "support/install_from_build.h"

namespace marvo::test {

// Not the driver's name, so that tests tell the two apart.
inline constexpr char16_t kTestPrinter[] = u"Marvo at the desk";

class PrinterTest : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    printer_ = PrinterHandle(Add(kTestPrinter));
    ASSERT_TRUE(printer_);
  }

  // Makes the printer's resource library loadable, as the installer places it.
  static void InstallMarvorc() { InstallFromBuild(install::Deliverable::Marvorc); }

  HANDLE Printer() const { return printer_.get(); }

 private:
  PrinterHandle printer_;
};

}  // namespace marvo::test
