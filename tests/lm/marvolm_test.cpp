// The Marvolm library as the spooler loads it.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "base/last_error.h"
#include "platform/ports/monitor.h"
#include "platform/spooler/registry.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

using Initialize = MONITOREX* (*)(const char16_t*);
// The registry key passed to InitializePrintMonitor as the monitor's root; EOJTimeout lives under
// it.
constexpr char16_t kRoot[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Marvo Language Monitor";

class Marvolm : public RootTest {
 protected:
  void SetUp() override {
    // Loaded fresh for each test from the lib folder beside the test binaries. RTLD_NOW makes a
    // missing symbol fail here rather than later.
    library_ = dlopen((BinPath("../lib/libMarvolm.so")).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library_) << dlerror();
    initialize_ = reinterpret_cast<Initialize>(dlsym(library_, "InitializePrintMonitor"));
    ASSERT_TRUE(initialize_);
  }
  void TearDown() override {
    if (library_) dlclose(library_);
  }
  // Empty when the value cannot be read.
  std::optional<uint32_t> EojTimeout() {
    registry::Value value;
    if (registry::QueryValue(registry::Hive::Machine, kRoot, u"EOJTimeout", value) != ERROR_SUCCESS) return {};
    return registry::AsDword(value);
  }
  void* library_ = nullptr;
  Initialize initialize_ = nullptr;
};

// The table is 136 bytes. The port management and Xcv entries are null, while the job entries are
// set. A missing EOJTimeout is created as 60000. The table's WritePort refuses a handle it never
// gave out.
TEST_F(Marvolm, HandsOutItsTableAndCreatesEojTimeout) {
  const MONITOREX* table = initialize_(kRoot);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->dwMonitorSize, 136u);
  const MONITOR& m = table->Monitor;
  EXPECT_FALSE(m.pfnEnumPorts || m.pfnOpenPort || m.pfnAddPort || m.pfnAddPortEx || m.pfnConfigurePort ||
               m.pfnDeletePort || m.pfnSetPortTimeOuts || m.pfnXcvOpenPort || m.pfnXcvDataPort || m.pfnXcvClosePort);
  EXPECT_TRUE(m.pfnOpenPortEx && m.pfnStartDocPort && m.pfnWritePort && m.pfnReadPort && m.pfnEndDocPort &&
              m.pfnClosePort && m.pfnGetPrinterDataFromPort);
  EXPECT_EQ(EojTimeout(), 60000u);

  uint32_t written = 0;
  const uint8_t byte = 0;
  int notAPort = 0;
  EXPECT_FALSE(m.pfnWritePort(&notAPort, &byte, 1, &written));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A value written before initialisation is left as it is.
TEST_F(Marvolm, KeepsAnEojTimeoutAlreadySet) {
  ASSERT_EQ(registry::SetValue(registry::Hive::Machine, kRoot, u"EOJTimeout", registry::DwordValue(1234)),
            ERROR_SUCCESS);
  ASSERT_TRUE(initialize_(kRoot));
  EXPECT_EQ(EojTimeout(), 1234u);
}

// Both an empty root and a null root are refused; the empty one sets ERROR_INVALID_PARAMETER.
TEST_F(Marvolm, RefusesAnEmptyRoot) {
  EXPECT_FALSE(initialize_(u""));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(initialize_(nullptr));
}

}  // namespace
}  // namespace marvo::test
