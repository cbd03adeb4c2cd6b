#pragma once
// The front end of a dialog program: the script given on its command line ("-" for standard
// input; its JSON lines go to standard output), else windows. One home for the choice, so that
// every program offers the same --script.
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/dialog/front_end.h"
#include "platform/dialog/scripted_front_end.h"

namespace marvo::dialog {

class ProgramFrontEnd {
 public:
  // Opens the front end; false with the reason in `why` (a script that cannot be read, no display).
  bool Open(const std::optional<std::string>& script, std::string& why);
  FrontEnd& Get() { return scripted_ ? static_cast<FrontEnd&>(*scripted_) : *window_; }
  // The scripted front end, or null when windows show.
  ScriptedFrontEnd* Scripted() { return scripted_.get(); }
  // The script's first error ("line N: ..."), empty when there was none or no script.
  std::string ScriptError() const { return scripted_ ? scripted_->Error() : std::string(); }

 private:
  std::ifstream file_;
  std::unique_ptr<ScriptedFrontEnd> scripted_;
  std::unique_ptr<FrontEnd> window_;
};

}  // namespace marvo::dialog
