/*
 * Turns a PDF or PostScript file into one draw command per page. Open and OpenPostScript build the
 * document and call Load, which asks the shared Ghostscript interpreter for the page count and
 * sizes. PageCommand fits a page's size to the sheet and wraps it in a PdfPageCommand that holds a
 * shared reference to the document. When a band is replayed, Draw asks the interpreter for only
 * the band's rectangle of the page, in grey strips, and half-tones each strip onto the band at the
 * fitted origin. PageTimeLimit bounds both the rendering of each page and a PostScript conversion.
 */
#include "tools/inputs/pdf_document.h"

#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "base/file_io.h"

#include "tools/inputs/ghostscript.h"
#include "tools/inputs/postscript.h"

namespace marvo::inputs {

class PdfPageCommand : public gdi::DrawCommand {
 public:
  PdfPageCommand(std::shared_ptr<const PdfDocument> doc, int page, const FittedPage& fitted)
      : doc_(std::move(doc)), page_(page), fitted_(fitted) {}

  bool Draw(gdi::BandTarget& band) const override {
    // Band pixels are the printable area's; the rendered page's corner lies at the fitted origin.
    const LONG x0 = fitted_.origin.x, y0 = fitted_.origin.y;
    const RECTL bandArea = band.Area();
    // The band's area moved into rendered-page pixels: a band whose top is 1000, with a fitted
    // origin y of 200, asks for page rows from 800.
    const RECTL region{bandArea.left - x0, bandArea.top - y0, bandArea.right - x0, bandArea.bottom - y0};
    const auto drawStrip = [&](const uint8_t* grey, size_t stride, const RECTL& area) {
      // Each strip is stretched from its own full extent onto the same-sized area moved back into
      // band pixels, so the half-toning does not rescale.
      const SIZEL size{area.right - area.left, area.bottom - area.top};
      gdi::Bitmap strip(size, BMF_8BPP, const_cast<uint8_t*>(grey), static_cast<LONG>(stride));
      return strip.Valid() &&
             band.StretchHalftone(strip.Obj(), {0, 0, size.cx, size.cy},
                                  {area.left + x0, area.top + y0, area.right + x0, area.bottom + y0});
    };
    std::string message;
    const bool drawn = doc_->gs_->RenderPage(doc_->file_, page_, fitted_, region,
                                             kStripBytes, PageTimeLimit(), drawStrip, &message);
    if (!message.empty()) std::cerr << "marvo: " << doc_->name_ << ": " << message << '\n';
    // Sets the error code only when the interpreter gave a message.
    if (!drawn && !message.empty()) SetLastError(ERROR_READ_FAULT);  // else the strip's drawing said why
    return drawn;
  }

 private:
  std::shared_ptr<const PdfDocument> doc_;  // keeps the document, and the interpreter, while its pages print
  int page_;                                // from 1
  FittedPage fitted_;
};

std::chrono::seconds PageTimeLimit() {
  constexpr std::chrono::seconds kDefault{180};
  const char* value = std::getenv("MARVO_PAGE_TIME_LIMIT");
  if (value == nullptr) return kDefault;
  unsigned seconds = 0;
  const char* end = value + std::strlen(value);
  const auto [at, ec] = std::from_chars(value, end, seconds);
  // Rejects anything that is not wholly digits, such as "90s" or "-5", and also zero; "90" gives a
  // limit of 90 seconds.
  if (ec != std::errc() || at != end || seconds == 0) {
    std::cerr << "marvo: MARVO_PAGE_TIME_LIMIT=" << value << " is not a number of seconds; the limit is "
              << kDefault.count() << " seconds\n";
    return kDefault;
  }
  return std::chrono::seconds(seconds);
}

std::shared_ptr<PdfDocument> PdfDocument::Open(const std::filesystem::path& path, std::string* error) {
  // Built with new because the constructor is private to the class.
  std::shared_ptr<PdfDocument> pdf(new PdfDocument());
  pdf->file_ = pdf->name_ = path.string();
  if (const auto failure = CheckRegularFile(path)) {
    *error = pdf->file_ + ": not a readable PDF document (" + failure->reason + ")";
    return nullptr;
  }
  return pdf->Load(error) ? pdf : nullptr;
}

bool PdfDocument::Load(std::string* error) {
  gs_ = Ghostscript::Shared(error);
  if (!gs_) return false;
  pages_ = gs_->PageCount(file_, error);
  if (pages_ <= 0) return false;
  sizes_ = gs_->PageSizes(file_);
  // Without its pages' sizes a document still prints, each page as it is from the corner.
  if (sizes_.size() != static_cast<size_t>(pages_)) sizes_.assign(pages_, PageSize{});
  return true;
}

std::shared_ptr<PdfDocument> PdfDocument::OpenPostScript(const std::filesystem::path& path, std::string* error) {
  const std::string name = path.string();
  if (const auto failure = CheckRegularFile(path)) {
    *error = name + ": not a readable PostScript document (" + failure->reason + ")";
    return nullptr;
  }
  const PostScriptKind kind = PostScriptKindOf(path);
  if (kind == PostScriptKind::kNone) {
    *error = name + ": not a PostScript document";
    return nullptr;
  }
  std::string folder = (std::filesystem::temp_directory_path() / "marvo-ps-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {  // open to this user only
    *error = name + ": cannot make a temporary folder to convert it in (" + std::strerror(errno) + ")";
    return nullptr;
  }
  std::shared_ptr<PdfDocument> pdf(new PdfDocument());
  // Set before converting so that the destructor removes the folder even when the conversion or
  // Load fails and pdf is dropped.
  pdf->converted_ = folder;  // removed with the document, whatever happens next
  const auto converted = ConvertPostScript(path, kind, folder, PageTimeLimit(), error);
  if (!converted) return nullptr;
  pdf->file_ = converted->string();
  pdf->name_ = name;
  std::string why;
  if (!pdf->Load(&why)) {
    // What Ghostscript made of a document without pages is no PDF document at all.
    *error = pdf->gs_ ? name + ": the PostScript document has no pages" : why;
    return nullptr;
  }
  return pdf;
}

PdfDocument::~PdfDocument() {
  if (converted_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(converted_, ignored);
}

std::unique_ptr<gdi::DrawCommand> PdfDocument::PageCommand(int index, const PagePlacement& placement) const {
  // Index counts from 0, while the command and the interpreter count pages from 1.
  if (index < 0 || index >= pages_) return nullptr;
  // shared_from_this needs the document to be owned by a shared_ptr, which holds here because only
  // Open and OpenPostScript construct it.
  return std::make_unique<PdfPageCommand>(shared_from_this(), index + 1, FitPage(sizes_[index], placement));
}

}  // namespace marvo::inputs
