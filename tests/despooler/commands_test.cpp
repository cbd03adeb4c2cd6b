// marvo jobs and marvo cancel on a queue of spooled jobs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "spool_helper.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

// Registers the default printer before each test; if adding it fails, the test stops.
class QueueCommands : public RootTest {
 protected:
  void SetUp() override { ASSERT_TRUE(AddDefaultPrinter()); }
};

TEST_F(QueueCommands, JobsListsTheQueueAndCancelTakesAJobOut) {
  // The 3000 bytes are what the table later shows as "2.9 KiB" (3000/1024 ≈ 2.93). The quotes in
  // the name check that it is printed as given and kept intact through JSON.
  const uint32_t first = SpoolJob(kPrinter, u"Quarterly \"report\"", std::vector<uint8_t>(3000, 7));
  const uint32_t second = SpoolJob(kPrinter, u"Letter", {1, 2, 3});

  const auto table = RunProgram("marvo", {"jobs"});
  ASSERT_EQ(table.exitCode, 0) << table.err;
  EXPECT_NE(table.out.find("Quarterly \"report\""), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("spooled"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("2.9 KiB"), std::string::npos) << table.out;

  const auto json = RunProgram("marvo", {"jobs", "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto listed = nlohmann::json::parse(json.out);
  EXPECT_EQ(listed.at("printer"), "Olvane Marvo");
  ASSERT_EQ(listed.at("jobs").size(), 2u) << json.out;
  // Jobs are listed in spool order, so the first job spooled is element 0.
  EXPECT_EQ(listed["jobs"][0].at("id"), first);
  EXPECT_EQ(listed["jobs"][0].at("document"), "Quarterly \"report\"");
  const auto& letter = listed["jobs"][1];
  // status is a JSON array of state words, here holding only "spooled".
  EXPECT_EQ(letter.at("status"), nlohmann::json({"spooled"}));
  // A job that has been spooled but not despooled reports zero pages. size is the length of the
  // spooled data in bytes, 3 for the three-byte letter.
  EXPECT_EQ(letter.at("pages"), 0);
  EXPECT_EQ(letter.at("pagesPrinted"), 0);
  EXPECT_EQ(letter.at("size"), 3);

  const auto cancel = RunProgram("marvo", {"cancel", std::to_string(first)});
  ASSERT_EQ(cancel.exitCode, 0) << cancel.err;
  // The cancel is checked against the queue itself, not against the command's output: only the
  // second job may remain.
  const auto queue = QueueOf(kPrinter);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].id, second);
}

TEST_F(QueueCommands, BadRequestsAreClearErrors) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  // Exit code 2 marks a malformed command line (a bad number, a missing word or an extra word); 1
  // marks a well-formed request that fails, such as no such job or printer. "0" is rejected just
  // like non-numeric text.
  const Case cases[] = {
      {{"cancel", "999"}, 1, "there is no job 999 on \"Olvane Marvo\""},
      {{"cancel", "12abc"}, 2, "'12abc' is not a job number"},
      {{"cancel", "0"}, 2, "'0' is not a job number"},
      {{"cancel"}, 2, "JOB is required"},
      {{"cancel", "1", "--printer", "Nobody"}, 1, "cannot open the printer \"Nobody\""},
      {{"jobs", "--printer", "Nobody"}, 1, "cannot open the printer \"Nobody\""},
      {{"jobs", "extra"}, 2, "not expected: extra"},
      {{"despool", "abc"}, 2, "'abc' is not a job number"},
      {{"despool", "77"}, 1, "there is no job 77 in the queue of \"Olvane Marvo\""},
  };
  for (const Case& c : cases) {
    const auto result = RunProgram("marvo", c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args[0] << " " << result.err;
    // The message is searched for anywhere in stderr, so a prefix such as the program name is
    // allowed.
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace marvo::test
