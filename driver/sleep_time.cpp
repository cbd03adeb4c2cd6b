#include "driver/sleep_time.h"

#include "platform/known_folders.h"
#include "platform/profile.h"

namespace marvo::driver {

uint8_t SleepTimeMinutes() {
  using platform::Folder;
  const auto file = platform::JoinWinPath(platform::KnownFolder(Folder::CommonAppData),
                                          "\\Olvane\\Marvo\\MarvoSettings.dat");
  const auto text = profile::Read(file, u"Settings Command", u"Sleep Time");
  if (!text || text->empty()) return 0;
  if (*text == u"5") return 0;
  if (*text == u"6") return 3;
  if (*text == u"2") return 5;
  if (*text == u"3") return 15;
  if (*text == u"4") return 30;
  return 5;
}

}  // namespace marvo::driver
