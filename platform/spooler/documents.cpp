// Documents on printer handles: StartDocPrinterW to EndDocPrinter/AbortPrinter, the data going to
// the job's spool file or, for a document with an output file, to a temporary file beside it that
// takes the output's name only when the document is complete. An output that is not a regular file
// (a pipe to the next program, a terminal, a device node) is written in place as the data comes.
// While a document is written its writer holds a lock on the file the job's record names (the
// spool file, the temporary file, or for an output written in place a lock file in the spool
// folder), so a writer that dies without a word is seen (SpoolWriterGone) and its job removed.
#include <fcntl.h>
#include <sys/file.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "base/utf16.h"
#include "platform/known_folders.h"
#include "platform/spooler/identity.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_access.h"

namespace marvo::spooler {
namespace {

// The document open on a handle. Its data goes straight into its file; the queue is read for the
// job's status (a cancel) and written at page and document ends.
struct OpenDocument {
  uint32_t jobId = 0;
  std::string dataFile;  // the spool file, or the temporary file of an output file
  std::string output;    // the output file's final name; empty for a spooled job
  bool inPlace = false;  // the output is written directly (it is no regular file)
  std::string lockFile;  // an output written in place: the file its writer holds locked
  int lockFd = -1;
  int givenFd = -1;      // the caller's descriptor the output goes to, when there is one
  int fd = -1;
  bool inPage = false;
  uint32_t pages = 0;
  uint64_t size = 0;
};

std::mutex g_mutex;
std::unordered_map<HANDLE, std::shared_ptr<OpenDocument>>& Documents() {
  static auto* documents = new std::unordered_map<HANDLE, std::shared_ptr<OpenDocument>>();
  return *documents;
}

std::shared_ptr<OpenDocument> DocumentOf(HANDLE printer) {
  std::lock_guard lock(g_mutex);
  const auto found = Documents().find(printer);
  return found == Documents().end() ? nullptr : found->second;
}

std::shared_ptr<OpenDocument> TakeDocument(HANDLE printer) {
  std::lock_guard lock(g_mutex);
  const auto found = Documents().find(printer);
  if (found == Documents().end()) return nullptr;
  auto document = std::move(found->second);
  Documents().erase(found);
  return document;
}

uint32_t ErrorOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    default:
      return ERROR_WRITE_FAULT;
  }
}

std::u16string UserName(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> scratch(16384);
  if (getpwuid_r(uid, &entry, scratch.data(), scratch.size(), &found) == 0 && found) {
    return Utf8ToUtf16(found->pw_name);
  }
  return Utf8ToUtf16(std::to_string(uid));
}

std::u16string MachineName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return u"localhost";
  return Utf8ToUtf16(name);
}

