#pragma once
// A page rendered in a child process of its own. The interpreter cannot be interrupted while it
// runs a page, so a page that never ends would hold the job for ever; in a child it is stopped
// when it spends longer than its time limit, and whatever the page made the interpreter allocate
// goes away with the child, so the document's length does not grow the memory of the process.
//
// The child renders strips into memory shared with the parent; the parent hands each finished
// strip to its sink and tells the child to go on (or to stop, when the sink failed).
#include <chrono>
#include <functional>
#include <span>
#include <string>

#include "platform/gdi/ddi.h"

namespace marvo::inputs {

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

// Runs in the child: renders into `memory`, sending each strip through the channel.
using RenderInChild = std::function<ChildRender(std::span<uint8_t> memory, const StripChannel& channel)>;
// Runs in the parent for each strip the child sent; false stops the child.
using TakeStrip = std::function<bool(std::span<const uint8_t> memory, const RECTL& area, size_t stride)>;

enum class PageOutcome { kRendered, kFailed, kSinkFailed, kTimedOut, kCrashed };

struct PageResult {
  PageOutcome outcome = PageOutcome::kFailed;
  std::string message;  // the child's message (kRendered, kFailed) or how it ended (kCrashed)
};

// Forks a child that runs `render` with `memoryBytes` of shared memory, and serves its strips to
// `take` until it ends or has rendered for longer than `limit` (the time `take` spends is not
// counted), when it is killed.
PageResult RenderPageInChild(size_t memoryBytes, std::chrono::milliseconds limit, const RenderInChild& render,
                             const TakeStrip& take);

}  // namespace marvo::inputs
