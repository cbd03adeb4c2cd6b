/*
 * Checks on a fresh root that EnsureDefaultPrinter adds one printer named Olvane Marvo. The
 * printer sits on the simulator's port with the driver, print processor and monitor names that
 * registration declares, and the spooler finds the driver at the first installed file of the
 * Marvodr deliverable. A second call succeeds without adding a printer. A caller who is not an
 * administrator gets false with ERROR_ACCESS_DENIED.
 */
#include "setup/registration.h"

#include <filesystem>

#include "base/last_error.h"
#include "base/utf16.h"
#include "common/install_layout.h"
#include "platform/spooler/identity.h"
#include "platform/spooler/spooler.h"
#include "support/temp_root.h"

namespace marvo::registration {
namespace {

class FreshRootTest : public test::RootTest {};

TEST_F(FreshRootTest, DefaultPrinterIsAddedWithItsDriverOnce) {
  ASSERT_TRUE(EnsureDefaultPrinter()) << GetLastError();
  ASSERT_TRUE(EnsureDefaultPrinter());  // already there
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Olvane Marvo", &printer, nullptr));
  const auto info = spooler::GetPrinterInfo2(printer);
  EXPECT_EQ(info->portName, kSimulatorPort);
  EXPECT_EQ(info->driverName, kDriverName);
  EXPECT_EQ(info->printProcessor, kProcessorName);
  EXPECT_EQ(spooler::EnumPrinterInfo2()->size(), 1u);
  const auto driver = spooler::GetPrinterDriver(printer);
  ASSERT_TRUE(driver);
  // The spooler finds the driver's files where the installer puts them.
  EXPECT_EQ(std::filesystem::path(Utf16ToUtf8(driver->driverPath)),
            install::InstalledFiles(install::Deliverable::Marvodr).front());
  EXPECT_EQ(driver->monitorName, kMonitorName);
  ClosePrinter(printer);
}

TEST_F(FreshRootTest, OnlyAnAdministratorAddsTheDefaultPrinter) {
  // User and group 4321 and no other groups; the identity holds until `user` leaves scope at the
  // end of the test.
  platform::ScopedIdentity user(platform::Identity{4321, {4321}});
  EXPECT_FALSE(EnsureDefaultPrinter());
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
}  // namespace marvo::registration
