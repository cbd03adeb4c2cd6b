#pragma once
// The status monitor's logic with its services faked: a message loop that the test turns by hand
// (posted messages, timer ticks), a front end that records what it was asked to do, and the
// spooler and exchange file of a fresh root with the default printer on its USB-style port.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "base/utf16.h"
#include "lm/exchange/exchange_codec.h"
#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_monitor.h"
#include "platform/profile.h"
#include "platform/spooler/spooler.h"
#include "setup/registration.h"
#include "statusmon/model/sm_texts.h"
#include "statusmon/program/status_monitor.h"
#include "support/temp_root.h"

namespace marvo::statusmon::test {

struct FakeHost : Host {
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::deque<Message> posted;
  std::map<UINT_PTR, UINT> timers;
  uint32_t slept = 0;
  bool quit = false;
  LocalTime now{2024, 3, 9, 14, 5, 7, 20};

  void PostToSelf(UINT message, WPARAM wParam, LPARAM lParam) override { posted.push_back({message, wParam, lParam}); }
  void SetTimer(UINT_PTR id, UINT ms) override { timers[id] = ms; }
  void KillTimer(UINT_PTR id) override { timers.erase(id); }
  void Sleep(uint32_t ms) override { slept += ms; }
  LocalTime Now() override { return now; }
  void Quit() override { quit = true; }
};

struct FakeDesktop : Desktop {
  int opened = 0, raised = 0, minimised = 0, closed = 0, beeps = 0, abouts = 0, withdrawn = 0;
  std::vector<std::u16string> messageBoxes, notifications;
  WindowState shown;

  void OpenWindow() override { ++opened; }
  void BringToFront() override { ++raised; }
  void Minimise() override { ++minimised; }
  void CloseWindow() override { ++closed; }
  void Show(const WindowState& state) override { shown = state; }
  void Beep() override { ++beeps; }
  void Notify(std::u16string_view summary, std::u16string_view) override { notifications.emplace_back(summary); }
  void Withdraw() override { ++withdrawn; }
  void MessageBox(std::u16string_view text, std::u16string_view) override { messageBoxes.emplace_back(text); }
  void About() override { ++abouts; }
};

struct FakeLock : Lock {
  bool takenElsewhere = false;
  bool Take(uint32_t) override { return !takenElsewhere; }
  void Release() override {}
};

struct FakeInfoPage : InfoPagePrinter {
  std::vector<std::u16string> printed;
  void Print(std::u16string_view printer) override { printed.emplace_back(printer); }
};

inline constexpr char16_t kPrinter[] = u"Olvane Marvo";

class MonitorTest : public marvo::test::RootTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registration::EnsureDefaultPrinter());
    ASSERT_TRUE(exchange::EnsureFolders());
    // The language monitor names the printer at the job start.
    SetExchange(exchange::kPrinterInformation, exchange::key::kPrinterName, exchange::EncodePrinterName(kPrinter));
  }

  // Starts the program's logic as the language monitor or the user would.
  void Start(bool byMonitor) {
    monitor_ = std::make_unique<StatusMonitor>(StatusMonitor::Services{host_, desktop_, lock_, infoPage_}, byMonitor);
    if (!byMonitor) {
      ASSERT_TRUE(StatusMonitor::ChooseUserPrinter());
    }
    monitor_->OnCreate();
    Pump();
  }

  // Delivers the posted messages as the message loop does, the ones they post in turn included.
  void Pump() {
    while (!host_.posted.empty() && !host_.quit) {
      const auto m = host_.posted.front();
      host_.posted.pop_front();
      Dispatch(m.message, m.wParam, m.lParam);
    }
  }
  void Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LM_STATUS) monitor_->OnStatus(wParam, lParam);
    if (message == WM_SM_OFFLINE) monitor_->OnOffline();
    if (message == WM_LM_JOBEND) monitor_->OnJobEnd();
    if (message == WM_SM_RAISE) monitor_->OnRaise();
    if (message == WM_TIMER) monitor_->OnTimer(wParam);
  }
  // The language monitor posts a status.
  void Status(uint32_t lParam) {
    host_.posted.push_back({WM_LM_STATUS, kFromLanguageMonitor, static_cast<LPARAM>(lParam)});
    Pump();
  }
  // `count` ticks of a running timer.
  void Tick(UINT_PTR id, int count = 1) {
    for (int i = 0; i < count && !host_.quit; ++i) {
      ASSERT_TRUE(host_.timers.count(id)) << "timer " << id << " is not running";
      Dispatch(WM_TIMER, id, 0);
      Pump();
    }
  }
  void Click(int id) {
    monitor_->OnButton(id);
    Pump();
  }

  static void SetExchange(const char* section, const char* key, const std::string& value) {
    ASSERT_TRUE(exchange::FileAccess().WriteKey(section, key, value));
  }
  static std::string Exchange(const char* section, const char* key) {
    return exchange::FileAccess().ReadText(section, key, "");
  }
  static uint32_t SpoolerStatus() {
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
    const auto info = spooler::GetPrinterInfo2(printer);
    ClosePrinter(printer);
    return info ? info->status : 0xFFFFFFFF;
  }
  static void SetAttributes(uint32_t set, uint32_t clear) {
    HANDLE printer = nullptr;
    const PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, &admin));
    auto info = spooler::GetPrinterInfo2(printer);
    ASSERT_TRUE(info);
    info->attributes = (info->attributes | set) & ~clear;
    ASSERT_TRUE(spooler::SetPrinterInfo2(printer, *info));
    ClosePrinter(printer);
  }
  // Puts a job into the printer's queue, as an application's print would.
  static uint32_t QueueJob(std::u16string document) {
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    const uint32_t id = StartDocPrinterW(printer, 1, reinterpret_cast<const uint8_t*>(&info));
    const char data[] = "job";
    uint32_t written = 0;
    EXPECT_TRUE(id && WritePrinter(printer, data, sizeof data, &written) && EndDocPrinter(printer));
    ClosePrinter(printer);
    return id;
  }

  const WindowState& Shown() const { return desktop_.shown; }

  FakeHost host_;
  FakeDesktop desktop_;
  FakeLock lock_;
  FakeInfoPage infoPage_;
  std::unique_ptr<StatusMonitor> monitor_;
};

}  // namespace marvo::statusmon::test
