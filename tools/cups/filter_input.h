#pragma once
// The document CUPS hands the filter, as a file named on the command line or on standard input:
// PDF, kept in a file because Ghostscript reads PDF from files, or raster pages, read as they come.
#include <memory>
#include <string>
#include <vector>

#include "tools/cups/raster_pages.h"

namespace marvo::cups {

class FilterInput {
 public:
  // Opens the file (standard input when `file` is null) and tells its kind by its first bytes.
  // Throws std::runtime_error for an empty or unreadable document, or one of another kind.
  explicit FilterInput(const char* file);
  ~FilterInput();
  FilterInput(const FilterInput&) = delete;
  FilterInput& operator=(const FilterInput&) = delete;

  bool IsPdf() const { return !pdfFile_.empty(); }
  // The PDF document's file (a temporary copy of standard input, removed with this).
  const std::string& PdfFile() const { return pdfFile_; }
  // The raster pages, for a raster document.
  RasterPages& Raster() { return *raster_; }

 private:
  int fd_ = -1;
  bool ownsFd_ = false;
  std::string pdfFile_;
  bool temporary_ = false;
  std::unique_ptr<RasterPages> raster_;
};

}  // namespace marvo::cups
