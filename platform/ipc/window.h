#pragma once
// Top-level windows and their messages, across processes. A window is a Unix datagram socket in the
// session's runtime folder, named by the window's number, with a small record of its class and
// title beside it; FindWindow reads those records, PostMessage and SendMessage send datagrams to the
// socket, and each process runs one message loop over its windows, timers and the messages it posts
// to itself: GetMessage/DispatchMessage in a program of its own, or PeekMessage on the loop's
// descriptor inside a toolkit's main loop. Only the user's own processes (and root) can reach the
// runtime folder, so only they can message the user's windows.
#include <cstdint>
#include <filesystem>

#include "platform/ipc/win_types.h"

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// What RegisterClassW keeps of a class; the other fields of the platform's record (icons, cursor,
// brush, menu) belong to drawing, which windows of this stand-in do not do.
struct WNDCLASSW {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  const char16_t* lpszMenuName = nullptr;
  const char16_t* lpszClassName = nullptr;
};

bool RegisterClassW(const WNDCLASSW* windowClass);
// Creates a top-level window of a registered class; the window procedure gets WM_CREATE with
// lParam = param before this returns (returning -1 from it fails the creation). The position, size,
// styles and parent are accepted and not used.
HWND CreateWindowExW(uint32_t exStyle, const char16_t* className, const char16_t* title, uint32_t style, int x,
                     int y, int width, int height, HWND parent, void* menu, void* instance, void* param);
// Sends WM_DESTROY to the window's procedure, stops its timers and takes it off the session.
bool DestroyWindow(HWND window);

// The first window, in any of the session's processes, whose class and title match (either may be
// null to match any; compared without regard to case); null when there is none.
HWND FindWindowW(const char16_t* className, const char16_t* title);
HWND FindWindowA(const char* className, const char* title);
bool IsWindow(HWND window);

// Which window the user is working in. Windows of this stand-in take no keyboard focus and the
// desktop is not asked, so there is no active and no foreground window: both answer null.
HWND GetActiveWindow();
HWND GetForegroundWindow();
// Windows here are top-level: null.
HWND GetParent(HWND window);
// The window's class name and title, cut to `size` characters with the terminator; the number of
// characters copied, 0 (last error set) when there is no such window.
int GetClassNameW(HWND window, char16_t* buffer, int size);
int GetWindowTextW(HWND window, char16_t* buffer, int size);

// Queues the message for the window's thread and returns at once. False (last error set) when the
// window does not exist or its queue is full.
bool PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Delivers the message and waits for the window procedure's result, at most 5 seconds; 0 with
// ERROR_TIMEOUT when no answer came, 0 with ERROR_INVALID_WINDOW_HANDLE when there is no window.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Waits for the next message of this process's windows (posted, sent-to-be-answered or a timer).
// Returns false for WM_QUIT, true for anything else. The window and the filter are not used: every
// message of the process comes, in order.
bool GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax);

// The message loop for a thread that another loop owns (GLib's, under GTK): the descriptor is
// readable whenever this process's windows, posted messages, quit request or timers have something
// for it. The owner polls it and then takes and dispatches messages with PeekMessageW until that
// answers false; messages sent from other processes are answered inside PeekMessageW. The
// descriptor stays readable while anything is queued, so taking one message per wake-up works too.
int MessageLoopFd();
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
// The next message without waiting: true with it in *msg (taken off the queue with PM_REMOVE, a
// timer's next tick scheduled), false when there is none now. WM_QUIT comes as a message like any
// other. The window and the filter are not used, as in GetMessageW.
bool PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Calls the window procedure of the message's window; returns its result.
LRESULT DispatchMessageW(const MSG* msg);
void PostQuitMessage(int exitCode);
// WM_CLOSE destroys the window; anything else is answered with 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Starts (or restarts) the window's timer `id`: every `elapseMs` a WM_TIMER with wParam = id comes
// through the message loop. The timer procedure is not supported and must be null.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, void* timerProc);
bool KillTimer(HWND window, UINT_PTR id);

namespace marvo::platform {

// A window handle as a number another process can be given, and back.
inline uint64_t WindowNumber(HWND window) { return reinterpret_cast<uintptr_t>(window); }
inline HWND WindowFromNumber(uint64_t number) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(number)); }

}  // namespace marvo::platform
