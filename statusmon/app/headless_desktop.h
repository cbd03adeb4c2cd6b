#pragma once
// The front end without a display (a session with no desktop, a service): the program follows the
// printer all the same, mirrors its status to the spooler and ends with the job; what a person
// would be told goes to the standard error.
#include <iostream>

#include "base/utf16.h"
#include "statusmon/program/services.h"

namespace marvo::statusmon {

class HeadlessDesktop final : public Desktop {
 public:
  void OpenWindow() override {}
  void BringToFront() override {}
  void Minimise() override {}
  void CloseWindow() override {}
  void Show(const WindowState&) override {}
  void Beep() override {}
  void Notify(std::u16string_view, std::u16string_view) override {}
  void Withdraw() override {}
  void MessageBox(std::u16string_view text, std::u16string_view caption) override {
    std::cerr << "Marvosm: " << Utf16ToUtf8(caption) << ": " << Utf16ToUtf8(text) << '\n';
  }
  void About() override {}
};

}  // namespace marvo::statusmon
