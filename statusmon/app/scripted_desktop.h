#pragma once
// The scripted front end: instead of drawing, it prints one JSON line for every change of what the
// status window shows and for each bell, notification, message box and about box. Message boxes
// take the answer the script gave before them (else their first button) and print it, as the
// dialog platform's scripted front end does; the about box stays open until the script says "ok".
#include <deque>
#include <optional>
#include <ostream>
#include <string>

#include "nlohmann/json.hpp"
#include "statusmon/app/script.h"
#include "statusmon/program/services.h"

namespace marvo::statusmon {

class ScriptedDesktop final : public Desktop {
 public:
  ScriptedDesktop(std::ostream& out, Script& script) : out_(out), script_(script) {}
  // The main window, whose message loop runs while the about box waits.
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

  // An "answer" for the next message box.
  void QueueAnswer(dialog::Answer answer) { answers_.push_back(answer); }
  // Reports an action that has no effect where it came.
  void Ignored(const ScriptAction& action, const char* why);

 private:
  void Print(const nlohmann::json& line);

  std::ostream& out_;
  Script& script_;
  HWND window_ = nullptr;
  std::optional<WindowState> printed_;
  std::deque<dialog::Answer> answers_;
};

}  // namespace marvo::statusmon
