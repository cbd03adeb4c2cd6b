#include "ui/preview/page_preview.h"

#include <algorithm>
#include <utility>

#include "ui/page_papers.h"

namespace marvo::ui {

using dialog::Image;
using dialog::Size;

Size PreviewPaperSize(const PrintSettings& record) {
  const int code = record.dm.dmPaperSize;
  if (code < kFirstPageCustomCode && code != 256) {
    if (const auto paper = FindPagePaper(code)) {
      return {static_cast<int>(paper->width / 100), static_cast<int>(paper->length / 100)};
    }
  }
  return {record.dm.dmPaperWidth, record.dm.dmPaperLength};
}

Size PreviewPageSize(const PrintSettings& record) {
  const Size paper = PreviewPaperSize(record);
  int width = std::min(paper.width * 3 / 2 / 33, 130);
  int height = std::min(paper.height * 3 / 2 / 33, 130);
  if (record.dm.dmOrientation == 2) std::swap(width, height);
  if (record.priv.pagesPerSheet == 2) std::swap(width, height);
  return {width + (width & 1), height + (height & 1)};
}

Image DrawPagePreview(const PrintSettings& record, Size area) {
  Image image(area, dialog::kTransparentWhite);
  const Size page = PreviewPageSize(record);
  const int left = area.width / 2 - page.width / 2, top = area.height / 2 - page.height / 2;
  for (int y = std::max(top, 0); y < std::min(top + page.height, area.height); ++y) {
    for (int x = std::max(left, 0); x < std::min(left + page.width, area.width); ++x) {
      const bool edge = x == left || y == top || x == left + page.width - 1 || y == top + page.height - 1;
      image.At(x, y) = edge ? dialog::kOpaqueBlack : dialog::kOpaqueWhite;
    }
  }
  return image;
}

}  // namespace marvo::ui
