#pragma once
// The front end a person sees: the skinned status window, its about box and message boxes, the
// desktop's bell and its notifications.
#include <functional>
#include <memory>

#include "statusmon/gtk/notifier.h"
#include "statusmon/gtk/skin_images.h"
#include "statusmon/program/services.h"

namespace marvo::statusmon {

class StatusWindow;

class GtkDesktop final : public Desktop {
 public:
  // Opens the display; null when there is none.
  static std::unique_ptr<GtkDesktop> Open();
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
  GtkDesktop() = default;

  SkinImages images_;
  Notifier notifier_;
  std::unique_ptr<StatusWindow> window_;
  std::function<void(int)> onButton_;
  std::function<void()> onClose_;
  WindowState state_;
};

}  // namespace marvo::statusmon
