#pragma once
// Gives tests the log of the test rendering library, emptied for each test.
#include <dlfcn.h>
#include <gtest/gtest.h>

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
  TestDriverLog* log_ = nullptr;
};

}  // namespace marvo::test
