#pragma once
// Option helpers shared by the commands: choices and ranges checked while parsing, so a bad value
// is refused in one place with one kind of message, and the parsed values read back by name.
#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace marvo::cli {

// The words an option accepts and the number each stands for.
using Choices = std::vector<std::pair<std::string, long>>;

// "a, b, c"
std::string Listed(const Choices& choices);

// Checks that a value is one of the choices ("'700' is not allowed: it takes one of 300, 600, 1200").
CLI::Validator OneOf(const Choices& choices);
// Checks that a value is a whole number from `min` to `max`.
CLI::Validator WholeNumber(long min, long max);

// An option that takes one of the choices / a whole number in a range, shown as "300|600|1200" /
// "25-400" in the help; read it back with ChoiceValue / NumberValue.
CLI::Option* AddChoice(CLI::App& command, const std::string& name, const Choices& choices, const std::string& help);
CLI::Option* AddNumber(CLI::App& command, const std::string& name, long min, long max, const std::string& help);

// The value of an option that was given (the last one when repeated), read back by its name.
std::optional<std::string> Value(const CLI::App& app, const std::string& option);
bool Has(const CLI::App& app, const std::string& option);
// An option checked by OneOf, as the number its word stands for.
std::optional<long> ChoiceValue(const CLI::App& app, const std::string& option, const Choices& choices);
// An option checked by WholeNumber, as its number.
std::optional<long> NumberValue(const CLI::App& app, const std::string& option);

// -o/--output FILE for the commands that write a job stream or record into a file. A value with
// "=" and no "/" is refused: it is almost always an `lp -o name=value` habit, not a file name.
CLI::Option* AddOutputOption(CLI::App& command, std::string& output, const std::string& help);

// A whole number as a person typed it, nothing when the text is not one.
std::optional<long> ParseNumber(const std::string& text);

}  // namespace marvo::cli
