/*
 * Implements the host services against the main window handle set by Attach: posts and timers go
 * to that window, and Quit destroys it. A per-user named POSIX semaphore serves as the lock.
 */
#include "statusmon/app/window_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>
#include <utility>

#include "platform/ipc/window.h"

namespace marvo::statusmon {

void WindowHost::PostToSelf(UINT message, WPARAM wParam, LPARAM lParam) {
  PostMessageW(window_, message, wParam, lParam);
}

void WindowHost::SetTimer(UINT_PTR id, UINT milliseconds) { ::SetTimer(window_, id, milliseconds, nullptr); }

void WindowHost::KillTimer(UINT_PTR id) { ::KillTimer(window_, id); }

void WindowHost::Sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

LocalTime WindowHost::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm_year counts from 1900 and tm_mon from 0; milliseconds come from nanoseconds, e.g. 123456789
  // ns gives 123.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     static_cast<int>(now.tv_nsec / 1000000)};
}

void WindowHost::Quit() {
  // The handle is cleared before destroying, so a second Quit does nothing.
  if (window_) DestroyWindow(std::exchange(window_, nullptr));
}

NamedSemaphore::NamedSemaphore() : name_("/VetraSemaphore." + std::to_string(geteuid())) {
  // Removing any leftover first lets the exclusive create succeed with a fresh count of 1.
  sem_unlink(name_.c_str());
  semaphore_ = sem_open(name_.c_str(), O_CREAT | O_EXCL, 0600, 1);
}

NamedSemaphore::~NamedSemaphore() {
  if (semaphore_ == SEM_FAILED) return;
  sem_close(semaphore_);
  sem_unlink(name_.c_str());
}

bool NamedSemaphore::Take(uint32_t milliseconds) {
  // Without the semaphore (no shared memory folder) nothing else could take it either.
  if (semaphore_ == SEM_FAILED) return true;
  timespec deadline{};
  clock_gettime(CLOCK_REALTIME, &deadline);
  // An absolute deadline with carry, e.g. now at .9 s plus 1500 ms: nanoseconds reach 1.4e9,
  // seconds gain 1 + 1, nanoseconds become 0.4e9, 1.5 s later.
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
  deadline.tv_sec += milliseconds / 1000 + deadline.tv_nsec / 1000000000;
  deadline.tv_nsec %= 1000000000;
  int result;
  // A signal restarts the wait with the same deadline; a timeout returns false.
  while ((result = sem_timedwait(semaphore_, &deadline)) != 0 && errno == EINTR) {
  }
  return result == 0;
}

void NamedSemaphore::Release() {
  if (semaphore_ != SEM_FAILED) sem_post(semaphore_);
}

}  // namespace marvo::statusmon
