// `marvo continue`, the status monitor's GO from the command line: it lets a job that waits for GO
// go on, and fails when nothing waits.
#include <gtest/gtest.h>

#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_words.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

namespace ex = exchange;

class ContinueCommand : public RootTest {
 protected:
  // The monitor's job `job` in the condition `posted`.
  static void Monitor(const char* job, const char* posted) {
    ASSERT_TRUE(ex::EnsureFolders());
    ex::FileAccess file;
    ASSERT_TRUE(file.WriteKey(ex::kJobInformation, ex::key::kJobId, job));
    ASSERT_TRUE(file.WriteKey(ex::kLmPrinterStatus, ex::key::kPostedStatus, posted));
    ASSERT_TRUE(file.WriteKey(ex::kButtonEvent, ex::key::kContinueGo, "0"));
  }
  static int ContinueGo() { return ex::FileAccess().ReadInt(ex::kButtonEvent, ex::key::kContinueGo, 0); }
};

TEST_F(ContinueCommand, LetsAWaitingJobGoOn) {
  for (const char* wait : {"125", "35"}) {  // the turn-over, a paper mismatch
    Monitor("12", wait);
    const auto r = RunProgram("marvo", {"continue"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ContinueGo(), 1) << wait;
    EXPECT_NE(r.err.find("the job goes on"), std::string::npos) << r.err;
  }
}

TEST_F(ContinueCommand, FailsWhenNoJobWaits) {
  struct Case {
    const char* job;
    const char* posted;
  };
  // No file at all; a job printing; a paper out (GO does not fix it); a turn-over left by a job that ended.
  for (const Case c : {Case{nullptr, nullptr}, {"12", "8650816"}, {"12", "32"}, {"0", "125"}}) {
    if (c.job) Monitor(c.job, c.posted);
    const auto r = RunProgram("marvo", {"continue"});
    EXPECT_EQ(r.exitCode, 1) << (c.posted ? c.posted : "no file");
    EXPECT_NE(r.err.find("no job waits for GO"), std::string::npos) << r.err;
    EXPECT_EQ(ContinueGo(), 0);
  }
}

TEST_F(ContinueCommand, TakesNoArguments) { EXPECT_EQ(RunProgram("marvo", {"continue", "now"}).exitCode, 2); }

}  // namespace
}  // namespace marvo::test
