/*
 * Keeps at most one libnotify notification per object: the first Show creates it, later calls
 * update and reshow that same one, and Withdraw closes and releases it. The destructor withdraws
 * before notify_uninit. When notify_init failed, Show does nothing.
 */
#include "statusmon/gtk/notifier.h"

#include <libnotify/notify.h>

#include <iostream>

#include "base/utf16.h"
#include "statusmon/model/sm_texts.h"

namespace marvo::statusmon {

Notifier::Notifier() : ready_(notify_init("Marvosm")) {}

Notifier::~Notifier() {
  Withdraw();
  if (ready_) notify_uninit();
}

void Notifier::Show(std::u16string_view summary, std::u16string_view body) {
  if (!ready_) return;
  const std::string title = Utf16ToUtf8(summary), text = Utf16ToUtf8(body);
  const std::string icon = (SmDataFolder() / "Marvosm.png").string();
  // Updating the existing notification in place replaces its text instead of adding a second one.
  if (shown_) {
    notify_notification_update(shown_, title.c_str(), text.c_str(), icon.c_str());
  } else {
    shown_ = notify_notification_new(title.c_str(), text.c_str(), icon.c_str());
    notify_notification_set_urgency(shown_, NOTIFY_URGENCY_CRITICAL);
    notify_notification_set_app_name(shown_, Utf16ToUtf8(Text(u"SM_MODULE_CATION")).c_str());
  }
  GError* error = nullptr;
  if (!notify_notification_show(shown_, &error)) {
    // No notification service on this desktop: the window alone tells.
    if (error) g_error_free(error);
  }
}

void Notifier::Withdraw() {
  if (!shown_) return;
  notify_notification_close(shown_, nullptr);
  // This object's reference is dropped and shown_ cleared, so the next Show builds a new
  // notification.
  g_object_unref(shown_);
  shown_ = nullptr;
}

}  // namespace marvo::statusmon
