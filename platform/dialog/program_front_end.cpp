/*
 * Chooses the front end: without a script it loads the windowed one, "-" reads actions from
 * standard input, and any other value names a script file.
 */
#include "platform/dialog/program_front_end.h"

#include <iostream>

namespace marvo::dialog {

bool ProgramFrontEnd::Open(const std::optional<std::string>& script, std::string& why) {
  if (!script) {
    window_ = LoadWindowFrontEnd(why);
    if (!window_) why = "cannot open a window: " + why + " (--script drives the dialogs without one)";
    return window_ != nullptr;
  }
  if (*script == "-") {
    scripted_ = std::make_unique<ScriptedFrontEnd>(std::cin, std::cout);
    return true;
  }
  // file_ is a member so that the stream outlives the scripted front end that reads from it.
  file_.open(*script);
  if (!file_) {
    why = "cannot read the script " + *script;
    return false;
  }
  scripted_ = std::make_unique<ScriptedFrontEnd>(file_, std::cout);
  return true;
}

}  // namespace marvo::dialog
