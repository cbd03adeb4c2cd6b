#pragma once
// A small command-line reader for the marvo commands: long options as "--name value" or
// "--name=value", the short form "-o value", flags without a value, and positional words.
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace marvo::cli {

class Args {
 public:
  // valued: options that take a value (e.g. {"-o", "--paper"}); flags: options that do not.
  // Anything else that starts with "-" is an error, reported by Error().
  Args(std::span<const std::string> words, const std::set<std::string>& valued, const std::set<std::string>& flags);

  // The first problem met while reading, empty when there was none.
  const std::string& Error() const { return error_; }
  const std::vector<std::string>& Positional() const { return positional_; }
  bool Has(const std::string& option) const { return values_.count(option) != 0 || flags_.count(option) != 0; }
  // The value of an option given with a value (the last one when repeated).
  std::optional<std::string> Value(const std::string& option) const;
  // Reads an option's value as an integer in [min, max]; sets Error() and returns nothing when the
  // value is not a whole number in range.
  std::optional<long> Int(const std::string& option, long min, long max);

 private:
  std::map<std::string, std::string> values_;
  std::set<std::string> flags_;
  std::vector<std::string> positional_;
  std::string error_;
};

}  // namespace marvo::cli
