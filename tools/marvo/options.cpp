/*
 * Builds CLI11 validators that refuse a bad option value while parsing, with messages of the form
 * "'X' is not allowed: it takes ...", options that carry them along with a type name for the help,
 * and functions that read parsed values back by option name. AddChoice and AddNumber pair with
 * ChoiceValue and NumberValue: the validator has already accepted the text, so the readers only
 * translate it. ParseNumber is the one number parser behind both the checks and the readers, so
 * the two agree on what counts as a number.
 */
#include "options.h"

#include <charconv>

namespace marvo::cli {

std::string Listed(const Choices& choices) {
  std::string text;
  for (const auto& [name, value] : choices) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::optional<long> ParseNumber(const std::string& text) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no leading spaces or '+', and a partial parse such as "12a" stops before the
  // end, so both give nothing; text that overflows a long gives nothing too.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

CLI::Validator OneOf(const Choices& choices) {
  return CLI::Validator(
      [choices](std::string& text) -> std::string {
        for (const auto& [name, value] : choices) {
          // Words match exactly, with case: a choice "long" does not accept "Long".
          if (name == text) return {};
        }
        return "'" + text + "' is not allowed: it takes one of " + Listed(choices);
      },
      "");
}

CLI::Validator WholeNumber(long min, long max) {
  return CLI::Validator(
      [min, max](std::string& text) -> std::string {
        const auto value = ParseNumber(text);
        if (value && *value >= min && *value <= max) return {};
        return "'" + text + "' is not allowed: it takes a whole number from " + std::to_string(min) + " to " +
               std::to_string(max);
      },
      "");
}

CLI::Option* AddChoice(CLI::App& command, const std::string& name, const Choices& choices, const std::string& help) {
  std::string names;
  for (const auto& [word, value] : choices) names += (names.empty() ? "" : "|") + word;
  return command.add_option(name, help)->type_name(names)->check(OneOf(choices));
}

CLI::Option* AddNumber(CLI::App& command, const std::string& name, long min, long max, const std::string& help) {
  return command.add_option(name, help)
      ->type_name(std::to_string(min) + "-" + std::to_string(max))
      ->check(WholeNumber(min, max));
}

CLI::Option* AddOutputOption(CLI::App& command, std::string& output, const std::string& help) {
  const CLI::Validator notAnLpOption(
      [](std::string& file) -> std::string {
        // Example: "media=a4" is refused with a hint to use --media, while "./media=a4" or
        // "out/a=b" passes as a file name.
        if (file.find('=') == std::string::npos || file.find('/') != std::string::npos) return {};
        return "'" + file + "' looks like an lp option (lp -o name=value), not a file: marvo takes its options by " +
               "name (e.g. --" + file.substr(0, file.find('=')) + "); to write a file of that name, give it as ./" +
               file;
      },
      "");
  return command.add_option("-o,--output", output, help)->type_name("FILE")->check(notAnLpOption);
}

std::optional<std::string> Value(const CLI::App& app, const std::string& option) {
  const CLI::Option* found = app.get_option_no_throw(option);
  // Null when the option is not defined on this command, so asking for another command's option
  // gives nothing instead of throwing.
  if (!found || found->count() == 0 || found->results().empty()) return std::nullopt;
  return found->results().back();
}

bool Has(const CLI::App& app, const std::string& option) {
  const CLI::Option* found = app.get_option_no_throw(option);
  return found && found->count() > 0;
}

std::optional<long> ChoiceValue(const CLI::App& app, const std::string& option, const Choices& choices) {
  const auto text = Value(app, option);
  if (!text) return std::nullopt;
  for (const auto& [name, value] : choices) {
    if (name == *text) return value;
  }
  return std::nullopt;  // the option's OneOf check refused it while parsing
}

std::optional<long> NumberValue(const CLI::App& app, const std::string& option) {
  const auto text = Value(app, option);
  return text ? ParseNumber(*text) : std::nullopt;
}

}  // namespace marvo::cli
