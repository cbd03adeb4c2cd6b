#pragma once
// Desktop notifications (libnotify) for the statuses the user must act on, so that a user whose
// status window is hidden behind others still learns of them. One notification at a time: a new
// one replaces the one shown.
#include <string_view>

typedef struct _NotifyNotification NotifyNotification;

namespace marvo::statusmon {

class Notifier {
 public:
  Notifier();
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  void Show(std::u16string_view summary, std::u16string_view body);
  void Withdraw();

 private:
  bool ready_ = false;
  NotifyNotification* shown_ = nullptr;
};

}  // namespace marvo::statusmon
