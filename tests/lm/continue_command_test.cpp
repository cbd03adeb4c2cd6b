// `marvo continue`, the status monitor's GO from the command line.
#include <gtest/gtest.h>

#include "lm/exchange/exchange_file.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

class ContinueCommand : public RootTest {};

TEST_F(ContinueCommand, SetsContinueGo) {
  const auto r = RunProgram("marvo", {"continue"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(exchange::FileAccess().ReadInt(exchange::kButtonEvent, exchange::key::kContinueGo, 0), 1);
}

TEST_F(ContinueCommand, SaysWhyItFailed) {
  EXPECT_EQ(RunProgram("marvo", {"continue", "now"}).exitCode, 2);
  setenv("MARVO_ROOT", "/dev/null/marvo", 1);  // a root below a file: nothing can be written
  const auto r = RunProgram("marvo", {"continue"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("marvo: cannot write"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace marvo::test
