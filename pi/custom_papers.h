#pragma once
// The custom paper operations the settings pages call back for: list, add, delete and change the
// printer's custom papers. Each finds the printer's name behind the handle and opens the printer
// again by name, with administer access when the caller has it (changes need it), else use access.
#include <cstdint>
#include <optional>
#include <span>

#include "common/custom_paper_store.h"

namespace marvo::pi {

// Reports the number of stored papers and their size as exchange records (count x 76 bytes); with
// `out`, also converts them into it, as many as it holds. An absent store is a success with 0.
// False with count -1 when the printer's name cannot be found, with count 0 when the printer cannot
// be opened or its store read.
bool EnumCustomPapers(HANDLE printer, std::optional<std::span<CustomPaperExchange>> out, uint32_t& bytes,
                      int32_t& count);
// Stores a new paper after the existing ones with the first free code from 272, which it returns in
// `code` and in the paper's code field.
bool AddCustomPaper(HANDLE printer, CustomPaperExchange& paper, uint32_t& code);
// Removes the first stored paper of the same name (exactly) and writes the store back, unchanged when
// no name matches. An empty store fails without writing.
bool DeleteCustomPaper(HANDLE printer, const CustomPaperExchange& paper);
// Gives every stored paper of the same name the paper's size and code (the code lookups use and the
// name stay) and writes the store back. An empty store fails without writing.
bool UpdateCustomPaper(HANDLE printer, const CustomPaperExchange& paper);

}  // namespace marvo::pi
