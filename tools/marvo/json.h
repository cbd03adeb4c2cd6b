#pragma once
// The commands' --json output, through nlohmann-json.
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

namespace marvo::cli {

using Json = nlohmann::ordered_json;

// Writes the value indented, one line at the end. Bytes that are not UTF-8 (say, text from a
// damaged job stream) become U+FFFD, so the output always parses.
void WriteJson(std::ostream& out, const Json& value);

// A value that may be missing: null when it is.
template <typename T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace marvo::cli
