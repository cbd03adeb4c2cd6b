#pragma once
// The status monitor's services on this platform: the main window's messages and timers through
// the message loop, and the named semaphore.
#include <semaphore.h>

#include <string>

#include "statusmon/program/services.h"

namespace marvo::statusmon {

// Posts, timers and the end of the program for the main window.
class WindowHost final : public Host {
 public:
  void Attach(HWND window) { window_ = window; }
  HWND Window() const { return window_; }

  void PostToSelf(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetTimer(UINT_PTR id, UINT milliseconds) override;
  void KillTimer(UINT_PTR id) override;
  void Sleep(uint32_t milliseconds) override;
  LocalTime Now() override;
  void Quit() override;

 private:
  HWND window_ = nullptr;
};

// "VetraSemaphore", a named POSIX semaphore of count 1. Its name carries the user's id, so that one
// user's program can neither take nor block another's. Made anew at every start: only one copy of
// the program runs, and a copy that ended while holding it must not leave it taken.
class NamedSemaphore final : public Lock {
 public:
  NamedSemaphore();
  ~NamedSemaphore() override;
  NamedSemaphore(const NamedSemaphore&) = delete;
  NamedSemaphore& operator=(const NamedSemaphore&) = delete;

  bool Take(uint32_t milliseconds) override;
  void Release() override;

 private:
  std::string name_;
  sem_t* semaphore_ = SEM_FAILED;
};

}  // namespace marvo::statusmon
