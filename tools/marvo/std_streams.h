#pragma once
// "-" on the command line: standard input as a document, standard output as the job stream's
// file. Both pass through a private scratch folder, because Ghostscript reads a document by
// seeking in it, and because a job stream goes out whole or not at all.
#include <filesystem>
#include <memory>
#include <string>

namespace marvo::cli {

// A folder of this process's own below $TMPDIR, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();  // throws std::runtime_error saying why it cannot be made
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Copies all of standard input into `file`; throws std::runtime_error saying why on failure.
void SaveStandardInput(const std::filesystem::path& file);
// Copies `file` to standard output; throws std::runtime_error saying why on failure.
void CopyToStandardOutput(const std::filesystem::path& file);

// Where `-o FILE` sends a job stream: a file (or FIFO, device, ...), or standard output for "-".
class JobOutput {
 public:
  explicit JobOutput(const std::string& given);
  // The output file the spooler writes: the file given, or a scratch file for "-".
  const std::string& File() const { return file_; }
  // Completes the output once the spooler has written it: copies a scratch file to standard output.
  void Finish() const;
  // "standard output" or the file's name, for messages.
  std::string Name() const { return scratch_ ? "standard output" : file_; }

 private:
  std::unique_ptr<ScratchFolder> scratch_;
  std::string file_;
};

}  // namespace marvo::cli
