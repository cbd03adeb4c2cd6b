#pragma once
// Gives tests the log of the test rendering library, emptied for each test.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "support/temp_root.h"
#include "tests/platform_gdi/test_driver.h"

namespace marvo::test {

class TestDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host loads the library by the same path, so both see one copy of it.
    void* library = dlopen(MARVO_TEST_DRIVER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    log_ = reinterpret_cast<TestDriverLogFn>(dlsym(library, "TestDriverLogOf"))();
    *log_ = TestDriverLog{};
  }
  TempRoot root_;  // device contexts look their printer up in the spooler
  TestDriverLog* log_ = nullptr;
};

// Every way the test library can band a page: horizontal or vertical bands, forwards or
// backwards, or one pass; each with the drawing hooked by the library or left to the engine.
inline std::vector<TestDriverConfig> BandLayouts() {
  std::vector<TestDriverConfig> layouts;
  for (int hooked : {1, 0}) {
    for (int vertical : {0, 1}) {
      for (int backwards : {0, 1}) {
        TestDriverConfig c;
        c.vertical = vertical;
        c.backwards = backwards;
        c.hooked = hooked;
        if (vertical) c.bandWidth = 70, c.bandHeight = c.pageHeight;
        layouts.push_back(c);
      }
    }
    TestDriverConfig whole;
    whole.noBanding = 1;
    whole.hooked = hooked;
    layouts.push_back(whole);
  }
  return layouts;
}

}  // namespace marvo::test
