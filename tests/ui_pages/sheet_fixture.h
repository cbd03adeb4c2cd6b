#pragma once
// The settings pages on a printer, opened on a sheet context the test holds: the test plays the
// printer interface library (it owns the context and its working record) and the user (through a
// driving front end), and reads the record, the dialogs and the message boxes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "common/install_layout.h"

#include "common/sheet_context.h"
#include "common/test_printer.h"
#include "pi/property_sheets.h"
#include "platform/dialog/sheet_host.h"
#include "support/driving_front_end.h"

namespace marvo::test {

// The settings record in 1208 stored bytes.
inline PrintSettings RecordOf(const std::vector<uint8_t>& bytes) {
  PrintSettings record;
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), kRecordSize));
  return record;
}

// A help folder with pages of the given context numbers and an index, and a browser (xdg-open,
// first on the PATH) that notes the address of each page it is asked to open. The settings library
// looks for xdg-open once per process: one such test a process, as ctest runs them.
class HelpBrowser {
 public:
  HelpBrowser(const std::filesystem::path& bin, std::initializer_list<int> pages) : noted_(bin / "opened") {
    namespace fs = std::filesystem;
    const fs::path help = install::InstalledFiles(install::Deliverable::MarvouiHelp).front();
    fs::create_directories(help);
    std::ofstream(help / "index.html") << "index";
    for (int page : pages) std::ofstream(help / (std::to_string(page) + ".html")) << page;
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" >> " << noted_ << "\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + getenv("PATH")).c_str(), 1);
  }
  // The addresses opened, one a line, once `count` have come (the browser starts apart from the
  // test), or what came within 5 seconds.
  std::string Opened(size_t count) const {
    std::string lines;
    for (int i = 0; i < 100; ++i) {
      std::ifstream in(noted_);
      lines.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n')) >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lines;
  }

 private:
  std::filesystem::path noted_;
};

class SheetTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    InstallMarvorc();
    context_ = pi::BuildContext(Printer(), nullptr);
    ASSERT_NE(context_, nullptr);
    context_->mode = kSheetDocument | kSheetWriteBack;
    context_->outputRecord = output_.data();
  }
  void TearDown() override { pi::DestroyContext(context_); }

  PrintSettings& Record() { return context_->record; }
  SheetContext& Context() { return *context_; }
  const std::vector<uint8_t>& Output() const { return output_; }

  // Shows the document pages; `act` is what the user does. The host's answer (OK, Cancel or error).
  intptr_t Show(std::function<void(dialog::PropertySheet&)> act) {
    front.drive = std::move(act);
    uint32_t result = 0;
    current_ = context_;
    return CommonPropertySheetUIW(nullptr, &Routine, 0, &result);
  }

  DrivingFrontEnd front;

 private:
  // The sheet routine, as the printer interface library's, on the test's context.
  static intptr_t Routine(dialog::SheetInfo* info, intptr_t param) {
    SheetContext* c = current_;
    switch (info->reason) {
      case dialog::kSheetInitialise:
        c->pfnComPropSheet = info->service;
        c->hComPropSheet = info->sheet;
        return UI_PropSheets(c) ? 1 : -1;
      case dialog::kSheetSetResult:
        info->result = reinterpret_cast<dialog::SheetResultInfo*>(param)->result;
        return 1;
      default:
        return 1;
    }
  }
  static inline SheetContext* current_ = nullptr;
  SheetContext* context_ = nullptr;
  std::vector<uint8_t> output_ = std::vector<uint8_t>(kRecordSize, 0);
};

}  // namespace marvo::test
