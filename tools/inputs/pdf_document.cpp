#include "tools/inputs/pdf_document.h"

#include <poppler-document.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace marvo::inputs {
namespace {

class PdfPageCommand : public gdi::DrawCommand {
 public:
  PdfPageCommand(std::shared_ptr<const PdfDocument> doc, std::unique_ptr<poppler::page> page,
                 const PagePlacement& placement, double widthPt, double heightPt)
      : doc_(std::move(doc)), page_(std::move(page)), placement_(placement) {
    // The page on the device: its top-left corner on the paper's, which lies up and left of the
    // printable area's origin.
    const LONG x0 = -placement.printableOffset.x, y0 = -placement.printableOffset.y;
    rect_ = {x0, y0, x0 + static_cast<LONG>(std::lround(widthPt * placement.dpiX / 72)),
             y0 + static_cast<LONG>(std::lround(heightPt * placement.dpiY / 72))};
  }

  bool Draw(gdi::BandTarget& band) const override {
    const RECTL visible = gdi::Intersect(band.Area(), rect_);
    if (gdi::IsEmpty(visible)) return true;
    const LONG width = visible.right - visible.left;
    const LONG strip = static_cast<LONG>(std::max<size_t>(1, kStripBytes / static_cast<size_t>(width)));
    poppler::page_renderer renderer;
    renderer.set_render_hints(0);  // crisp edges: the screen, not anti-aliasing, makes the greys
    renderer.set_image_format(poppler::image::format_gray8);
    for (LONG top = visible.top; top < visible.bottom; top += strip) {
      const LONG lines = std::min(strip, visible.bottom - top);
      poppler::image grey = renderer.render_page(page_.get(), placement_.dpiX, placement_.dpiY,
                                                 visible.left - rect_.left, top - rect_.top, width, lines);
      if (!grey.is_valid() || grey.width() != width || grey.height() != lines) {
        SetLastError(ERROR_READ_FAULT);
        return false;
      }
      if (!DrawStrip(band, grey, {visible.left, top, visible.right, top + lines})) return false;
    }
    return true;
  }

 private:
  static bool DrawStrip(gdi::BandTarget& band, poppler::image& grey, const RECTL& dst) {
    const SIZEL size{grey.width(), grey.height()};
    const LONG stride = grey.bytes_per_row();
    std::vector<BYTE> copy;
    BYTE* bits = reinterpret_cast<BYTE*>(grey.data());
    LONG lineBytes = stride;
    if (stride % 4 != 0) {  // the engine wants lines of whole words
      lineBytes = gdi::StrideFor(size.cx, BMF_8BPP);
      copy.assign(static_cast<size_t>(lineBytes) * size.cy, 0);
      for (LONG y = 0; y < size.cy; ++y) std::memcpy(&copy[static_cast<size_t>(y) * lineBytes], bits + y * stride, size.cx);
      bits = copy.data();
    }
    gdi::Bitmap strip(size, BMF_8BPP, bits, lineBytes);
    return strip.Valid() && band.StretchHalftone(strip.Obj(), {0, 0, size.cx, size.cy}, dst);
  }

  std::shared_ptr<const PdfDocument> doc_;  // keeps the document open while its pages are printed
  std::unique_ptr<poppler::page> page_;
  PagePlacement placement_;
  RECTL rect_;
};

}  // namespace

std::shared_ptr<PdfDocument> PdfDocument::Open(const std::filesystem::path& path, std::string* error) {
  std::shared_ptr<PdfDocument> pdf(new PdfDocument());
  pdf->doc_.reset(poppler::document::load_from_file(path.string()));
  if (!pdf->doc_) {
    *error = path.string() + ": not a readable PDF document";
    return nullptr;
  }
  if (pdf->doc_->is_locked()) {
    *error = path.string() + ": the PDF document is protected by a password";
    return nullptr;
  }
  if (pdf->doc_->pages() <= 0) {
    *error = path.string() + ": the PDF document has no pages";
    return nullptr;
  }
  return pdf;
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::Pages() const { return doc_->pages(); }

bool PdfDocument::PageSize(int index, double* width, double* height) const {
  if (index < 0 || index >= Pages()) return false;
  std::unique_ptr<poppler::page> page(doc_->create_page(index));
  if (!page) return false;
  const poppler::rectf box = page->page_rect(poppler::crop_box);
  const bool turned = page->orientation() == poppler::page::landscape ||
                      page->orientation() == poppler::page::seascape;
  *width = turned ? box.height() : box.width();
  *height = turned ? box.width() : box.height();
  return *width > 0 && *height > 0;
}

std::unique_ptr<gdi::DrawCommand> PdfDocument::PageCommand(int index, const PagePlacement& placement) const {
  double width = 0, height = 0;
  if (!PageSize(index, &width, &height)) return nullptr;
  std::unique_ptr<poppler::page> page(doc_->create_page(index));
  if (!page) return nullptr;
  return std::make_unique<PdfPageCommand>(shared_from_this(), std::move(page), placement, width, height);
}

}  // namespace marvo::inputs
