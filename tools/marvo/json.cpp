/*
 * Writes a JSON value indented by two spaces, with invalid UTF-8 replaced.
 */
#include "json.h"

namespace marvo::cli {

void WriteJson(std::ostream& out, const Json& value) {
  out << value.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace marvo::cli
