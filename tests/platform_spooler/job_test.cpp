// The spooler's job path: documents on printer handles, the queue, job commands and rights.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/utf16.h"
#include "platform/known_folders.h"
#include "platform/spooler/identity.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/spooler.h"
#include "spooler_fixture.h"

namespace marvo::spooler {
namespace {

using test::SpoolerTest;

// An identity with uid and group 4321, unlike the test process's own, used as another job owner.
const platform::Identity kUser{4321, {4321}};

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Reads the whole file as raw bytes.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class JobTest : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    // Add's handle is closed at once; the tests work through a new handle that has use access
    // only.
    ClosePrinter(Add(u"Olvane Marvo"));
    printer_ = Open(PRINTER_ACCESS_USE);
  }
  void TearDown() override { ClosePrinter(printer_); }

  HANDLE Open(uint32_t access) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    // The access asked for in the defaults decides which job commands the handle may give.
    EXPECT_TRUE(OpenPrinterW(u"Olvane Marvo", &printer, &defaults)) << GetLastError();
    return printer;
  }
  static uint32_t Start(HANDLE printer, const char16_t* name, const std::string& output = "") {
    std::u16string doc = name, file = Utf8ToUtf16(output);
    // The datatype is left null, and jobs still show as RAW. An empty output gives a null file, so
    // the job goes to the spool.
    DOC_INFO_1W info{doc.data(), output.empty() ? nullptr : file.data(), nullptr};
    return StartDocPrinterW(printer, 1, reinterpret_cast<const uint8_t*>(&info));
  }
  static bool Write(HANDLE printer, std::string_view data) {
    uint32_t written = 0;
    const bool ok = WritePrinter(printer, data.data(), static_cast<uint32_t>(data.size()), &written);
    // WritePrinter must report every byte on success and none on failure.
    EXPECT_EQ(written, ok ? data.size() : 0u);
    return ok;
  }
  static bool Page(HANDLE printer, std::string_view data) {
    // Stops at the first step that fails, which leaves a page open if the write fails.
    return StartPagePrinter(printer) && Write(printer, data) && EndPagePrinter(printer);
  }
  // If enumeration fails, an empty list is returned.
  std::vector<JobInfo> Jobs() { return EnumJobs(printer_).value_or(std::vector<JobInfo>{}); }
  // The files of a folder, partial output files included.
  static size_t FilesIn(const std::filesystem::path& folder) {
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
  }

  HANDLE printer_ = nullptr;
};

TEST_F(JobTest, SpooledJobGoesFromSpoolingToSpooledToPrinted) {
  const uint32_t id = Start(printer_, u"Quarterly report");
  ASSERT_GT(id, 0u) << GetLastError();
  auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  // While its document is still open, the job is marked spooling.
  EXPECT_EQ(jobs[0].status, JOB_STATUS_SPOOLING);
  EXPECT_EQ(jobs[0].document, u"Quarterly report");
  EXPECT_EQ(jobs[0].datatype, u"RAW");
  EXPECT_EQ(jobs[0].ownerUid, platform::CallerIdentity().uid);
  ASSERT_TRUE(Write(printer_, "HEADER"));
  ASSERT_TRUE(Page(printer_, "page one"));
  ASSERT_TRUE(Page(printer_, "page two"));
  ASSERT_TRUE(EndDocPrinter(printer_));

  const auto job = GetJob(printer_, id);
  ASSERT_TRUE(job);
  // After EndDocPrinter no status bit is set, and JobStatusText calls that spooled.
  EXPECT_EQ(job->status, 0u);
  EXPECT_EQ(JobStatusText(job->status), "spooled");
  // Only the two StartPage/EndPage pairs count as pages. HEADER, written before them, adds bytes
  // but no page.
  EXPECT_EQ(job->totalPages, 2u);
  // The size counts every byte written: 6 + 8 + 8 = 22.
  EXPECT_EQ(job->size, 22u);
  EXPECT_EQ(std::filesystem::path(job->spoolFile).parent_path(), platform::KnownFolder(platform::Folder::Spool));
  EXPECT_EQ(Contents(job->spoolFile), "HEADERpage onepage two");
  EXPECT_EQ(GetPrinterInfo2(printer_)->jobs, 1u);

  // Marking the last page ejected sets the printed bit and counts all pages as printed.
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED));
  EXPECT_EQ(GetJob(printer_, id)->status & JOB_STATUS_PRINTED, JOB_STATUS_PRINTED);
  EXPECT_EQ(GetJob(printer_, id)->pagesPrinted, 2u);
}

