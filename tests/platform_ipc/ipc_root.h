#pragma once
// A fresh runtime folder (and MARVO_ROOT) for one test of windows and pipes.
#include <stdlib.h>

#include "support/temp_root.h"

namespace marvo::test {

class IpcTest : public RootTest {
 protected:
  void SetUp() override { setenv("MARVO_RUNTIME_DIR", (root_.Path() / "run").c_str(), 1); }
  void TearDown() override { unsetenv("MARVO_RUNTIME_DIR"); }
};

}  // namespace marvo::test
