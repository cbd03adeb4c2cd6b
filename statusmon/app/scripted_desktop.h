#pragma once
// The scripted front end: instead of drawing, it prints one JSON line for every change of what the
// status window shows and for each bell, notification, message box and about box; its modal boxes
// wait for the script's "answer".
#include <functional>
#include <optional>
#include <ostream>

#include "nlohmann/json.hpp"
#include "statusmon/app/script.h"
#include "statusmon/program/services.h"

namespace marvo::statusmon {

class ScriptedDesktop final : public Desktop {
 public:
  ScriptedDesktop(std::ostream& out, Script& script) : out_(out), script_(script) {}
  // The main window, whose message loop runs while a modal box waits for its answer.
  void Attach(HWND window) { window_ = window; }

  void OpenWindow() override {}
  void BringToFront() override {}
  void Minimise() override {}
  void CloseWindow() override {}
  void Show(const WindowState& state) override;
  void Beep() override;
  void Notify(std::u16string_view summary, std::u16string_view body) override;
  void Withdraw() override;
  void MessageBox(std::u16string_view text, std::u16string_view caption) override;
  void About() override;

  // Reports an action that has no effect where it came.
  void Ignored(const ScriptAction& action, const char* why);
  void Print(const nlohmann::json& line);

 private:
  void WaitForAnswer();

  std::ostream& out_;
  Script& script_;
  HWND window_ = nullptr;
  std::optional<WindowState> printed_;
};

}  // namespace marvo::statusmon
