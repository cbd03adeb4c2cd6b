/*
 * Splits command-line words into positional words, options that take a value and flags, checked
 * against the two given sets. Only the first error is kept, and parsing goes on after it. Value
 * looks up a stored option, and Int parses it as a range-checked whole number.
 */
#include "args.h"

#include <charconv>

namespace marvo::cli {

Args::Args(std::span<const std::string> words, const std::set<std::string>& valued,
           const std::set<std::string>& flags) {
  bool onlyPositional = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "-" or any word not starting with '-' is positional; after "--", every word is.
    if (onlyPositional || word.size() < 2 || word[0] != '-') {
      positional_.push_back(word);
      continue;
    }
    if (word == "--") {
      onlyPositional = true;
      continue;
    }
    std::string name = word;
    std::optional<std::string> inlineValue;
    // Only long options split at '=': "--out=a" stores "a" under "--out", while "-o=a" stays one
    // unknown name.
    if (const size_t eq = word.find('='); word.starts_with("--") && eq != std::string::npos) {
      name = word.substr(0, eq);
      inlineValue = word.substr(eq + 1);
    }
    if (valued.count(name)) {
      if (inlineValue) {
        values_[name] = *inlineValue;
      } else if (i + 1 < words.size()) {
        // The next word is taken as the value even if it starts with '-'. A repeated option keeps
        // its last value.
        values_[name] = words[++i];
      } else if (error_.empty()) {
        error_ = "option " + name + " needs a value";
      }
    } else if (flags.count(name) && !inlineValue) {
      flags_.insert(name);
    } else if (error_.empty()) {
      error_ = "unknown option " + word;
    }
  }
}

std::optional<std::string> Args::Value(const std::string& option) const {
  const auto it = values_.find(option);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// An absent option gives nothing and no error. The whole text must parse, so "12x" fails, and so
// does "+5", which from_chars rejects. An out-of-range value also fails, and records an error if
// none is kept yet.
std::optional<long> Args::Int(const std::string& option, long min, long max) {
  const auto text = Value(option);
  if (!text) return std::nullopt;
  long value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size() || value < min || value > max) {
    if (error_.empty())
      error_ = option + " takes a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
               ", not '" + *text + "'";
    return std::nullopt;
  }
  return value;
}

}  // namespace marvo::cli
