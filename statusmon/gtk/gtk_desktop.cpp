#include "statusmon/gtk/gtk_desktop.h"

#include <gdkmm/display.h>

#include <cstdlib>

#include "base/entry_guard.h"
#include "base/utf16.h"
#include "statusmon/gtk/about_box.h"
#include "statusmon/gtk/status_window.h"

namespace marvo::statusmon {

std::unique_ptr<GtkDesktop> GtkDesktop::Open(std::string& error) {
  // A window of bitmaps and text needs no GL: the Cairo renderer draws it as well, starts faster
  // and leaves no GL driver threads that can hold the program at its exit (software GL on virtual
  // displays does). A renderer the user chose is kept.
  setenv("GSK_RENDERER", "cairo", 0);
  auto dialogs = dialog::LoadWindowFrontEnd(error);
  if (!dialogs) return nullptr;
  return std::unique_ptr<GtkDesktop>(new GtkDesktop(std::move(dialogs)));
}

GtkDesktop::GtkDesktop(std::unique_ptr<dialog::FrontEnd> dialogs) : dialogs_(std::move(dialogs)) {}

GtkDesktop::~GtkDesktop() = default;

void GtkDesktop::Connect(std::function<void(int)> onButton, std::function<void()> onClose) {
  onButton_ = std::move(onButton);
  onClose_ = std::move(onClose);
}

void GtkDesktop::OpenWindow() {
  if (!window_) {
    // The window's callbacks come from the toolkit: nothing may unwind through it.
    window_ = std::make_unique<StatusWindow>(
        images_, [this](int id) { GuardEntry([&] { onButton_(id); }); }, [this] { GuardEntry([&] { onClose_(); }); });
    window_->Update(state_);
  }
  window_->present();
}

void GtkDesktop::BringToFront() {
  if (!window_) return OpenWindow();
  window_->unminimize();
  window_->present();
}

void GtkDesktop::Minimise() {
  if (window_) window_->minimize();
}

void GtkDesktop::CloseWindow() {
  if (!window_) return;
  window_->hide();
  window_.reset();
}

void GtkDesktop::Show(const WindowState& state) {
  state_ = state;
  if (window_) window_->Update(state);
}

void GtkDesktop::Beep() {
  if (const auto display = Gdk::Display::get_default()) display->beep();
}

void GtkDesktop::Notify(std::u16string_view summary, std::u16string_view body) { notifier_.Show(summary, body); }

void GtkDesktop::Withdraw() { notifier_.Withdraw(); }

void GtkDesktop::MessageBox(std::u16string_view text, std::u16string_view caption) {
  // The hint stands over the status window it speaks of (none when the window is closed).
  dialogs_->SetHostWindow(window_ ? window_->gobj() : nullptr);
  dialogs_->ShowMessageBox({std::u16string(caption), std::u16string(text), dialog::Buttons::Ok, dialog::Icon::Information},
                           nullptr);
}

void GtkDesktop::About() {
  if (window_) RunAboutBox(*window_, images_);
}

}  // namespace marvo::statusmon
