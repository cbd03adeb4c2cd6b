// Reads arbitrary bytes as a profile (ini) file, as every text table and shared file is read, and
// writes a key into it: the key written must read back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "fuzz/private_folder.h"
#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace profile = marvo::profile;
  static marvo::fuzz::PrivateFolder folder;
  const std::filesystem::path file = folder.Path() / "fuzz.ini";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

  const auto sections = profile::SectionNames(file);
  for (const auto& section : sections)
    for (const auto& key : profile::KeyNames(file, section)) (void)profile::Read(file, section, key);
  if (!profile::Write(file, u"Button Event", u"ContinueGo", u"1")) __builtin_trap();
  if (profile::Read(file, u"button event", u"continuego") != u"1") __builtin_trap();
  return 0;
}
