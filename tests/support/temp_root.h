#pragma once
// A fresh MARVO_ROOT for one test: every known folder, registry hive and shared file of the test
// lives below it, and it is removed again when the test ends.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace marvo::test {

class TempRoot {
 public:
  TempRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "marvo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    const char* old = getenv("MARVO_ROOT");
    if (old) previous_ = old;
    setenv("MARVO_ROOT", path_.c_str(), 1);
    // Nobody is logged on for a test: adding a printer never starts a relay in the machine's own
    // desktop session. Tests of that start put their own session services in.
    setenv("MARVO_DESKTOP_USER", "none", 1);
  }
  ~TempRoot() {
    if (previous_.empty()) {
      unsetenv("MARVO_ROOT");
    } else {
      setenv("MARVO_ROOT", previous_.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::string previous_;
};

// Base fixture for tests that touch the platform's folders.
class RootTest : public ::testing::Test {
 protected:
  TempRoot root_;
};

}  // namespace marvo::test
