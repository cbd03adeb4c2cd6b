#pragma once
// The settings options of `marvo print`: which there are, and how each sets the print settings
// record. A value out of range is refused with an error naming the option and what it takes.
#include <CLI/CLI.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/paper_list.h"
#include "common/print_settings.h"

namespace marvo::cli {

// Declares the settings options on a command (--settings, --paper, ... --watermark-style), with their
// help and the choices and ranges each accepts.
void AddSettingsOptions(CLI::App& command);

// The record a job is printed with: the factory defaults for the driver, the printer's default
// record merged over them, the --settings record merged over that, then each option given; its
// paper is checked against the printer's paper list. Throws std::runtime_error on a paper the
// printer lacks, options that exclude each other or an unreadable --settings file.
PrintSettings BuildSettings(const CLI::App& args, std::u16string_view driverName, std::span<const uint8_t> printerDefault,
                            const std::vector<PaperEntry>& papers);

// The same record from option words as another front end gathers them ({"--paper", "A4",
// "--collate"}), read by the same options; a word they do not take throws std::runtime_error too.
PrintSettings BuildSettings(const std::vector<std::string>& words, std::u16string_view driverName,
                            std::span<const uint8_t> printerDefault, const std::vector<PaperEntry>& papers);

}  // namespace marvo::cli
