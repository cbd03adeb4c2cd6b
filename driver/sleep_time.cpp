#include "driver/sleep_time.h"

#include "driver/settings_file.h"

namespace marvo::driver {

uint8_t SleepTimeMinutes() {
  const auto text = ReadSettingsKey(u"Sleep Time");
  if (!text) return 0;
  if (*text == u"5") return 0;
  if (*text == u"6") return 3;
  if (*text == u"2") return 5;
  if (*text == u"3") return 15;
  if (*text == u"4") return 30;
  return 5;
}

}  // namespace marvo::driver
