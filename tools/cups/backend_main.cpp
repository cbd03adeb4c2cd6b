// marvo-cups-backend: CUPS's backend for the Olvane Marvo (installed as the backend "marvo").
// Without arguments it lists the printers it finds. For a job it sends the job stream through the
// printer's language monitor, Marvolm, to the printer the device URI names, as the spooler does:
// the monitor paces the job on the printer's status, holds it for the manual-duplex turn-over and
// for errors the user can continue, and aborts it on the printer when CUPS cancels it. What the
// printer reports shows in CUPS as printer-state-reasons, a printer-state-message and the toner
// level.
//
//   marvo-cups-backend                                      (lists devices)
//   marvo-cups-backend job-id user title copies options [file]   (DEVICE_URI names the printer)
#include <cups/backend.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "base/error_text.h"
#include "base/utf16.h"
#include "lm/exchange/exchange_file.h"
#include "platform/ports/port_table.h"
#include "platform/spooler/spooler.h"
#include "setup/registration.h"
#include "tools/cups/device_uri.h"
#include "tools/cups/monitor_tap.h"
#include "tools/cups/printer_state.h"
#include "tools/cups/service_root.h"
#include "tools/despooler/job_sender.h"

namespace {

using namespace marvo;

volatile sig_atomic_t g_cancelled = 0;
void OnTerminate(int) { g_cancelled = 1; }

std::mutex g_lines;
void Line(const std::string& line) {
  std::lock_guard lock(g_lines);
  std::cerr << line << std::endl;
}

int Fail(const std::string& why, int code) {
  Line("ERROR: " + why);
  return code;
}

// The backend is a service: outside every user's session and without a terminal, so the monitor
// takes the relay route, which the backend serves itself.
void LeaveSession() {
  unsetenv("XDG_SESSION_ID");
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;
  ::ioctl(tty, TIOCNOTTY);
  ::close(tty);
}

uint32_t Number(const char* text) {
  uint32_t n = 0;
  const std::string_view s(text);
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  return error == std::errc() && end == s.data() + s.size() ? n : 0;
}

int ListDevices() {
  for (const auto& device : cups::FindDevices()) std::cout << cups::DeviceLine(device) << '\n';
  return CUPS_BACKEND_OK;
}

// The toner as the monitor leaves it in the exchange file.
void ReportToner(cups::PrinterState& state) {
  exchange::FileAccess file;
  const int32_t remaining = file.ReadInt(exchange::kJobInformation, exchange::key::kTonerRemain, -1);
  state.Toner(remaining < 0 ? std::nullopt : std::optional<int>(remaining),
              file.ReadInt(exchange::kLmPrinterStatus, exchange::key::kTonerLow, 0) == 1);
}

int SendJob(int argc, char** argv) {
  const char* uri = std::getenv("DEVICE_URI");
  if (!uri || !*uri) uri = argv[0];
  std::string why;
  const auto port = cups::ParseDeviceUri(uri, &why);
  if (!port) return Fail(why, CUPS_BACKEND_STOP);
  cups::EnterServiceRoot();
  if (!cups::ServiceReady(&why)) return Fail(why, CUPS_BACKEND_STOP);
  HANDLE printer = nullptr;
  const std::u16string printerName(registration::kPrinterName);
  if (!OpenPrinterW(printerName.c_str(), &printer, nullptr)) {
    return Fail("cannot open the printer: " + LastErrorText(), CUPS_BACKEND_STOP);
  }
  const auto driver = spooler::GetPrinterDriver(printer);
  ClosePrinter(printer);
  if (!driver) return Fail("cannot read the printer's driver: " + LastErrorText(), CUPS_BACKEND_STOP);
  if (!port->target.empty() && !ports::SetPortTarget(port->portName, port->target)) {
    return Fail("cannot bind the port " + Utf16ToUtf8(port->portName) + " to " + port->target + ": " + LastErrorText(),
                CUPS_BACKEND_FAILED);
  }

  cups::PrinterState state(Line);
  const auto tap = cups::MonitorTap::Start(state, &why);
  if (!tap) return Fail(why, CUPS_BACKEND_FAILED);
  const bool fromFile = argc == 7;
  const despooler::JobToSend job{Number(argv[1]),     printerName, port->portName,
                                 driver->monitorName,  Utf8ToUtf16(argv[3]),
                                 fromFile ? argv[6] : "standard input", fromFile ? -1 : 0};
  despooler::SendWatch watch;
  watch.steer = [&] {
    ReportToner(state);
    return g_cancelled ? despooler::Steer::Stop : despooler::Steer::Go;
  };
  // A job stream given as a file (a queue without the filter) is printed as many times as asked.
  const uint32_t copies = fromFile ? std::max<uint32_t>(1, Number(argv[4])) : 1;
  despooler::SendResult sent = despooler::SendResult::Sent;
  for (uint32_t copy = 0; copy < copies && sent == despooler::SendResult::Sent; ++copy) {
    Line("INFO: Sending the job to the printer");
    sent = despooler::SendJob(job, watch, &why);
  }
  ReportToner(state);
  state.JobEnded();
  if (sent == despooler::SendResult::Failed) return Fail(why, CUPS_BACKEND_FAILED);
  if (sent == despooler::SendResult::Stopped) return CUPS_BACKEND_OK;  // cancelled in CUPS, aborted on the printer
  if (state.CancelledByPrinter()) return Fail("the printer cancelled the job", CUPS_BACKEND_CANCEL);
  if (state.TransferFailed()) return Fail("the printer did not take the job's data", CUPS_BACKEND_FAILED);
  return CUPS_BACKEND_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return ListDevices();
  if (argc < 6 || argc > 7) {
    std::cerr << "Usage: " << argv[0] << " job-id user title copies options [file]\n";
    return CUPS_BACKEND_FAILED;
  }
  // The backend's stdout reaches no printer; the libraries' traces go to the log with the rest.
  ::dup2(2, 1);
  // The shared exchange file is rewritten whole by whoever changes a key, keeping the mode it has:
  // it must be readable by every user from the start (CUPS gives backends the umask 077).
  ::umask(022);
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  LeaveSession();
  return SendJob(argc, argv);
}
