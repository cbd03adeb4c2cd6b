#pragma once
// Where the running program and each loaded library live, as GetModuleFileName answers: the one
// answer to "the folder of this program / this library", through which a deliverable finds the
// files installed or built beside it.
#include <filesystem>

namespace marvo::platform {

// The running program's file.
std::filesystem::path ProgramFile();
// The file of the program or library whose code holds `address`: given one of a library's own
// functions, where that library was loaded from. Empty when no loaded file holds the address.
std::filesystem::path ModuleFile(const void* address);

}  // namespace marvo::platform
