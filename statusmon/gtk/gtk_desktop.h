#pragma once
// The front end a person sees: the skinned status window and its about box, message boxes of the
// dialog platform's window front end, the desktop's bell and its notifications.
#include <functional>
#include <memory>
#include <string>

#include "platform/dialog/front_end.h"
#include "statusmon/gtk/notifier.h"
#include "statusmon/gtk/skin_images.h"
#include "statusmon/program/services.h"

namespace marvo::statusmon {

class StatusWindow;

class GtkDesktop final : public Desktop {
 public:
  // Opens the display and the dialog platform's window front end, which from then on also runs
  // this process's message loop inside GTK's; null, with `error` saying why, when there is none.
  static std::unique_ptr<GtkDesktop> Open(std::string& error);
  ~GtkDesktop() override;

  // Where the window's buttons and the desktop's close go.
  void Connect(std::function<void(int)> onButton, std::function<void()> onClose);

  void OpenWindow() override;
  void BringToFront() override;
  void Minimise() override;
  void CloseWindow() override;
  void Show(const WindowState& state) override;
  void Beep() override;
  void Notify(std::u16string_view summary, std::u16string_view body) override;
  void Withdraw() override;
  void MessageBox(std::u16string_view text, std::u16string_view caption) override;
  void About() override;

 private:
  explicit GtkDesktop(std::unique_ptr<dialog::FrontEnd> dialogs);

  std::unique_ptr<dialog::FrontEnd> dialogs_;
  SkinImages images_;
  Notifier notifier_;
  std::unique_ptr<StatusWindow> window_;
  std::function<void(int)> onButton_;
  std::function<void()> onClose_;
  WindowState state_;
};

}  // namespace marvo::statusmon
