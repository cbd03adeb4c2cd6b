/*
 * Runs work on a low-priority thread and turns its progress calls into messages posted to a hidden
 * window. The window's procedure runs on the UI thread, updates the dialog's bar, and on
 * completion joins the worker and calls done. A shared registry maps each window to its object,
 * because the window procedure is static.
 */
#include "common/worker_progress.h"

#include <sys/resource.h>

#include <algorithm>
#include <mutex>

namespace marvo::install {
namespace {

constexpr char16_t kClass[] = u"MarvoWorkerProgress";
constexpr UINT kRange = WM_USER + 1, kStep = WM_USER + 2, kPosition = WM_USER + 3, kDone = WM_USER + 4;

// The progress of each window; one worker runs at a time, but nothing here relies on it.
std::mutex g_lock;
// Entries are added in Start and removed in the destructor, both under g_lock.
std::vector<std::pair<HWND, WorkerProgress*>> g_pages;

WorkerProgress* PageOf(HWND window) {
  std::lock_guard lock(g_lock);
  for (const auto& [w, page] : g_pages) {
    if (w == window) return page;
  }
  return nullptr;
}

}  // namespace

WorkerProgress::WorkerProgress(dialog::Dialog& dialog, int barControl) : dialog_(dialog), bar_(barControl) {}

WorkerProgress::~WorkerProgress() {
  // Joins first, so the worker can no longer post to the window once it is destroyed.
  if (worker_.joinable()) worker_.join();
  if (window_) {
    {
      std::lock_guard lock(g_lock);
      // The entry is removed before the window goes, so any late message finds no page and falls
      // to DefWindowProcW.
      std::erase_if(g_pages, [&](const auto& entry) { return entry.first == window_; });
    }
    DestroyWindow(window_);
  }
}

bool WorkerProgress::Start(std::function<void(Progress&)> work, std::function<void()> done) {
  // Registration happens once per process; a failure is remembered and makes every Start return
  // false.
  static const bool registered = [] {
    WNDCLASSW c;
    c.lpfnWndProc = &WorkerProgress::WindowProc;
    c.lpszClassName = kClass;
    return RegisterClassW(&c);
  }();
  if (!registered) return false;
  window_ = CreateWindowExW(0, kClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!window_) return false;
  {
    std::lock_guard lock(g_lock);
    // The window is registered before the thread starts, so the worker's first posts already find
    // the page.
    g_pages.emplace_back(window_, this);
  }
  done_ = std::move(done);
  // The range is 0..1 until the worker calls SetRange.
  dialog_.SetRange(bar_, 0, 1);
  worker_ = std::thread([this, work = std::move(work)] {
    setpriority(PRIO_PROCESS, 0, 19);  // this thread only: the lowest priority
    work(*this);
    // Posted only after work returns, so handling kDone can join without blocking for long.
    PostMessageW(window_, kDone, 0, 0);
  });
  return true;
}

void WorkerProgress::SetRange(int upper) { PostMessageW(window_, kRange, static_cast<WPARAM>(upper), 0); }
void WorkerProgress::StepIt() { PostMessageW(window_, kStep, 0, 0); }
void WorkerProgress::SetPosition(int position) { PostMessageW(window_, kPosition, static_cast<WPARAM>(position), 0); }

LRESULT WorkerProgress::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WorkerProgress* page = PageOf(window);
  if (!page) return DefWindowProcW(window, message, wParam, lParam);
  dialog::Dialog& d = page->dialog_;
  switch (message) {
    case kRange: d.SetRange(page->bar_, 0, static_cast<int>(wParam)); break;
    // A step reads the bar's current position and adds one.
    case kStep: d.SetPosition(page->bar_, d.Position(page->bar_) + 1); break;
    case kPosition: d.SetPosition(page->bar_, static_cast<int>(wParam)); break;
    case kDone:
      // After this join the destructor finds the thread no longer joinable.
      page->worker_.join();
      if (page->done_) page->done_();
      return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
  // Redraw is reached only after a range, step or position change.
  d.Redraw(page->bar_);
  return 0;
}

dialog::Image WorkerProgress::DrawBar(const dialog::Dialog& dialog, int barControl, dialog::Size size) {
  dialog::Image bar(size, 0xFFE6E6E6);
  const dialog::Control& c = dialog.Get(barControl);
  const int maximum = std::max(1, c.maximum);
  // The multiplication is done in long: a width of 200 with value 30 and maximum 60 fills 100
  // pixels. Values are clamped to 0..maximum.
  const int filled = static_cast<int>(static_cast<long>(size.width) * std::clamp(c.value, 0, maximum) / maximum);
  // The loops leave a one-pixel border in the background colour.
  for (int y = 1; y + 1 < size.height; ++y) {
    for (int x = 1; x + 1 < filled; ++x) bar.At(x, y) = 0xFF2E7D32;
  }
  return bar;
}

}  // namespace marvo::install
