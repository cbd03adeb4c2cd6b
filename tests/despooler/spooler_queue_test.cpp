// The language monitor's word to the spooler when a job's last page has left the printer.
#include <gtest/gtest.h>

#include "lm/monitor/spooler_queue.h"
#include "spool_helper.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

class SpoolerQueueTest : public RootTest {};

TEST_F(SpoolerQueueTest, TheLastPageEjectedMarksTheJobPrinted) {
  ASSERT_TRUE(AddDefaultPrinter());
  const uint32_t id = SpoolJob(kPrinter, u"Done", {1, 2, 3});
  lm::SpoolerQueue queue;
  void* printer = queue.OpenPrinter(kPrinter);
  ASSERT_TRUE(printer);
  queue.LastPageEjected(printer, id);
  queue.ClosePrinter(printer);
  const auto jobs = QueueOf(kPrinter);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].printed);
  EXPECT_FALSE(jobs[0].printing);
}

}  // namespace
}  // namespace marvo::test
