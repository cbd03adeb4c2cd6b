#pragma once
// The job queue's storage: one row per job in the "jobs" table of the machine hive's database,
// beside the registry's tables. Unlike the registry's machine keys, every user adds and changes
// rows here (their own jobs); the spooler's calls check the rights themselves.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/spooler/spooler.h"
#include "platform/spooler/sqlite_db.h"

namespace marvo::spooler {

// The statements that create the table; applied with the registry's when the hive is opened.
extern const char* const kJobSchema[2];

// Runs work in a read or a write transaction on the machine hive's database.
uint32_t WithJobs(bool write, const std::function<uint32_t(sqlite::Database&)>& work);

// The printer's jobs in queue order (positions filled in), or the one job of the printer.
std::vector<JobInfo> ReadJobs(sqlite::Database& db, std::u16string_view printer);
std::optional<JobInfo> ReadJob(sqlite::Database& db, std::u16string_view printer, uint32_t jobId);
// How many jobs the printer's queue holds (0 when the queue cannot be read).
uint32_t CountJobs(std::u16string_view printer);
// Adds a job (its id is set on return).
void InsertJob(sqlite::Database& db, JobInfo& job);
void SetJobSpoolFile(sqlite::Database& db, uint32_t jobId, const std::string& file);
void SetJobStatus(sqlite::Database& db, uint32_t jobId, uint32_t status);
void SetJobProgress(sqlite::Database& db, uint32_t jobId, uint32_t pages, uint64_t size);
void SetJobPagesPrinted(sqlite::Database& db, uint32_t jobId, uint32_t pages);
// The job's status bits; nothing when the job is gone.
std::optional<uint32_t> JobStatus(sqlite::Database& db, uint32_t jobId);
// Removes the job's row / the row and, once that is committed, its spool file (a queue change that
// fails keeps the job with its data).
void DeleteJobRow(sqlite::Database& db, uint32_t jobId);
void RemoveJob(sqlite::Database& db, const JobInfo& job);

}  // namespace marvo::spooler
