#include "documents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "base/file_io.h"
#include "tools/inputs/postscript.h"

namespace marvo::cli {

int Document::Pages() const {
  const auto* pdf = std::get_if<std::shared_ptr<inputs::PdfDocument>>(&content);
  return pdf ? (*pdf)->Pages() : 1;
}

namespace {

// Throws, with the system's reason, when the file cannot be read as a document. Opening does not
// wait for a FIFO's writer: the readers refuse a FIFO and say so.
void CheckReadable(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) errno = EISDIR;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (fd < 0 || S_ISDIR(info.st_mode)) throw std::runtime_error(file + ": " + std::strerror(error));
}

// An image's true size is one pixel a dot: it is fitted and turned as a page of that size.
bool DrawImage(gdi::DeviceContext& dc, const inputs::Image& image, const inputs::PagePlacement& placement) {
  const inputs::PageSize size{image->Width() * 72 / placement.dpiX, image->Height() * 72 / placement.dpiY};
  const inputs::FittedPage fitted = inputs::FitPage(size, placement);
  const inputs::Image turned = fitted.quarterTurns ? inputs::TurnImage(*image, fitted.quarterTurns) : image;
  if (!turned) return false;
  const POINTL& at = fitted.origin;
  return dc.DrawImage(turned, {at.x, at.y, at.x + fitted.size.cx, at.y + fitted.size.cy});
}

}  // namespace

bool IsPdf(const std::string& file) {
  if (CheckRegularFile(file)) return false;  // the image reader says why, without waiting on a FIFO
  std::ifstream in(file, std::ios::binary);
  char magic[5] = {};
  in.read(magic, sizeof magic);
  return in && std::string_view(magic, sizeof magic) == "%PDF-";
}

std::vector<Document> OpenDocuments(const std::vector<std::string>& files) {
  std::vector<Document> documents;
  for (const std::string& file : files) {
    CheckReadable(file);
    std::string error;
    const bool postScript = !IsPdf(file) && !CheckRegularFile(file) &&
                            inputs::PostScriptKindOf(file) != inputs::PostScriptKind::kNone;
    if (IsPdf(file) || postScript) {
      auto pdf = postScript ? inputs::PdfDocument::OpenPostScript(file, &error) : inputs::PdfDocument::Open(file, &error);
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
                const PageWanted& wanted, const inputs::PageFitting& fitting) {
  const GDIINFO& caps = dc.Caps();
  const inputs::PagePlacement placement{static_cast<double>(caps.ulLogPixelsX), static_cast<double>(caps.ulLogPixelsY),
                                        {static_cast<LONG>(caps.ulHorzRes), static_cast<LONG>(caps.ulVertRes)},
                                        fitting};
  int printed = 0;
  int number = 0;
  SetLastError(ERROR_SUCCESS);  // a failure's reason is its own, not an earlier call's
  for (const Document& document : documents) {
    const auto* pdf = std::get_if<std::shared_ptr<inputs::PdfDocument>>(&document.content);
    for (int i = 0; i < document.Pages(); ++i) {
      ++number;
      if (wanted && !wanted(number)) continue;
      if (!dc.StartPage()) return false;
      if (pdf) {
        if (!dc.Record((*pdf)->PageCommand(i, placement))) return false;
      } else {
        if (!DrawImage(dc, std::get<inputs::Image>(document.content), placement)) return false;
      }
      if (!dc.EndPage()) return false;
      if (done) done(document, i + 1, document.Pages());
      ++printed;
    }
  }
  return printed > 0 || (SetLastError(ERROR_INVALID_DATA), false);
}

}  // namespace marvo::cli
