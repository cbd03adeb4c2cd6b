/*
 * Checks window messaging across processes. A forked child makes a window and runs its message
 * loop, while the parent finds it by class or title, sends and posts to it, and reads the reply
 * the child posts back. Other tests cover a window whose process ended without destroying it,
 * timer ticks through GetMessageW, a self-post ahead of a quit, and the need for a registered
 * class.
 */
#include "platform/ipc/window.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "base/last_error.h"
#include "ipc_root.h"

namespace {
using namespace std::chrono_literals;

constexpr UINT kAdd = WM_USER + 1;     // sent: answered with wParam + lParam
constexpr UINT kEcho = WM_USER + 2;    // posted: posted back to the "Parent" window
constexpr UINT kEchoed = WM_USER + 3;

LRESULT ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kAdd: return static_cast<LRESULT>(wParam) + lParam;
    // The reply goes to the window of class Parent Class, which is looked up again on each echo.
    case kEcho: PostMessageW(FindWindowA("Parent Class", nullptr), kEchoed, wParam, lParam); return 0;
    // Destroying the child's window ends its loop with code 3, which the parent reads from
    // waitpid.
    case WM_DESTROY: PostQuitMessage(3); return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::vector<MSG> g_received;
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Creation and destruction messages are skipped, so only messages the test caused are recorded.
  if (message != WM_CREATE && message != WM_DESTROY) g_received.push_back({window, message, wParam, lParam});
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(const char16_t* className, const char16_t* title, WNDPROC proc) {
  const WNDCLASSW windowClass{0, proc, nullptr, className};
  // The result is not checked, so a class already registered does not stop the window from being
  // made.
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, className, title, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

HWND WaitForWindow(const char* className) {
  // Polls up to 250 times, 20 ms apart, so about 5 s, because the child makes its window some time
  // after the fork.
  for (int i = 0; i < 250; ++i) {
    if (const HWND window = FindWindowA(className, nullptr)) return window;
    std::this_thread::sleep_for(20ms);
  }
  return nullptr;
}

class WindowTest : public marvo::test::IpcTest {};

TEST_F(WindowTest, MessagesTravelBetweenProcesses) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!MakeWindow(u"Child Class", u"Child Title", ChildProc)) _exit(1);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    // GetMessageW returns false on WM_QUIT, and that message's wParam holds the code given to
    // PostQuitMessage, which the child exits with.
    _exit(static_cast<int>(msg.wParam));
  }
  const HWND parent = MakeWindow(u"Parent Class", u"Parent", RecordingProc);
  ASSERT_NE(parent, nullptr);
  const HWND window = WaitForWindow("Child Class");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(FindWindowA("CHILD CLASS", "child title"), window);  // names compare without case
  EXPECT_EQ(FindWindowA(nullptr, "Child Title"), window);
  EXPECT_EQ(FindWindowA("Child Class", "Other Title"), nullptr);

  EXPECT_EQ(SendMessageW(window, kAdd, 40, 2), 42);
  EXPECT_EQ(SendMessageW(window, kAdd, 1, -0x100000000LL), 1 - 0x100000000LL);  // 64-bit values survive
  ASSERT_TRUE(PostMessageW(window, kEcho, 102, 0x830040));
  SetTimer(parent, 9, 5000, nullptr);  // guards the wait below
  MSG msg;
  // The first message must be the child's echo. Had it not come, the timer's tick would be taken
  // instead and the checks below would fail.
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.hwnd, parent);
  EXPECT_EQ(msg.message, kEchoed);
  EXPECT_EQ(msg.wParam, 102u);
  EXPECT_EQ(msg.lParam, 0x830040);

  // In the child, WM_CLOSE reaches DefWindowProcW, which destroys the window and so leads to the
  // WM_DESTROY case and exit code 3.
  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  // Once the child has exited, its window is no longer found and its old handle is refused.
  EXPECT_EQ(FindWindowA("Child Class", nullptr), nullptr);
  EXPECT_FALSE(PostMessageW(window, kEcho, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_TRUE(DestroyWindow(parent));
}

TEST_F(WindowTest, AWindowLeftBehindByAnEndedProcessIsNotFound) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    MakeWindow(u"Crashed", nullptr, ChildProc);
    _exit(0);  // no clean-up, as when a program dies
  }
  waitpid(child, nullptr, 0);
  // Lookup does not return a window whose process has ended.
  EXPECT_EQ(FindWindowA("Crashed", nullptr), nullptr);
  // A null handle is refused with the same error as a stale one, and the send returns 0.
  EXPECT_EQ(SendMessageW(nullptr, kAdd, 1, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, TimersTickThroughTheLoopUntilKilled) {
  g_received.clear();
  const HWND window = MakeWindow(u"Timer Class", u"Timers", RecordingProc);
  ASSERT_NE(window, nullptr);
  // SetTimer returns the id it was given, and the timer ticks every 20 ms.
  EXPECT_EQ(SetTimer(window, 2001, 20, nullptr), 2001u);
  MSG msg;
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    DispatchMessageW(&msg);
  }
  // Exactly the three ticks are recorded, since RecordingProc skips WM_CREATE and WM_DESTROY.
  EXPECT_EQ(g_received.size(), 3u);
  for (const MSG& m : g_received) EXPECT_TRUE(m.message == WM_TIMER && m.wParam == 2001) << m.message;

  EXPECT_TRUE(KillTimer(window, 2001));
  // A second kill of the same timer fails, because it no longer exists.
  EXPECT_FALSE(KillTimer(window, 2001));
  PostMessageW(window, WM_USER + 9, 1, 2);  // a self-post comes before the quit
  PostQuitMessage(5);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER + 9);
  // The quit makes GetMessageW return false, and msg is still filled with WM_QUIT and the code 5.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_TRUE(DestroyWindow(window));
  // Destroying the same window a second time fails.
  EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(WindowTest, CreationNeedsARegisteredClass) {
  EXPECT_EQ(CreateWindowExW(0, u"Never Registered", u"x", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  const WNDCLASSW windowClass{0, RecordingProc, nullptr, u"Twice"};
  EXPECT_TRUE(RegisterClassW(&windowClass));
  // Registering a class name that is already registered fails.
  EXPECT_FALSE(RegisterClassW(&windowClass));
}

}  // namespace
