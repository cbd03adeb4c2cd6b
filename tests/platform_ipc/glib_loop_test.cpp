// A GTK program's thread belongs to GLib's main loop; windows of ours on that thread still get the
// messages other processes post to them and their timer ticks, through the embeddable loop.
#include "platform/ipc/glib_message_loop.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "ipc_root.h"
#include "platform/ipc/window.h"

namespace {

constexpr UINT kHello = WM_USER + 5;
constexpr UINT_PTR kTimer = 2002;

std::vector<MSG> g_seen;

bool Seen(UINT message) {
  for (const MSG& m : g_seen)
    if (m.message == message) return true;
  return false;
}

// Ends the loop with exit code 7 once the posted message and a tick have both come.
LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kHello || message == WM_TIMER) {
    g_seen.push_back({window, message, wParam, lParam});
    if (Seen(kHello) && Seen(WM_TIMER)) PostQuitMessage(7);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class GLibLoopTest : public marvo::test::IpcTest {};

TEST_F(GLibLoopTest, AGLibMainLoopGetsAPostedMessageATimerTickAndTheQuit) {
  // The other process starts first, so that it knows nothing of the window but its name.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int i = 0; i < 250; ++i) {
      if (const HWND found = FindWindowA("GLib Class", "GLib Window"))
        _exit(PostMessageW(found, kHello, 11, 22) ? 0 : 1);
      usleep(20000);
    }
    _exit(2);
  }
  const WNDCLASSW windowClass{0, Proc, nullptr, u"GLib Class"};
  ASSERT_TRUE(RegisterClassW(&windowClass));
  const HWND window =
      CreateWindowExW(0, u"GLib Class", u"GLib Window", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(SetTimer(window, kTimer, 50, nullptr), kTimer);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  int exitCode = -1;
  bool timedOut = false;
  {
    marvo::platform::GLibMessageLoop messages([&](int code) {
      exitCode = code;
      g_main_loop_quit(loop);
    });
    struct Guard {
      GMainLoop* loop;
      bool* timedOut;
    } guard{loop, &timedOut};
    const guint timeout = g_timeout_add_seconds(
        10,
        [](gpointer data) -> gboolean {
          auto* g = static_cast<Guard*>(data);
          *g->timedOut = true;
          g_main_loop_quit(g->loop);
          return G_SOURCE_REMOVE;
        },
        &guard);
    g_main_loop_run(loop);
    if (!timedOut) g_source_remove(timeout);
  }
  g_main_loop_unref(loop);

  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process could not post";
  ASSERT_FALSE(timedOut) << "the GLib loop did not get both messages";
  EXPECT_EQ(exitCode, 7);
  const auto hello = std::find_if(g_seen.begin(), g_seen.end(), [](const MSG& m) { return m.message == kHello; });
  ASSERT_NE(hello, g_seen.end());
  EXPECT_EQ(hello->hwnd, window);
  EXPECT_EQ(hello->wParam, 11u);
  EXPECT_EQ(hello->lParam, 22);
  for (const MSG& m : g_seen) EXPECT_TRUE(m.message != WM_TIMER || m.wParam == kTimer) << m.wParam;
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(GLibLoopTest, PeekTakesNothingFromAnEmptyQueueAndLeavesWhatItOnlyLooksAt) {
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  PostQuitMessage(3);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
