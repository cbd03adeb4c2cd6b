#pragma once
// The settings options of `marvo print`: which there are, and how each sets the print settings
// record. A value out of range is refused with an error naming the option and what it takes.
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "args.h"
#include "common/paper_list.h"
#include "common/print_settings.h"

namespace marvo::cli {

// The options that take a value / the flags (--settings included; it is read by BuildSettings).
const std::set<std::string>& SettingsValueOptions();
const std::set<std::string>& SettingsFlagOptions();

// The record a job is printed with: the factory defaults for the driver, the printer's default
// record merged over them, the --settings record merged over that, then each option given; its
// paper is checked against the printer's paper list. Throws std::runtime_error on a bad option
// value or an unreadable --settings file.
PrintSettings BuildSettings(Args& args, std::u16string_view driverName, std::span<const uint8_t> printerDefault,
                            const std::vector<PaperEntry>& papers);

}  // namespace marvo::cli
