/*
 * Stores jobs as rows of the jobs table and reads them back, turning UTF-16 text into UTF-8 on the
 * way in and back on the way out. WithJobs opens the machine hive and runs a callback in a read or
 * write transaction. The other functions take that callback's Database, so several reads and
 * changes in one callback commit together. Queue order is row id order, and ReadJobs derives each
 * job's position from it.
 */
#include "platform/spooler/job_store.h"

#include <unistd.h>

#include "base/utf16.h"
#include "platform/spooler/key_store.h"

namespace marvo::spooler {
namespace {

// The order here fixes the indices ReadRow reads: id is column 0 and submitted is column 16.
constexpr char kColumns[] =
    "id, printer, machine, user, uid, document, datatype, driver, processor, spool_file, output_file, status, "
    "priority, pages, pages_printed, size, submitted";

JobInfo ReadRow(const sqlite::Statement& row) {
  JobInfo job;
  job.id = static_cast<uint32_t>(row.Int(0));
  job.printerName = Utf8ToUtf16(row.Text(1));
  job.machineName = Utf8ToUtf16(row.Text(2));
  job.userName = Utf8ToUtf16(row.Text(3));
  job.ownerUid = static_cast<uint32_t>(row.Int(4));
  job.document = Utf8ToUtf16(row.Text(5));
  job.datatype = Utf8ToUtf16(row.Text(6));
  job.driverName = Utf8ToUtf16(row.Text(7));
  job.printProcessor = Utf8ToUtf16(row.Text(8));
  // Paths are kept as the bytes given, without UTF-16 conversion.
  job.spoolFile = row.Text(9);
  job.outputFile = row.Text(10);
  job.status = static_cast<uint32_t>(row.Int(11));
  job.priority = static_cast<uint32_t>(row.Int(12));
  job.totalPages = static_cast<uint32_t>(row.Int(13));
  job.pagesPrinted = static_cast<uint32_t>(row.Int(14));
  job.size = static_cast<uint64_t>(row.Int(15));
  job.submittedMs = row.Int(16);
  return job;
}

// The statement must take the new value as its first parameter and the job id as its second.
void Update(sqlite::Database& db, const char* sql, int64_t value, uint32_t jobId) {
  db.Prepare(sql).Bind(1, value).Bind(2, int64_t{jobId}).Run();
}

}  // namespace

// The index on (printer, id) serves the per-printer queries that order by id.
const char* const kJobSchema[2] = {
    "CREATE TABLE IF NOT EXISTS jobs("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"  // ids are never given out twice
    " printer TEXT NOT NULL, machine TEXT NOT NULL, user TEXT NOT NULL, uid INTEGER NOT NULL,"
    " document TEXT NOT NULL, datatype TEXT NOT NULL, driver TEXT NOT NULL, processor TEXT NOT NULL,"
    " spool_file TEXT NOT NULL, output_file TEXT NOT NULL, status INTEGER NOT NULL, priority INTEGER NOT NULL,"
    " pages INTEGER NOT NULL, pages_printed INTEGER NOT NULL, size INTEGER NOT NULL, submitted INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS jobs_by_printer ON jobs(printer, id)",
};

uint32_t WithJobs(bool write, const std::function<uint32_t(sqlite::Database&)>& work) {
  registry::HiveRef hive;
  if (const uint32_t opened = registry::OpenHive(registry::Hive::Machine, hive); opened != ERROR_SUCCESS) {
    return opened;
  }
  return write ? hive.db->Write(work) : hive.db->Read(work);
}

std::vector<JobInfo> ReadJobs(sqlite::Database& db, std::u16string_view printer) {
  auto query = db.Prepare(std::string("SELECT ") + kColumns + " FROM jobs WHERE printer = ? ORDER BY id");
  query.Bind(1, Utf16ToUtf8(printer));
  std::vector<JobInfo> jobs;
  while (query.Step()) {
    jobs.push_back(ReadRow(query));
    // Position is 1-based: the printer's oldest job gets 1, the next one 2.
    jobs.back().position = static_cast<uint32_t>(jobs.size());
  }
  return jobs;
}

std::optional<JobInfo> ReadJob(sqlite::Database& db, std::u16string_view printer, uint32_t jobId) {
  // The whole queue is read so that the job's position is filled in; an id in another printer's
  // queue is not found.
  for (JobInfo& job : ReadJobs(db, printer)) {
    if (job.id == jobId) return std::move(job);
  }
  return std::nullopt;
}

uint32_t CountJobs(std::u16string_view printer) {
  uint32_t count = 0;
  // The status from WithJobs is ignored, so a hive that fails to open gives 0.
  WithJobs(false, [&](sqlite::Database& db) {
    auto query = db.Prepare("SELECT COUNT(*) FROM jobs WHERE printer = ?");
    query.Bind(1, Utf16ToUtf8(printer));
    if (query.Step()) count = static_cast<uint32_t>(query.Int(0));
    return ERROR_SUCCESS;
  });
  return count;
}

void InsertJob(sqlite::Database& db, JobInfo& job) {
  auto insert = db.Prepare(
      "INSERT INTO jobs(printer, machine, user, uid, document, datatype, driver, processor, spool_file,"
      " output_file, status, priority, pages, pages_printed, size, submitted)"
      " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.Bind(1, Utf16ToUtf8(job.printerName))
      .Bind(2, Utf16ToUtf8(job.machineName))
      .Bind(3, Utf16ToUtf8(job.userName))
      .Bind(4, int64_t{job.ownerUid})
      .Bind(5, Utf16ToUtf8(job.document))
      .Bind(6, Utf16ToUtf8(job.datatype))
      .Bind(7, Utf16ToUtf8(job.driverName))
      .Bind(8, Utf16ToUtf8(job.printProcessor))
      .Bind(9, job.spoolFile)
      .Bind(10, job.outputFile)
      .Bind(11, int64_t{job.status})
      .Bind(12, int64_t{job.priority})
      .Bind(13, int64_t{job.totalPages})
      .Bind(14, int64_t{job.pagesPrinted})
      .Bind(15, static_cast<int64_t>(job.size))
      .Bind(16, job.submittedMs)
      .Run();
  // With AUTOINCREMENT the new row's id is never one used before, even after deletes.
  job.id = static_cast<uint32_t>(db.LastInsertId());
}

void SetJobSpoolFile(sqlite::Database& db, uint32_t jobId, const std::string& file) {
  db.Prepare("UPDATE jobs SET spool_file = ? WHERE id = ?").Bind(1, file).Bind(2, int64_t{jobId}).Run();
}

void SetJobStatus(sqlite::Database& db, uint32_t jobId, uint32_t status) {
  Update(db, "UPDATE jobs SET status = ? WHERE id = ?", status, jobId);
}

void SetJobProgress(sqlite::Database& db, uint32_t jobId, uint32_t pages, uint64_t size) {
  db.Prepare("UPDATE jobs SET pages = ?, size = ? WHERE id = ?")
      .Bind(1, int64_t{pages})
      .Bind(2, static_cast<int64_t>(size))
      .Bind(3, int64_t{jobId})
      .Run();
}

void SetJobPagesPrinted(sqlite::Database& db, uint32_t jobId, uint32_t pages) {
  Update(db, "UPDATE jobs SET pages_printed = ? WHERE id = ?", pages, jobId);
}

// Looks the job up by id alone, whatever its printer.
std::optional<uint32_t> JobStatus(sqlite::Database& db, uint32_t jobId) {
  auto query = db.Prepare("SELECT status FROM jobs WHERE id = ?");
  query.Bind(1, int64_t{jobId});
  if (!query.Step()) return std::nullopt;
  return static_cast<uint32_t>(query.Int(0));
}

void DeleteJobRow(sqlite::Database& db, uint32_t jobId) {
  db.Prepare("DELETE FROM jobs WHERE id = ?").Bind(1, int64_t{jobId}).Run();
}

void RemoveJob(sqlite::Database& db, const JobInfo& job) {
  DeleteJobRow(db, job.id);
  if (job.spoolFile.empty()) return;
  // The unlink waits for the commit, so a rolled-back removal keeps the file. The path is captured
  // by copy because the callback runs after this call returns.
  db.AfterCommit([file = job.spoolFile] { ::unlink(file.c_str()); });
}

}  // namespace marvo::spooler
