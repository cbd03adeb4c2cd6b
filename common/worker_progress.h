#pragma once
// A worker thread that reports to a progress page, as the installer and the uninstaller run their
// file work: the worker calls SetRange, StepIt and SetPosition; each becomes a window message that
// the UI thread's loop dispatches to the page's progress control (a picture drawn as a bar), and
// when the work is over `done` runs on the UI thread. The UI thread never waits for the worker
// except when the page goes away.
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "platform/dialog/dialog.h"
#include "platform/ipc/window.h"

namespace marvo::install {

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void SetRange(int upper) = 0;  // 0..upper, step 1
  virtual void StepIt() = 0;
  virtual void SetPosition(int position) = 0;
  // Set by the progress page's Cancel button; read between files.
  virtual bool Cancelled() const = 0;
};

class WorkerProgress : public Progress {
 public:
  WorkerProgress(dialog::Dialog& dialog, int barControl);
  ~WorkerProgress() override;
  WorkerProgress(const WorkerProgress&) = delete;
  WorkerProgress& operator=(const WorkerProgress&) = delete;

  // Starts `work` on its own thread (lowest priority); false when the page's message window could
  // not be made (nothing runs then).
  bool Start(std::function<void(Progress&)> work, std::function<void()> done);
  void Cancel() { cancelled_ = true; }

  void SetRange(int upper) override;
  void StepIt() override;
  void SetPosition(int position) override;
  bool Cancelled() const override { return cancelled_; }

  // The bar's picture for the page's OnDraw.
  static dialog::Image DrawBar(const dialog::Dialog& dialog, int barControl, dialog::Size size);

 private:
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  dialog::Dialog& dialog_;
  int bar_;
  HWND window_ = nullptr;
  std::thread worker_;
  std::atomic<bool> cancelled_ = false;
  std::function<void()> done_;
};

}  // namespace marvo::install
