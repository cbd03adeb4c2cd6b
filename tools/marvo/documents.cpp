#include "documents.h"

#include <fstream>
#include <stdexcept>
#include <string_view>

namespace marvo::cli {

bool IsPdf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[5] = {};
  in.read(magic, sizeof magic);
  return in && std::string_view(magic, sizeof magic) == "%PDF-";
}

std::vector<Document> OpenDocuments(const std::vector<std::string>& files) {
  std::vector<Document> documents;
  for (const std::string& file : files) {
    std::string error;
    if (IsPdf(file)) {
      auto pdf = inputs::PdfDocument::Open(file, &error);
      if (!pdf) throw std::runtime_error(error);
      documents.push_back({file, std::move(pdf)});
    } else {
      auto image = inputs::LoadImage(file, &error);
      if (!image) throw std::runtime_error(error);
      documents.push_back({file, std::move(image)});
    }
  }
  return documents;
}

bool PrintPages(gdi::DeviceContext& dc, const std::vector<Document>& documents, const PageDone& done,
                const PageWanted& wanted) {
  const GDIINFO& caps = dc.Caps();
  const inputs::PagePlacement placement{static_cast<double>(caps.ulLogPixelsX),
                                        static_cast<double>(caps.ulLogPixelsY), caps.ptlPhysOffset};
  int printed = 0;
  SetLastError(ERROR_SUCCESS);  // a failure's reason is its own, not an earlier call's
  for (const Document& document : documents) {
    if (const auto* pdf = std::get_if<std::shared_ptr<inputs::PdfDocument>>(&document.content)) {
      for (int i = 0; i < (*pdf)->Pages(); ++i) {
        if (wanted && !wanted(i + 1)) continue;
        if (!dc.StartPage() || !dc.Record((*pdf)->PageCommand(i, placement)) || !dc.EndPage()) return false;
        if (done) done(document, i + 1, (*pdf)->Pages());
        ++printed;
      }
      continue;
    }
    if (wanted && !wanted(1)) continue;
    const auto& image = std::get<inputs::Image>(document.content);
    const RECTL at{0, 0, image->Width(), image->Height()};
    if (!dc.StartPage() || !dc.DrawImage(image, at) || !dc.EndPage()) return false;
    if (done) done(document, 1, 1);
    ++printed;
  }
  return printed > 0 || (SetLastError(ERROR_INVALID_DATA), false);
}

}  // namespace marvo::cli
