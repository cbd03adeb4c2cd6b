/*
 * Returns the folder of the link target of /proc/self/exe, or the current working folder when that
 * link cannot be read.
 */
#include "platform/despooler/program_folder.h"

namespace marvo::despooler {

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path(ec) : self.parent_path();
}

}  // namespace marvo::despooler
