/*
 * Runs window-message dispatch inside a GLib main context. A unix fd source on MessageLoopFd calls
 * OnReady whenever that descriptor is readable, and OnReady drains the queue with PeekMessageW and
 * dispatches each message until WM_QUIT. The source is attached for the object's whole lifetime
 * and is detached and released in the destructor.
 */
#include "platform/ipc/glib_message_loop.h"

#include <glib-unix.h>

#include "base/entry_guard.h"
#include "platform/ipc/window.h"

namespace marvo::platform {

GLibMessageLoop::GLibMessageLoop(std::function<void(int)> onQuit, GMainContext* context)
    : onQuit_(std::move(onQuit)), source_(g_unix_fd_source_new(MessageLoopFd(), G_IO_IN)) {
  // The object itself is the callback's user data, so it must stay at one address and outlive the
  // attached source; copying is deleted for this reason.
  g_source_set_callback(source_, G_SOURCE_FUNC(&GLibMessageLoop::OnReady), this, nullptr);
  g_source_attach(source_, context ? context : g_main_context_get_thread_default());
}

GLibMessageLoop::~GLibMessageLoop() {
  g_source_destroy(source_);
  g_source_unref(source_);
}

gboolean GLibMessageLoop::OnReady(gint, GIOCondition, gpointer self) {
  auto& loop = *static_cast<GLibMessageLoop*>(self);
  // A toolkit callback: nothing a window procedure throws may unwind through GLib.
  GuardEntry([&] {
    MSG msg;
    // Drains the whole queue, since one wake-up can stand for several messages.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        if (loop.onQuit_) loop.onQuit_(static_cast<int>(msg.wParam));
        // Stops at WM_QUIT, leaving any later messages queued for the next wake-up; the source
        // stays attached because G_SOURCE_CONTINUE is returned.
        return;
      }
      DispatchMessageW(&msg);
    }
  });
  return G_SOURCE_CONTINUE;
}

}  // namespace marvo::platform
