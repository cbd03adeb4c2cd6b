/*
 * Carries standard input and standard output through ordinary files. SaveStandardInput and
 * CopyToStandardOutput both stream through Pump, which loops until end of input and retries reads
 * and writes that a signal interrupted. For a named output, JobOutput checks the file's folder
 * before any work starts. For "-", it makes a ScratchFolder and gives the spooler a job.prn inside
 * it, which Finish later copies to standard output. The scratch folder and its contents are
 * removed when the JobOutput is destroyed, so Finish must run before then.
 */
#include "std_streams.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace marvo::cli {
namespace {

// Appends strerror(errno), so it must be called while errno still holds the failing call's code.
[[noreturn]] void Throw(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Copies everything from one descriptor to another; false (errno set) on a failed read or write.
bool Pump(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Loops because write may take fewer bytes than asked: with got 65536 and put 40000, the next
    // pass writes the remaining 25536.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += put;
    }
  }
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "marvo-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so pattern ends up holding the new folder's
  // real name.
  if (!::mkdtemp(pattern.data())) Throw("cannot make a scratch folder in " + pattern);
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code form keeps the destructor from throwing; a failed removal is left without
  // notice.
  std::filesystem::remove_all(path_, ignored);
}

void SaveStandardInput(const std::filesystem::path& file) {
  // O_EXCL refuses an existing file, so standard input never overwrites something already at that
  // path.
  const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) Throw("cannot keep standard input in " + file.string());
  const bool copied = Pump(STDIN_FILENO, out);
  // Saved before close, which may change errno, so the message reports why the copy failed rather
  // than why close did.
  const int error = errno;
  const bool closed = ::close(out) == 0;
  if (!copied) errno = error;
  if (!copied || !closed) Throw("cannot keep standard input in " + file.string());
}

void CopyToStandardOutput(const std::filesystem::path& file) {
  const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) Throw("cannot read " + file.string());
  const bool copied = Pump(in, STDOUT_FILENO);
  const int error = errno;
  ::close(in);
  if (!copied) {
    errno = error;
    Throw("cannot write standard output");
  }
}

JobOutput::JobOutput(const std::string& given) : file_(given) {
  namespace fs = std::filesystem;
  // An empty name leaves file_ empty and makes no scratch folder, and Finish then does nothing.
  if (given.empty()) return;
  if (given != "-") {
    // Said before any page is rendered, in words about the file rather than the spooler's.
    std::error_code error;
    if (fs::is_directory(given, error)) throw std::runtime_error(given + ": is a folder, not a file");
    const fs::path folder = fs::path(given).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error)) {
      throw std::runtime_error(given + ": the folder " + folder.string() + " does not exist");
    }
    return;
  }
  scratch_ = std::make_unique<ScratchFolder>();
  file_ = (scratch_->Path() / "job.prn").string();
}

void JobOutput::Finish() const {
  if (scratch_) CopyToStandardOutput(file_);
}

}  // namespace marvo::cli
