/*
 * Parses script lines and hands them from a detached reader thread to the main window's thread
 * through a mutex-guarded queue in a shared block. The reader posts WM_SCRIPT_ACTION only when the
 * queue goes from empty to one action. Take posts again after removing an action if more remain or
 * the end is still pending, so each action gets its own message. Wake sets the window and
 * announces anything read before it. The end is delivered once, guarded by endTaken.
 */
#include "statusmon/app/script.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/ipc/window.h"

namespace marvo::statusmon {

std::optional<ScriptAction> ParseScriptLine(const std::string& line, int* waitMs, std::string* why) {
  *waitMs = 0;
  std::istringstream words(line);
  std::string verb, argument, extra;
  // Missing words stay empty; any third word makes the line rejected below.
  words >> verb >> argument >> extra;
  const auto number = [&](int low, int high) -> std::optional<int> {
    try {
      size_t used = 0;
      // The used check rejects trailing characters such as "12x"; a value beyond int range throws
      // and is caught, giving the same message.
      const int value = std::stoi(argument, &used);
      if (used == argument.size() && value >= low && value <= high) return value;
    } catch (const std::exception&) {
    }
    *why = "\"" + verb + "\" takes a number from " + std::to_string(low) + " to " + std::to_string(high);
    return std::nullopt;
  };
  if (!extra.empty()) {
    *why = "one action a line: \"" + line + "\"";
    return std::nullopt;
  }
  ScriptAction action;
  action.text = line;
  if (verb == "click") {
    const auto id = number(1, 65535);
    if (!id) return std::nullopt;
    action.kind = ScriptAction::Kind::Click;
    action.button = *id;
  } else if (verb == "close" && argument.empty()) {
    action.kind = ScriptAction::Kind::Close;
  } else if (verb == "answer" && dialog::ParseAnswer(argument, action.answer)) {
    action.kind = ScriptAction::Kind::Answer;
  } else if ((verb == "ok" || verb == "cancel") && argument.empty()) {
    action.kind = verb == "ok" ? ScriptAction::Kind::Ok : ScriptAction::Kind::Cancel;
  } else if (verb == "wait") {
    const auto ms = number(0, 3600000);
    if (!ms) return std::nullopt;
    *waitMs = *ms;
    // A wait is reported as End so that the reader sleeps on it instead of queueing it; "wait 0"
    // also lands in the reader's skip branch, so the reader never queues End.
    action.kind = ScriptAction::Kind::End;
  } else {
    *why = "unknown action \"" + line + "\" (click ID, close, answer ok, ok, cancel, wait MS)";
    return std::nullopt;
  }
  return action;
}

bool Script::Start(const std::string& path, std::string* why) {
  std::unique_ptr<std::istream> file;
  if (path != "-") {
    file = std::make_unique<std::ifstream>(path);
    if (!*file) {
      *why = "cannot read the script " + path;
      return false;
    }
  }
  // The reader may stay blocked on its input until the program ends, so it owns what it uses.
  std::thread([shared = shared_, file = std::move(file)] {
    std::istream& in = file ? *file : std::cin;
    std::string line;
    // Skipped and rejected lines are counted too, so messages name the file's own line numbers.
    for (int number = 1; std::getline(in, line); ++number) {
      if (line.empty() || line[0] == '#') continue;
      int waitMs = 0;
      std::string why;
      const auto action = ParseScriptLine(line, &waitMs, &why);
      if (!action) {
        std::cerr << "Marvosm: script line " << number << ": " << why << '\n';
        continue;
      }
      if (waitMs > 0 || action->kind == ScriptAction::Kind::End) {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        continue;
      }
      std::lock_guard lock(shared->mutex);
      shared->actions.push_back(*action);
      shared->arrived.notify_all();
      // Later actions get their message from Take, one after another.
      if (shared->window && shared->actions.size() == 1) PostMessageW(shared->window, WM_SCRIPT_ACTION, 0, 0);
    }
    std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->arrived.notify_all();
    // With actions still queued, the end is announced by Take after the last one is taken.
    if (shared->window && shared->actions.empty()) PostMessageW(shared->window, WM_SCRIPT_ACTION, 0, 0);
  }).detach();
  return true;
}

void Script::Wake(HWND window) {
  std::lock_guard lock(shared_->mutex);
  shared_->window = window;
  // Actions read before this had no window to post to.
  if (window && (!shared_->actions.empty() || shared_->ended)) PostMessageW(window, WM_SCRIPT_ACTION, 0, 0);
}

std::optional<ScriptAction> Script::Next() {
  std::lock_guard lock(shared_->mutex);
  return Take(*shared_);
}

ScriptAction Script::WaitNext() {
  std::unique_lock lock(shared_->mutex);
  shared_->arrived.wait(lock, [&] { return !shared_->actions.empty() || shared_->ended; });
  // Take gives nothing only when the queue is empty and the end was already taken; that case also
  // yields a default End.
  return Take(*shared_).value_or(ScriptAction{});
}

std::optional<ScriptAction> Script::Take(Shared& shared) {
  if (!shared.actions.empty()) {
    ScriptAction action = shared.actions.front();
    shared.actions.pop_front();
    // One wake per action: the next one gets its own.
    if (shared.window && (!shared.actions.empty() || (shared.ended && !shared.endTaken)))
      PostMessageW(shared.window, WM_SCRIPT_ACTION, 0, 0);
    return action;
  }
  if (shared.ended && !shared.endTaken) {
    shared.endTaken = true;
    return ScriptAction{};
  }
  return std::nullopt;
}

}  // namespace marvo::statusmon
