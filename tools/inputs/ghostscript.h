#pragma once
// The process's Ghostscript interpreter: it reads PDF documents and renders their pages in grey
// through its display device, a rectangle at a time, into memory we hand it. Ghostscript runs one
// interpreter per process, so every document shares this one; it keeps the last document it read
// open, so that printing a document's pages one after another reads the file once. Pages are
// rendered by a child process forked from it with the document open (see page_process.h), so that
// a page can be stopped at a time limit.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/ddi.h"
#include "tools/inputs/page_fit.h"
#include "tools/inputs/page_process.h"

namespace marvo::inputs {

// What Ghostscript printed, as one line for a person: "Output may be incorrect." trailers dropped,
// the dump of its stacks that follows an error dropped (it means nothing to a person), an error's
// name said in words, repeated lines said once, the rest joined with "; ".
std::string InterpreterMessage(const std::string& printed);

class Ghostscript {
 public:
  // The shared interpreter, started on first use; null with `error` set when it cannot start.
  static std::shared_ptr<Ghostscript> Shared(std::string* error);
  ~Ghostscript();
  Ghostscript(const Ghostscript&) = delete;
  Ghostscript& operator=(const Ghostscript&) = delete;

  // The number of pages of a PDF file; -1 with `error` set when it is not a readable PDF document.
  int PageCount(const std::string& file, std::string* error);
  // The size of each page of a PDF file as it shows (its crop box, turned by its rotation); a
  // page whose size cannot be read has size zero. Empty when the sizes cannot be read at all.
  std::vector<PageSize> PageSizes(const std::string& file);

  // A rendered grey strip (0 black, 255 white) of `area` (page pixels), `stride` bytes a line.
  using StripSink = std::function<bool(const uint8_t* grey, size_t stride, const RECTL& area)>;

  // Renders page `page` (from 1) of `file` at the resolution `how` gives, turned as it says: the
  // part of `region` (pixels of the page so rendered) that lies on the page, in strips of at most `stripBytes` grey bytes, each handed to
  // `sink` as soon as it is complete. The page renders in a child process, stopped when it takes
  // longer than `limit`. False when the page cannot be rendered or took too long (`message` says
  // why, naming the page) or the sink failed (the sink's last error says why). On success
  // `message` holds what the interpreter warned of a damaged page, if anything.
  bool RenderPage(const std::string& file, int page, const FittedPage& how, const RECTL& region,
                  size_t stripBytes, std::chrono::seconds limit, const StripSink& sink, std::string* message);

 private:
  struct Render;
  Ghostscript()
      : pages_([this](const PageRequest& request, std::span<uint8_t> memory,
                      const StripChannel& channel) { return RenderInChild(request, memory, channel); },
               kPagesPerChild) {}
  // Pages (or bands of pages) a render child takes before a fresh one starts: enough that starting
  // one costs nothing measurable, few enough that what the interpreter keeps stays small.
  static constexpr int kPagesPerChild = 100;
  ChildRender RenderInChild(const PageRequest& request, std::span<uint8_t> memory, const StripChannel& channel);
  bool Start(std::string* error);
  void Stop();
  bool Run(const std::string& code, std::string* error);
  bool Open(const std::string& file, std::string* error);

  friend struct Callbacks;  // the interpreter's C callbacks, which reach the object through its handle

  void* instance_ = nullptr;
  std::string openFile_;  // the document the interpreter has open, if any
  double dpiX_ = 0, dpiY_ = 0;  // the resolution the render child set last
  std::string out_, err_;  // what the interpreter printed during the current run
  SIZEL pageSize_{0, 0};
  Render* render_ = nullptr;  // the page being rendered, in the child process that renders it
  PageProcess pages_;         // the child process that renders pages, while one runs
};

}  // namespace marvo::inputs
