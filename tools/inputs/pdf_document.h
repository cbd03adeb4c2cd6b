#pragma once
// PDF documents, rendered through Ghostscript. A page becomes a display-list command that, when a
// band is replayed, renders only the band's part of the page at the device's resolution, in grey
// strips of bounded size, and half-tones each strip onto the band: a page never exists whole in
// grey, whatever the resolution.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <vector>

#include "platform/gdi/display_list.h"
#include "tools/inputs/page_fit.h"

namespace marvo::inputs {

class Ghostscript;

class PdfDocument : public std::enable_shared_from_this<PdfDocument> {
 public:
  // Null, with `error` naming the file and the reason, when it cannot be opened.
  static std::shared_ptr<PdfDocument> Open(const std::filesystem::path& path, std::string* error);
  // A PostScript or EPS document (see postscript.h), converted into a PDF file in a private
  // temporary folder that is removed with the document. Null, with `error` saying why, when it cannot be converted.
  static std::shared_ptr<PdfDocument> OpenPostScript(const std::filesystem::path& path, std::string* error);
  ~PdfDocument();

  int Pages() const { return pages_; }
  // The command drawing page `index` (from 0) fitted to the sheet (see page_fit.h); null when
  // there is no such page.
  std::unique_ptr<gdi::DrawCommand> PageCommand(int index, const PagePlacement& placement) const;

 private:
  friend class PdfPageCommand;
  PdfDocument() = default;
  // Reads the document's page count and page sizes through the interpreter.
  bool Load(std::string* error);
  std::shared_ptr<Ghostscript> gs_;
  std::string file_;                 // the PDF file read
  std::string name_;                 // the document as messages name it
  std::filesystem::path converted_;  // the temporary folder of the PDF a PostScript document became
  int pages_ = 0;
  std::vector<PageSize> sizes_;  // each page's; empty when they could not be read
};

// Lines of a rendered strip are limited so that a strip holds at most this many grey bytes.
constexpr size_t kStripBytes = size_t{4} << 20;

// How long the interpreter may take over one page before the page fails: the environment's
// MARVO_PAGE_TIME_LIMIT in seconds, else three minutes (a page of a real document takes seconds
// even at 1200 dpi; one built to stall the interpreter would take hours).
std::chrono::seconds PageTimeLimit();

}  // namespace marvo::inputs