TEST_F(JobTest, BufferCallsPackJobsAtBothLevels) {
  const uint32_t first = Start(printer_, u"first");
  ASSERT_TRUE(EndDocPrinter(printer_));
  const uint32_t second = Start(printer_, u"second");
  // Job ids grow with each new job.
  ASSERT_GT(second, first);

  uint32_t needed = 0, returned = 0;
  // A call with no buffer fails with ERROR_INSUFFICIENT_BUFFER and sets needed to the size of the
  // packed result, strings included.
  EXPECT_FALSE(EnumJobsW(printer_, 0, 10, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The arguments are first index 0, at most 10 jobs, and level 2.
  std::vector<uint8_t> buffer(needed);
  ASSERT_TRUE(EnumJobsW(printer_, 0, 10, 2, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 2u);
  // The buffer begins with the array of structs, and their string pointers point further into the
  // same buffer.
  const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
  EXPECT_EQ(jobs[0].JobId, first);
  EXPECT_EQ(std::u16string(jobs[0].pDocument), u"first");
  EXPECT_EQ(std::u16string(jobs[1].pPrinterName), u"Olvane Marvo");
  EXPECT_EQ(std::u16string(jobs[1].pDriverName), test::kDriver);
  // Position counts from 1 within the queue.
  EXPECT_EQ(jobs[1].Position, 2u);
  EXPECT_EQ(jobs[1].Status, JOB_STATUS_SPOOLING);
  // Submitted holds the submission time; only its year is checked, loosely.
  EXPECT_GE(jobs[1].Submitted.wYear, 2024);

  // From the second job on, level 1.
  ASSERT_FALSE(EnumJobsW(printer_, 1, 10, 1, nullptr, 0, &needed, &returned));
  buffer.assign(needed, 0);
  // Starting at index 1 skips the first job, so only the second comes back.
  ASSERT_TRUE(EnumJobsW(printer_, 1, 10, 1, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 1u);
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->JobId, second);

  // GetJobW uses the same two-call pattern to size its buffer.
  ASSERT_FALSE(GetJobW(printer_, first, 1, nullptr, 0, &needed));
  buffer.assign(needed, 0);
  ASSERT_TRUE(GetJobW(printer_, first, 1, buffer.data(), needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->pDocument), u"first");
  // An unknown id fails as an invalid parameter, and level 3 below fails as an invalid level.
  EXPECT_FALSE(GetJobW(printer_, 999, 1, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(EnumJobsW(printer_, 0, 10, 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

TEST_F(JobTest, CancelWhileWritingFailsTheNextWriteAndRemovesTheJob) {
  const uint32_t id = Start(printer_, u"long job");
  ASSERT_TRUE(Write(printer_, "some data"));
  const std::string spoolFile = GetJob(printer_, id)->spoolFile;
  // JobCancelled tells whether the job of this handle's open document has been cancelled.
  EXPECT_FALSE(JobCancelled(printer_));

  HANDLE other = Open(PRINTER_ACCESS_USE);  // the owner cancels from elsewhere
  ASSERT_TRUE(SetJobW(other, id, 0, nullptr, JOB_CONTROL_CANCEL));
  // A cancel while the document is still open leaves the job listed as deleting, while the writing
  // handle goes on.
  EXPECT_EQ(JobStatusText(GetJob(other, id)->status), "deleting");
  EXPECT_TRUE(JobCancelled(printer_));
  EXPECT_FALSE(Write(printer_, "more"));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  // EndDocPrinter fails too, and by then the job and its spool file are gone.
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_TRUE(Jobs().empty());
  EXPECT_FALSE(std::filesystem::exists(spoolFile));
  ClosePrinter(other);
}

TEST_F(JobTest, CommandsOnAnIdleJob) {
  const uint32_t id = Start(printer_, u"waiting");
  ASSERT_TRUE(EndDocPrinter(printer_));
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_PAUSE));
  EXPECT_EQ(JobStatusText(GetJob(printer_, id)->status), "paused");
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_RESUME));
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED));
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_RESTART));
  // RESTART leaves the restart bit as the only status, which clears the printed bit set just
  // before.
  EXPECT_EQ(GetJob(printer_, id)->status, JOB_STATUS_RESTART);
  // An unknown command, 99, is refused, and so is any level other than 0.
  EXPECT_FALSE(SetJobW(printer_, id, 0, nullptr, 99));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(SetJobW(printer_, id, 1, nullptr, JOB_CONTROL_PAUSE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);

  const std::string spoolFile = GetJob(printer_, id)->spoolFile;
  // DELETE removes the job and its spool file, so a later cancel of the same id finds no job.
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_TRUE(Jobs().empty());
  EXPECT_FALSE(std::filesystem::exists(spoolFile));
  EXPECT_FALSE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(JobTest, AQueueChangeThatFailsToCommitKeepsTheJobAndItsData) {
  const uint32_t id = Start(printer_, u"kept");
  ASSERT_TRUE(Page(printer_, "data"));
  ASSERT_TRUE(EndDocPrinter(printer_));
  const JobInfo job = *GetJob(printer_, id);
  // The removal goes with a change that cannot commit (a deferred constraint that fails only then),
  // as a full disk makes a commit fail.
  const uint32_t result = WithJobs(true, [&](sqlite::Database& db) {
    // RemoveJob runs in the same change, so its removal is undone when the commit fails.
    RemoveJob(db, job);
    // A deferred foreign key is checked only at commit, so each Exec succeeds and the child row
    // with no parent makes the commit fail.
    db.Exec("CREATE TEMP TABLE parent(id INTEGER PRIMARY KEY)");
    db.Exec("CREATE TEMP TABLE child(parent REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    db.Exec("INSERT INTO child VALUES(1)");
    return ERROR_SUCCESS;
  });
  EXPECT_NE(result, ERROR_SUCCESS);
  // The job is still listed after the failed change.
  EXPECT_TRUE(GetJob(printer_, id));
  EXPECT_EQ(Contents(job.spoolFile), "data") << "the job's data went although it stayed in the queue";

  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_FALSE(std::filesystem::exists(job.spoolFile));
}

TEST_F(JobTest, OthersJobsNeedAdministerAccess) {
  uint32_t id = 0;
  {
    // While user is in scope, calls are made as uid 4321.
    platform::ScopedIdentity user(kUser);
    HANDLE own = Open(PRINTER_ACCESS_USE);
    id = Start(own, u"someone's letter");
    ASSERT_TRUE(EndDocPrinter(own));
    EXPECT_EQ(GetJob(own, id)->ownerUid, kUser.uid);
    EXPECT_TRUE(SetJobW(own, id, 0, nullptr, JOB_CONTROL_PAUSE));  // their own
    ClosePrinter(own);
  }
  // printer_ was opened as the test's own identity with use access only, so it may not cancel
  // 4321's job.
  EXPECT_FALSE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_CANCEL));  // a use handle
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  {
    // Another user with use access is refused too, even for a resume.
    platform::ScopedIdentity stranger(platform::Identity{4322, {4322}});
    HANDLE theirs = Open(PRINTER_ACCESS_USE);
    EXPECT_FALSE(SetJobW(theirs, id, 0, nullptr, JOB_CONTROL_RESUME));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ClosePrinter(theirs);
  }
  // A handle with all access may cancel any user's job.
  HANDLE admin = Open(PRINTER_ALL_ACCESS);
  EXPECT_TRUE(SetJobW(admin, id, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_TRUE(Jobs().empty());
  ClosePrinter(admin);
}

TEST_F(JobTest, OutputFileIsWrittenWholeOrNotAtAll) {
  const auto folder = root_.Path() / "out";
  std::filesystem::create_directories(folder);
  const auto output = folder / "job.prn";

  ASSERT_GT(Start(printer_, u"to file", output.string()), 0u) << GetLastError();
  ASSERT_TRUE(Page(printer_, "all of it"));
  EXPECT_FALSE(std::filesystem::exists(output));  // not before the document is complete
  EXPECT_EQ(Jobs().size(), 1u);
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(Contents(output), "all of it");
  // After delivery only job.prn is in the folder, with no partial file left beside it.
  EXPECT_EQ(FilesIn(folder), 1u);
  EXPECT_TRUE(Jobs().empty());  // delivered

  // Aborted, cancelled, or left open when the handle closes: the old file stays as it was.
  ASSERT_GT(Start(printer_, u"aborted", output.string()), 0u);
  ASSERT_TRUE(Write(printer_, "half"));
  // AbortPrinter drops the open document and leaves the existing output as it was.
  ASSERT_TRUE(AbortPrinter(printer_));
  const uint32_t id = Start(printer_, u"cancelled", output.string());
  ASSERT_TRUE(Write(printer_, "half"));
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_CANCEL));
  // As in the cancel test, a cancel during writing makes EndDocPrinter fail.
  EXPECT_FALSE(EndDocPrinter(printer_));
  HANDLE closing = Open(PRINTER_ACCESS_USE);
  ASSERT_GT(Start(closing, u"left open", output.string()), 0u);
  ASSERT_TRUE(Write(closing, "half"));
  // Closing a handle that has an open document drops that document too.
  ASSERT_TRUE(ClosePrinter(closing));
  EXPECT_EQ(Contents(output), "all of it");
  // None of the three attempts left a partial file beside job.prn.
  EXPECT_EQ(FilesIn(folder), 1u);
  EXPECT_TRUE(Jobs().empty());
}

TEST_F(JobTest, DocumentCallsOutOfOrderAreRefused) {
  // written starts nonzero so the check below shows that a failed write resets it to 0.
  uint32_t written = 7;
  EXPECT_FALSE(WritePrinter(printer_, "x", 1, &written));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_FALSE(StartPagePrinter(printer_));
  // A pointer that is no printer handle is refused as an invalid handle.
  EXPECT_FALSE(WritePrinter(reinterpret_cast<HANDLE>(&written), "x", 1, &written));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  std::u16string name = u"doc";
  DOC_INFO_1W info{name.data(), nullptr, nullptr};
  // Only level 1 is accepted, and a document with no name is refused.
  EXPECT_EQ(StartDocPrinterW(printer_, 2, reinterpret_cast<const uint8_t*>(&info)), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  DOC_INFO_1W nameless{nullptr, nullptr, nullptr};
  EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<const uint8_t*>(&nameless)), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  ASSERT_GT(Start(printer_, u"one"), 0u);
  // A handle holds one document at a time, so a second start fails with ERROR_BUSY.
  EXPECT_EQ(Start(printer_, u"two"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_BUSY);
  EXPECT_FALSE(EndPagePrinter(printer_));  // no page open
  // AbortPrinter also removes the open job from the queue.
  ASSERT_TRUE(AbortPrinter(printer_));
  EXPECT_TRUE(Jobs().empty());

  // An output file in a folder that does not exist leaves no job behind.
  EXPECT_EQ(Start(printer_, u"nowhere", (root_.Path() / "missing" / "job.prn").string()), 0u);
  // A start whose output folder is missing fails with path-not-found.
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(Jobs().empty());
}

}  // namespace
}  // namespace marvo::spooler
