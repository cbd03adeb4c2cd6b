/*
 * Reads as many leading bytes as "%PDF-" has to tell the document's kind. A PDF arriving on
 * standard input is copied to a temporary file after those bytes, and the copy is deleted when the
 * FilterInput is destroyed. Raster input is handed to RasterPages together with the bytes already
 * read, and it keeps reading the same descriptor.
 */
#include "tools/cups/filter_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace marvo::cups {
namespace {

constexpr std::string_view kPdfMagic = "%PDF-";

// Reads until `out` is full or the input ends; the count read.
size_t ReadSome(int fd, uint8_t* out, size_t size) {
  // Loops because read may return less than asked and retries after EINTR; a short count means the
  // input ended, and a read error throws.
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, out + done, size - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("cannot read the document: ") + std::strerror(errno));
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

void WriteAll(int fd, const uint8_t* data, size_t size, const std::string& file) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write returning zero, or failing with anything but EINTR, throws instead of looping
    // forever.
    if (n <= 0) throw std::runtime_error("cannot write " + file + ": " + std::strerror(errno));
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// A PDF on standard input goes into a file in the job's temporary folder ($TMPDIR, which CUPS sets).
std::string CopyToTemporary(int fd, std::span<const uint8_t> start) {
  const char* tmp = std::getenv("TMPDIR");
  std::string name = (std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "marvo-filter-XXXXXX.pdf").string();
  // The suffix length 4 covers ".pdf", and mkstemps fills in the Xs inside name's own buffer.
  const int out = ::mkstemps(name.data(), 4);
  if (out < 0) throw std::runtime_error("cannot make a temporary file for the document: " + std::string(std::strerror(errno)));
  try {
    // The bytes already read to detect the kind are written first, so the copy holds the whole
    // document.
    WriteAll(out, start.data(), start.size(), name);
    std::vector<uint8_t> buffer(1 << 16);
    while (const size_t n = ReadSome(fd, buffer.data(), buffer.size())) WriteAll(out, buffer.data(), n, name);
  } catch (...) {
    ::close(out);
    ::unlink(name.c_str());
    // The file is closed and unlinked before rethrowing, so the caller never receives a partial
    // copy.
    throw;
  }
  ::close(out);
  return name;
}

}  // namespace

FilterInput::FilterInput(const char* file) : fd_(0) {
  if (file) {
    fd_ = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error(std::string("cannot open ") + file + ": " + std::strerror(errno));
    ownsFd_ = true;
  }
  std::vector<uint8_t> start(kPdfMagic.size());
  // A document shorter than five bytes is still classified; it cannot match the PDF magic and goes
  // to IsRaster.
  start.resize(ReadSome(fd_, start.data(), start.size()));
  if (start.empty()) throw std::runtime_error("the document is empty");
  if (std::string_view(reinterpret_cast<const char*>(start.data()), start.size()) == kPdfMagic) {
    // Only a copy of standard input is marked temporary, so a file named on the command line is
    // never unlinked.
    temporary_ = !file;
    pdfFile_ = file ? std::string(file) : CopyToTemporary(fd_, start);
  } else if (IsRaster(start)) {
    raster_ = std::make_unique<RasterPages>(fd_, std::move(start));
  } else {
    throw std::runtime_error("the document is neither PDF nor CUPS or PWG raster, the kinds this filter takes");
  }
}

FilterInput::~FilterInput() {
  // RasterPages reads fd_, so it is destroyed before the descriptor is closed.
  raster_.reset();
  if (temporary_) ::unlink(pdfFile_.c_str());
  if (ownsFd_) ::close(fd_);
}

}  // namespace marvo::cups
