#pragma once
// Pages rendered in a child process. The interpreter cannot be interrupted while it runs a page,
// so a page that never ends would hold the job for ever; in a child it is stopped when it spends
// longer than its time limit. The child is forked from the process as it stands (the document
// open, the resolution set) and renders one page after another, keeping the interpreter's caches
// from page to page; after a page fails or is stopped, and after a number of pages (what the
// interpreter keeps from page to page grows slowly with the document), the next page starts a
// fresh child, so that memory is bounded whatever the document's length.
//
// The child renders strips into memory shared with the parent; the parent hands each finished
// strip to its sink and tells the child to go on, or stops it when the sink failed.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/gdi/ddi.h"

namespace marvo::inputs {

struct PageRequest {
  int32_t page = 0;
  int32_t quarterTurns = 0;  // clockwise, added to the page's own rotation
  double dpiX = 0, dpiY = 0;
  RECTL region{};
  uint64_t stripBytes = 0;
};

// The child's line to the parent.
class StripChannel {
 public:
  explicit StripChannel(int fd) : fd_(fd) {}
  // Says that `area` (page pixels) is rendered, line `y` of it at y * stride bytes into the shared
  // memory, and waits for the parent to take it. False when the parent's sink failed or it is gone.
  bool Send(const RECTL& area, size_t stride) const;

 private:
  int fd_;
};

struct ChildRender {
  bool ok = false;
  std::string message;  // why it failed, or what the interpreter warned of
};

// Runs in the child for each page: renders into `memory`, sending each strip through the channel.
using RenderInChild =
    std::function<ChildRender(const PageRequest& request, std::span<uint8_t> memory, const StripChannel& channel)>;
// Runs in the parent for each strip the child sent; false stops the child.
using TakeStrip = std::function<bool(std::span<const uint8_t> memory, const RECTL& area, size_t stride)>;

enum class PageOutcome { kRendered, kFailed, kSinkFailed, kTimedOut, kCrashed };

struct PageResult {
  PageOutcome outcome = PageOutcome::kFailed;
  std::string message;  // the child's message (kRendered, kFailed) or how it ended (kCrashed)
};

class PageProcess {
 public:
  // A child renders at most `pagesPerChild` pages.
  PageProcess(RenderInChild render, int pagesPerChild);
  ~PageProcess();
  PageProcess(const PageProcess&) = delete;
  PageProcess& operator=(const PageProcess&) = delete;

  // Renders a page in the child (started when none runs), with `memoryBytes` of shared memory,
  // serving its strips to `take` until the page is done or has rendered for longer than `limit`
  // (the time `take` spends is not counted), when the child is killed.
  PageResult Render(const PageRequest& request, size_t memoryBytes, std::chrono::milliseconds limit,
                    const TakeStrip& take);
  // Ends the child; the next page forks a new one from the process as it stands then.
  void Stop();

 private:
  struct Child;
  bool Start(size_t memoryBytes, std::string* why);

  RenderInChild render_;
  int pagesPerChild_;
  std::unique_ptr<Child> child_;
};

}  // namespace marvo::inputs
