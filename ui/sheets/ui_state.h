#pragma once
// The settings library's working state while a sheet is open, reached through the sheet context's
// `uiState`: made by UI_PropSheets and freed when the sheet's last page is released.
#include <filesystem>

#include "platform/resources.h"
#include "ui/named_settings/named_settings.h"
#include "ui/paper/custom_paper_table.h"

namespace marvo::ui {

struct UiState {
  UiState(platform::ResourceLibrary marvorc, NamedSettings names)
      : marvorc(std::move(marvorc)), names(std::move(names)) {}

  void* module = nullptr;  // this library's own handle
  platform::ResourceLibrary marvorc;
  std::filesystem::path help;  // the help folder; empty when help is not installed
  NamedSettings names;
  // The printer's custom papers, as the Paper page and the custom paper dialog list them.
  CustomPaperTable customPapers;
  // While a page fills its controls from the record, their notifications change nothing.
  bool initialising = false;
};

}  // namespace marvo::ui
