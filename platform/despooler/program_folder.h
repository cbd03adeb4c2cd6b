#pragma once
// The folder the running program lives in: where the programs installed beside it are found, and
// whose sibling "lib" holds the libraries built with it.
#include <filesystem>

namespace marvo::despooler {

std::filesystem::path ProgramFolder();

}  // namespace marvo::despooler
