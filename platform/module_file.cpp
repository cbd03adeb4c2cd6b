#include "platform/module_file.h"

#include <dlfcn.h>
#include <sys/auxv.h>

namespace marvo::platform {
namespace fs = std::filesystem;

fs::path ProgramFile() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self;
}

fs::path ModuleFile(const void* address) {
  Dl_info module{};
  if (!address || !dladdr(address, &module) || !module.dli_fname) return {};
  // The loader names the program itself by the word it was started with, which may be relative;
  // its program headers lie in the program's own mapping.
  Dl_info program{};
  const auto* headers = reinterpret_cast<const void*>(getauxval(AT_PHDR));
  if (headers && dladdr(headers, &program) && program.dli_fbase == module.dli_fbase) return ProgramFile();
  std::error_code error;
  const fs::path file = fs::weakly_canonical(module.dli_fname, error);
  return error ? fs::path(module.dli_fname).lexically_normal() : file;
}

}  // namespace marvo::platform
