/*
 * Turns the stored choice code back into minutes by matching its text to each choice's decimal
 * code; an unmatched code gives 5.
 */
#include "driver/sleep_time.h"

#include "base/utf16.h"
#include "common/print_settings.h"
#include "driver/settings_file.h"

namespace marvo::driver {

uint8_t SleepTimeMinutes() {
  const auto text = ReadSettingsKey(u"Sleep Time");
  if (!text) return 0;
  for (const SleepTimeChoice& choice : kSleepTimeChoices) {
    if (*text == Utf8ToUtf16(std::to_string(choice.code))) return choice.minutes;
  }
  return 5;
}

}  // namespace marvo::driver
