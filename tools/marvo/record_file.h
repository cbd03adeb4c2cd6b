#pragma once
// Settings records kept in files, as the marvo commands read them: a file is taken only when it is
// a device mode whose header describes exactly the bytes it holds. Failures throw
// std::runtime_error naming the file and what is wrong with it.
#include <cstdint>
#include <string>
#include <vector>

#include "common/print_settings.h"

namespace marvo::cli {

// A device mode of any version.
std::vector<uint8_t> ReadRecord(const std::string& file);
// A current 1208-byte settings record.
PrintSettings ReadCurrentRecord(const std::string& file);

}  // namespace marvo::cli
