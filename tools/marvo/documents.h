#pragma once
// The documents the printing commands print: PDF files (their pages), PostScript and EPS files (as
// the PDF they are converted into) and images, opened before anything prints so that a bad file
// stops a job before it starts.
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/gdi/device_context.h"
#include "tools/inputs/image_file.h"
#include "tools/inputs/pdf_document.h"

namespace marvo::cli {

struct Document {
  std::string file;  // as the user knows it, for messages
  std::variant<std::shared_ptr<inputs::PdfDocument>, inputs::Image> content;

  int Pages() const;
};

// Whether the file starts like a PDF document.
bool IsPdf(const std::string& file);

// Opens every file, in order. Throws std::runtime_error naming the file that cannot be read and
// saying why.
std::vector<Document> OpenDocuments(const std::vector<std::string>& files);

// Told after each page: the document, the page's number in it (from 1) and its page count.
using PageDone = std::function<void(const Document& document, int page, int pages)>;

// Which pages to print, by their number counted through all the documents (from 1); empty: all.
using PageWanted = std::function<bool(int page)>;

// Prints the documents' pages on the device context's open document, each page placed on the
// sheet as `fitting` asks (see page_fit.h): PDF pages at their size in points, images one pixel a
// dot. False (the last error set) when a page fails, or when there was no page at all.
bool PrintPages(gdi::DeviceContext& dc, const std::vector<Document>& documents, const PageDone& done,
                const PageWanted& wanted = {}, const inputs::PageFitting& fitting = {});

}  // namespace marvo::cli