// A new file beside `output`, named so that it is plainly a partial one, readable as a file the
// user makes is (0666 less the umask).
int CreateTemporaryBeside(const std::filesystem::path& output, std::string& made) {
  static std::atomic<unsigned> counter{0};
  const auto folder = output.has_parent_path() ? output.parent_path() : std::filesystem::path(".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "." + output.filename().string() + "." + std::to_string(getpid()) + "." +
                             std::to_string(counter++) + ".part";
    made = (folder / name).string();
    const int fd = ::open(made.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

// Lets go of the lock file of an output written in place.
void ReleaseLockFile(OpenDocument& document) {
  if (document.lockFd >= 0) ::close(document.lockFd);
  document.lockFd = -1;
  if (!document.lockFile.empty()) ::unlink(document.lockFile.c_str());
}

void Discard(OpenDocument& document) {
  if (document.fd >= 0) ::close(document.fd);
  document.fd = -1;
  if (!document.inPlace) ::unlink(document.dataFile.c_str());
  ReleaseLockFile(document);
}

// The file the job's record names and its writer holds locked while it writes.
const std::string& WriterLockFile(const OpenDocument& document) {
  return document.inPlace ? document.lockFile : document.dataFile;
}

// Takes the writer's lock on a file it has just made.
void HoldWriterLock(int fd) { ::flock(fd, LOCK_EX | LOCK_NB); }

// The file a path names once symbolic links are followed, so that writing the output replaces
// the link's target and keeps the link. A dangling link names the file it would point to.
std::filesystem::path FollowLinks(std::filesystem::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) break;
    const auto target = std::filesystem::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

// Opens the spool file named after the job.
uint32_t OpenSpoolFile(OpenDocument& document) {
  char name[32];
  std::snprintf(name, sizeof name, "%05u.SPL", document.jobId);
  const auto folder = platform::KnownFolder(platform::Folder::Spool);
  // A spool folder that could not be made (a full disk) is reported with why, not as missing.
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return ErrorOfErrno(made.value());
  document.dataFile = (folder / name).string();
  document.fd = ::open(document.dataFile.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (document.fd < 0) return ErrorOfErrno(errno);
  HoldWriterLock(document.fd);
  return ERROR_SUCCESS;
}

// A new lock file in the spool folder for an output written in place, held locked.
uint32_t MakeLockFile(OpenDocument& document) {
  const auto folder = platform::KnownFolder(platform::Folder::Spool);
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return ErrorOfErrno(made.value());
  std::string name = (folder / "output-XXXXXX.lock").string();
  document.lockFd = ::mkostemps(name.data(), 5, O_CLOEXEC);
  if (document.lockFd < 0) return ErrorOfErrno(errno);
  document.lockFile = name;
  HoldWriterLock(document.lockFd);
  return ERROR_SUCCESS;
}

// Opens where an output's data goes: the caller's descriptor, the output itself when it is not a
// regular file, else a temporary file beside the file it names. Opening a FIFO waits for its
// reader, so this runs outside the queue's transaction.
uint32_t OpenOutput(OpenDocument& document) {
  struct stat target {};
  if (document.givenFd >= 0) {
    document.inPlace = true;
    document.dataFile = document.output;
    document.fd = ::fcntl(document.givenFd, F_DUPFD_CLOEXEC, 0);
  } else if (::stat(document.output.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    if (S_ISDIR(target.st_mode)) return ERROR_ACCESS_DENIED;
    document.inPlace = true;
    document.dataFile = document.output;
    document.fd = ::open(document.output.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } else {
    document.output = FollowLinks(document.output).string();
    document.fd = CreateTemporaryBeside(document.output, document.dataFile);
    if (document.fd >= 0) HoldWriterLock(document.fd);
  }
  if (document.fd < 0) return ErrorOfErrno(errno);
  return document.inPlace ? MakeLockFile(document) : ERROR_SUCCESS;
}

// Jobs of the printer into the same output whose writers died: their records and temporary files
// go before a new one starts.
void RemoveDeadWriters(sqlite::Database& db, std::u16string_view printer, const std::string& output) {
  for (const JobInfo& job : ReadJobs(db, printer)) {
    if (job.outputFile == output && SpoolWriterGone(job)) RemoveJob(db, job);
  }
}

void ForgetJob(uint32_t jobId) {
  WithJobs(true, [&](sqlite::Database& db) {
    DeleteJobRow(db, jobId);
    return ERROR_SUCCESS;
  });
}

// Ends the document on the queue: a complete spooled job waits for the despooler, a complete
// output file takes its name, and a cancelled job goes.
uint32_t FinishDocument(OpenDocument& document) {
  uint32_t closed = ERROR_SUCCESS;
  if (!document.output.empty() && !document.inPlace && ::fsync(document.fd) != 0) closed = ErrorOfErrno(errno);
  if (::close(document.fd) != 0 && closed == ERROR_SUCCESS) closed = ErrorOfErrno(errno);
  document.fd = -1;
  const uint32_t status = WithJobs(true, [&](sqlite::Database& db) -> uint32_t {
    const auto state = JobStatus(db, document.jobId);
    const bool cancelled = !state || (*state & JOB_STATUS_DELETING);
    if (cancelled || closed != ERROR_SUCCESS) {
      DeleteJobRow(db, document.jobId);
      return cancelled ? ERROR_PRINT_CANCELLED : closed;
    }
    if (!document.output.empty()) {
      if (!document.inPlace && std::rename(document.dataFile.c_str(), document.output.c_str()) != 0) {
        return ErrorOfErrno(errno);
      }
      DeleteJobRow(db, document.jobId);
      return ERROR_SUCCESS;
    }
    SetJobProgress(db, document.jobId, document.pages, document.size);
    SetJobStatus(db, document.jobId, *state & ~JOB_STATUS_SPOOLING);
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) {
    // Nothing of a failed document stays: its data goes, and so does its job (a failed rename
    // rolled the transaction back with the job still in it).
    if (!document.inPlace) ::unlink(document.dataFile.c_str());
    ForgetJob(document.jobId);
  }
  ReleaseLockFile(document);
  return status;
}

}  // namespace

void AbortOpenDocument(HANDLE printer) {
  const auto document = TakeDocument(printer);
  if (!document) return;
  Discard(*document);
  ForgetJob(document->jobId);
}

bool JobCancelled(HANDLE printer) {
  const auto document = DocumentOf(printer);
  if (!document) return false;
  bool cancelled = false;
  WithJobs(false, [&](sqlite::Database& db) {
    const auto state = JobStatus(db, document->jobId);
    cancelled = !state || (*state & JOB_STATUS_DELETING);
    return ERROR_SUCCESS;
  });
  return cancelled;
}

bool SpoolWriterGone(const JobInfo& job) {
  if (!(job.status & JOB_STATUS_SPOOLING) || job.spoolFile.empty()) return false;
  const int fd = ::open(job.spoolFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace marvo::spooler

using namespace marvo::spooler;

namespace {

uint32_t RefuseJob(uint32_t error) {
  SetLastError(error);
  return 0;
}

// The error for a document call on a handle without an open document.
bool NoDocument(HANDLE printer) {
  return Report(FindPrinterHandle(printer) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
}

// Starts a document on the handle: to its spool file, to the output file it names or, with a
// descriptor, to that.
uint32_t StartDocument(HANDLE printer, const DOC_INFO_1W* doc, int descriptor) {
  if (!doc || !doc->pDocName) return RefuseJob(ERROR_INVALID_PARAMETER);
  const auto printerInfo = GetPrinterInfo2(printer);  // checks the handle
  if (!printerInfo) return 0;
  if (DocumentOf(printer)) return RefuseJob(ERROR_BUSY);

  auto document = std::make_shared<OpenDocument>();
  if (descriptor >= 0) {
    document->givenFd = descriptor;
    document->output = "/dev/fd/" + std::to_string(descriptor);
  } else if (doc->pOutputFile && *doc->pOutputFile) {
    document->output = std::filesystem::absolute(marvo::Utf16ToUtf8(doc->pOutputFile)).string();
  }
  JobInfo job;
  const uid_t uid = marvo::platform::CallerIdentity().uid;
  job.printerName = printerInfo->printerName;
  job.machineName = MachineName();
  job.userName = UserName(uid);
  job.ownerUid = uid;
  job.document = doc->pDocName;
  job.datatype = doc->pDatatype && *doc->pDatatype ? std::u16string(doc->pDatatype) : printerInfo->datatype;
  job.driverName = printerInfo->driverName;
  job.printProcessor = printerInfo->printProcessor;
  job.status = JOB_STATUS_SPOOLING;
  job.submittedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  if (!document->output.empty()) {
    if (const uint32_t opened = OpenOutput(*document); opened != ERROR_SUCCESS) {
      if (document->fd >= 0) Discard(*document);
      return RefuseJob(opened);
    }
    job.outputFile = document->output;
    job.spoolFile = WriterLockFile(*document);
  }
  const uint32_t status = WithJobs(true, [&](marvo::sqlite::Database& db) {
    if (!document->output.empty()) RemoveDeadWriters(db, job.printerName, job.outputFile);
    InsertJob(db, job);
    document->jobId = job.id;
    if (!document->output.empty()) return ERROR_SUCCESS;
    if (const uint32_t opened = OpenSpoolFile(*document); opened != ERROR_SUCCESS) return opened;
    SetJobSpoolFile(db, job.id, document->dataFile);
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) {
    if (document->fd >= 0) Discard(*document);
    return RefuseJob(status);
  }
  {
    std::lock_guard lock(g_mutex);
    if (Documents().emplace(printer, document).second) return job.id;
  }
  // Another thread started a document on the handle meanwhile.
  Discard(*document);
  ForgetJob(job.id);
  return RefuseJob(ERROR_BUSY);
}

}  // namespace

uint32_t StartDocPrinterW(HANDLE printer, uint32_t level, const uint8_t* info) {
  if (level != 1) return RefuseJob(ERROR_INVALID_LEVEL);
  return StartDocument(printer, reinterpret_cast<const DOC_INFO_1W*>(info), -1);
}

uint32_t marvo::spooler::StartDocOnDescriptor(HANDLE printer, std::u16string_view docName, int fd) {
  if (fd < 0) return RefuseJob(ERROR_INVALID_PARAMETER);
  std::u16string name(docName), datatype = u"RAW";
  const DOC_INFO_1W doc{name.data(), nullptr, datatype.data()};
  return StartDocument(printer, &doc, fd);
}

bool StartPagePrinter(HANDLE printer) {
  const auto document = DocumentOf(printer);
  if (!document || document->inPage) return NoDocument(printer);
  document->inPage = true;
  return true;
}

bool WritePrinter(HANDLE printer, const void* data, uint32_t size, uint32_t* written) {
  if (written) *written = 0;
  const auto document = DocumentOf(printer);
  if (!document) return NoDocument(printer);
  if (!data && size) return Report(ERROR_INVALID_PARAMETER);
  if (JobCancelled(printer)) return Report(ERROR_PRINT_CANCELLED);
  if (!WriteAll(document->fd, static_cast<const uint8_t*>(data), size)) return Report(ErrorOfErrno(errno));
  document->size += size;
  if (written) *written = size;
  return true;
}

bool EndPagePrinter(HANDLE printer) {
  const auto document = DocumentOf(printer);
  if (!document || !document->inPage) return NoDocument(printer);
  document->inPage = false;
  ++document->pages;
  // The queue shows the pages and bytes spooled so far.
  return Report(WithJobs(true, [&](marvo::sqlite::Database& db) {
    SetJobProgress(db, document->jobId, document->pages, document->size);
    return ERROR_SUCCESS;
  }));
}

bool EndDocPrinter(HANDLE printer) {
  const auto document = TakeDocument(printer);
  if (!document) return NoDocument(printer);
  return Report(FinishDocument(*document));
}

bool AbortPrinter(HANDLE printer) {
  if (!DocumentOf(printer)) return NoDocument(printer);
  AbortOpenDocument(printer);
  return true;
}
