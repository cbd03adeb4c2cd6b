#pragma once
// This process's window message loop run inside a GLib main loop (GTK's), on its thread: messages
// posted to our windows, messages sent from other processes and timer ticks are dispatched as they
// come, so one program can have GTK windows and windows of ours at once. Programs without a toolkit
// keep to GetMessageW.
#include <glib.h>

#include <functional>

namespace marvo::platform {

class GLibMessageLoop {
 public:
  // Attaches to `context` (the thread-default context when null). `onQuit` gets the exit code when
  // WM_QUIT comes (PostQuitMessage); a GTK program ends its application there.
  explicit GLibMessageLoop(std::function<void(int exitCode)> onQuit, GMainContext* context = nullptr);
  ~GLibMessageLoop();
  GLibMessageLoop(const GLibMessageLoop&) = delete;
  GLibMessageLoop& operator=(const GLibMessageLoop&) = delete;

 private:
  static gboolean OnReady(gint fd, GIOCondition condition, gpointer self);

  std::function<void(int)> onQuit_;
  GSource* source_ = nullptr;
};

}  // namespace marvo::platform
