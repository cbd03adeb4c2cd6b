/*
 * Models the simulated printer's state as pages pass through it. PageReceived queues a job's pages
 * in memory_. Run starts them in order, first raising any planned fault whose page number matches,
 * and either prints each page at once or holds the front page until a deadline kPageTime away,
 * which the caller must pass back as now. Faults set error, no-answer or toner-low state, which
 * Continue, ClearFault and CancelJob undo. PrintFront optionally saves each page as a PBM file and
 * advances the counters that StatusRecord reports along with the rest of the state.
 */
#include "printer_model.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "common/status_record.h"

namespace marvo::sim {
namespace {

// One row per fault with its command-line name. code and detail are the error item StatusRecord
// reports while error_ holds that fault.
struct FaultInfo {
  Fault fault;
  std::string_view name;
  uint8_t code;    // error item reported while it lasts (0: none)
  uint8_t detail;
};

constexpr FaultInfo kFaults[] = {
    {Fault::PaperOut, "paper-out", 32, 0x80},     {Fault::Jam, "jam", 33, 0x83},
    {Fault::CoverOpen, "cover-open", 5, 0x80},    {Fault::TonerLow, "toner-low", 0, 0},
    {Fault::PaperMismatch, "paper-mismatch", 35, 0x80}, {Fault::Cancel, "cancel", 0, 0},
    {Fault::NoAnswer, "no-answer", 0, 0},       {Fault::EngineError, "engine-error", 1, 0x81},
};

// A linear search that returns null for any fault without a row, such as Fault::None; FaultName
// then gives "none".
const FaultInfo* Info(Fault fault) {
  for (const auto& f : kFaults) {
    if (f.fault == fault) return &f;
  }
  return nullptr;
}

// The printer's fixed identity, as its status records report it.
constexpr uint8_t kFirmware[] = {0x21, 0x13};        // 3.1.1.2
constexpr uint8_t kEngineFirmware[] = {0x10, 0x01};  // 1.0.0.1
constexpr uint8_t kMemory[] = {0x40, 0x00};          // 64 MB
constexpr uint8_t kProductDate[] = {14, 12, 26};     // day, month, year
constexpr uint8_t kBatch[] = {0x05, 0x00};
constexpr uint8_t kSerial[] = {'A', 'B', 12, 'C', 0x01, 0x00, 0x00, 0x00};
constexpr uint8_t kLifeMax = 100;

// The size code the printer reports for the paper code of a page setup record: its status
// record names papers from 128 (custom) up, in an order of its own.
uint8_t StatusPaperSize(uint8_t streamCode) {
  struct Row {
    uint8_t stream, status;
  };
  static constexpr Row kRows[] = {
      {0, 130},  {1, 129},  {2, 132},  {3, 133},  {6, 139},  {8, 140},  {10, 149}, {11, 134},
      {12, 152}, {14, 135}, {15, 136}, {16, 137}, {20, 142}, {21, 143}, {22, 144}, {23, 145},
      {24, 147}, {25, 148}, {26, 150}, {27, 151}, {28, 153}, {29, 154}, {30, 155}, {31, 156},
  };
  for (const Row& row : kRows) {
    if (row.stream == streamCode) return row.status;
  }
  return 128;  // a custom size, or a paper the printer does not know
}

// Writes the page whole or not at all: into a temporary file that takes the page's name once it is
// complete. Empty, or why it failed.
std::string WritePbm(const std::filesystem::path& file, const jobstream::Page& page) {
  // The page is written to the file name plus ".part" first, and only a complete write is renamed
  // to the final name, so a watcher never sees a half-written page.
  auto part = file;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary);
    out << "P4\n" << page.width << ' ' << page.height << '\n';
    // PBM P4 rows are packed into whole bytes: a page 4961 dots wide takes (4961 + 7) / 8 = 621
    // bytes per row.
    const size_t rowBytes = (page.width + 7) / 8;
    // The bitmap's own row stride comes from lineWidth in bits. Rows past the bitmap's end, or
    // rows when the stride is shorter than a PBM row, are written as zero bits, which PBM shows as
    // white.
    const size_t stride = page.lineWidth / 8;
    const std::vector<char> white(rowBytes, 0);
    for (uint32_t y = 0; y < page.height && out; ++y) {
      const size_t at = y * stride;
      if (stride >= rowBytes && at + rowBytes <= page.bitmap.size()) {
        out.write(reinterpret_cast<const char*>(page.bitmap.data() + at), static_cast<std::streamsize>(rowBytes));
      } else {
        out.write(white.data(), static_cast<std::streamsize>(rowBytes));
      }
    }
    // Closing before checking the stream makes its state cover the final flush as well.
    out.close();
    if (out) {
      std::error_code renamed;
      std::filesystem::rename(part, file, renamed);
      if (!renamed) return {};
      // Carries the rename's error into errno and falls through to the cleanup, which removes the
      // .part file.
      errno = renamed.value();
    }
  }
  // errno holds whatever the failed stream operation or rename left there. PrintFront zeroes it
  // beforehand, so a stale value is not reported.
  const std::string why = errno ? std::strerror(errno) : "write failed";
  std::error_code ignored;
  std::filesystem::remove(part, ignored);
  return why;
}

}  // namespace

std::string_view FaultName(Fault fault) {
  const FaultInfo* info = Info(fault);
  return info ? info->name : "none";
}

// Parses comma-separated items of the form name or name@page: "paper-out@2,jam@5" gives two plans.
// An item without @ keeps FaultPlan's default page. A trailing comma is harmless, but an empty
// item in the middle fails as an unknown fault named ''. On any failure, *error gets the message.
std::optional<std::vector<FaultPlan>> ParseFaultPlans(std::string_view text, std::string* error) {
  std::vector<FaultPlan> plans;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const size_t at = item.find('@');
    const std::string_view name = item.substr(0, at);
    FaultPlan plan;
    for (const auto& f : kFaults) {
      // There is no break, but the names are distinct, so at most one row matches.
      if (f.name == name) plan.fault = f.fault;
    }
    if (plan.fault == Fault::None) {
      *error = "unknown fault '" + std::string(name) +
               "' (paper-out, jam, cover-open, toner-low, paper-mismatch, cancel, no-answer, engine-error)";
      return std::nullopt;
    }
    if (at != std::string_view::npos) {
      const std::string page(item.substr(at + 1));
      char* end = nullptr;
      const unsigned long n = std::strtoul(page.c_str(), &end, 10);
      // *end rejects trailing text such as "2x". strtoul turns "-1" into a huge value, so the
      // upper bound rejects that too.
      if (page.empty() || *end || n == 0 || n > 65535) {
        *error = "bad page number in '" + std::string(item) + "'";
        return std::nullopt;
      }
      plan.page = static_cast<uint32_t>(n);
    }
    plans.push_back(plan);
  }
  return plans;
}

// raised_ holds one flag per plan and is never reset by JobStarted, so each planned fault fires at
// most once over the simulator's life, not once per job.
Printer::Printer(Options options, EventLog& log)
    : options_(std::move(options)), log_(log), raised_(options_.faults.size(), false) {}

void Printer::JobStarted() {
  jobPages_ = 0;
  currentPage_ = 0;
  printerCancelled_ = false;
  log_.Line("job-start");
}

// jobPages_ counts every page, including pages dropped after a printer-side cancel, so page
// numbers keep matching the job stream and the fault plans; only pages before such a cancel are
// queued.
void Printer::PageReceived(const jobstream::Page& page) {
  ++jobPages_;
  if (printerCancelled_) return;
  log_.Line("page-received", "page=" + std::to_string(jobPages_) + " width=" + std::to_string(page.width) +
                                 " height=" + std::to_string(page.height) +
                                 (page.setup ? " dpi=" + std::to_string(page.setup->xDpi) : ""));
  memory_.push_back({jobPages_, page});
}

void Printer::JobEnded() {
  log_.Line("job-end", "pages=" + std::to_string(jobPages_));
  printerCancelled_ = false;
}

// Continue ends only a paper mismatch; in any other state it is logged as ignored.
void Printer::Continue() {
  if (error_ != Fault::PaperMismatch) {
    log_.Line("continue", "ignored=1");
    return;
  }
  error_ = Fault::None;
  log_.Line("continue");
}

void Printer::CancelJob(std::string_view how) {
  memory_.clear();
  printingUntil_.reset();
  printerCancelled_ = false;
  log_.Line("job-cancelled", "by=" + std::string(how));
}

void Printer::ClearFault() {
  // Names the condition being cleared in order of precedence: an error first, then no-answer, then
  // toner-low. Toner is refilled to 100 only when it was low.
  const Fault was = error_ != Fault::None ? error_ : silent_ ? Fault::NoAnswer : tonerLow_ ? Fault::TonerLow : Fault::None;
  error_ = Fault::None;
  silent_ = false;
  if (tonerLow_) toner_ = 100;
  tonerLow_ = false;
  log_.Line("fault-cleared", "kind=" + std::string(FaultName(was)));
}

void Printer::Raise(Fault fault, uint32_t page) {
  log_.Line("fault", "kind=" + std::string(FaultName(fault)) + " page=" + std::to_string(page));
  switch (fault) {
    case Fault::TonerLow:
      tonerLow_ = true;
      toner_ = 8;
      break;
    case Fault::NoAnswer: silent_ = true; break;
    case Fault::Cancel:
      printerCancelled_ = true;
      // Discards the queued pages. PageReceived then drops later pages until JobStarted, JobEnded
      // or CancelJob clears the flag.
      memory_.clear();
      break;
    // All remaining faults, among them paper-out, jam, cover-open, paper-mismatch and
    // engine-error, are held in error_.
    default: error_ = fault; break;
  }
}

bool Printer::PrintFront() {
  // Expects memory_ to hold a page; Run calls this only while a page is queued.
  const QueuedPage& queued = memory_.front();
  std::string details = "page=" + std::to_string(queued.jobPage);
  if (!options_.pagesDir.empty()) {
    char name[32];
    // Files are numbered by printedTotal_, so the numbering runs on across jobs, and a failed
    // write leaves the number for the next page.
    std::snprintf(name, sizeof(name), "page-%03u.pbm", printedTotal_ + 1);
    const auto file = options_.pagesDir / name;
    errno = 0;
    if (const std::string failed = WritePbm(file, queued.page); !failed.empty()) {
      log_.Line("page-failed", details + " file=" + file.string() + " error=\"" + failed + "\"");
      // After a failed write, the page stays at the front of the queue and an engine error is
      // raised.
      Raise(Fault::EngineError, queued.jobPage);
      return false;
    }
    details += " file=" + file.string();
  }
  ++printedTotal_;
  ++lifeCounter_;
  ++engineCount_;
  // Removes one toner step per ten printed pages and never goes below 1: the 10th and 20th pages
  // take a level t down to t − 2.
  if (toner_ > 1 && printedTotal_ % 10 == 0) --toner_;
  log_.Line("page-printed", details);
  memory_.pop_front();
  return true;
}

// Returns the deadline of the page in progress, or nothing when no page is in progress; the caller
// should call again at or after that time. It first finishes a page whose deadline has passed,
// then starts queued pages until one is held for real speed, the queue empties, or the printer is
// stopped or cancelled.
std::optional<Printer::Clock::time_point> Printer::Run(Clock::time_point now) {
  if (printingUntil_ && now >= *printingUntil_) {
    printingUntil_.reset();
    PrintFront();
  }
  while (!printingUntil_ && !memory_.empty() && !Stopped() && !printerCancelled_) {
    QueuedPage& next = memory_.front();
    for (size_t i = 0; i < options_.faults.size(); ++i) {
      // Matches on the job's page number, so a plan for page 2 fires on the first job that reaches
      // its second page.
      if (!raised_[i] && options_.faults[i].page == next.jobPage) {
        raised_[i] = true;
        Raise(options_.faults[i].fault, next.jobPage);
      }
    }
    // If a fault just raised leaves the printer stopped or cancelled, this page stays queued and
    // does not become the current page.
    if (Stopped() || printerCancelled_) break;
    currentPage_ = next.jobPage;
    if (next.page.setup) {
      paperSize_ = StatusPaperSize(next.page.setup->paperCode);
      // Sets the top bit and keeps the low seven bits of the media code.
      paperType_ = static_cast<uint8_t>(0x80 | (next.page.setup->mediaCode & 0x7F));
    }
    if (options_.realSpeed) {
      printingUntil_ = now + kPageTime;
    } else {
      PrintFront();
    }
  }
  return printingUntil_;
}

std::vector<uint8_t> Printer::StatusRecord() const {
  namespace sr = status_record;
  // A cancel outranks a stop, which outranks printing; a page in progress or still queued counts
  // as printing.
  uint8_t state = sr::state::kReady;
  if (printerCancelled_) {
    state = sr::state::kJobCancel;
  } else if (Stopped()) {
    state = sr::state::kError;
  } else if (printingUntil_ || !memory_.empty()) {
    state = sr::state::kPrinting;
  }
  sr::Builder r(state);
  // Faults whose code is 0 add no error item; toner-low is reported by the next line instead.
  if (const FaultInfo* info = Info(error_); info && info->code) r.Error(info->code, info->detail);
  if (tonerLow_) r.Error(sr::kTonerLowCode, sr::kTonerLowDetail);
  r.Number(sr::tag::kLifeCounter, lifeCounter_, 3);
  // The engine count: three 7-bit groups, then its top three bits in the fourth byte's bits 4 to 6.
  const uint8_t engineTop = static_cast<uint8_t>(((engineCount_ >> 21) & 0x07) << 4);
  std::vector<uint8_t> engine;
  for (int i = 0; i < 3; ++i) engine.push_back(static_cast<uint8_t>((engineCount_ >> (7 * i)) & 0x7F));
  engine.push_back(engineTop);
  r.Item(sr::tag::kEngineCount, engine);
  r.Item(sr::tag::kFirmwareVersion, kFirmware)
      .Item(sr::tag::kMemorySize, kMemory)
      .Item(sr::tag::kProductDate, kProductDate)
      .Item(sr::tag::kProductBatch, kBatch)
      .Item(sr::tag::kEngineFirmware, kEngineFirmware)
      .Item(sr::tag::kTonerRemain, {toner_})
      .Item(sr::tag::kSerialNumber, kSerial)
      .Item(sr::tag::kLifeMax, {kLifeMax});
  // The page item appears once a page has been started. The paper item appears once a started page
  // carried a page setup record.
  if (currentPage_) r.Number(sr::tag::kPage, currentPage_, 2);
  if (paperSize_) r.Item(sr::tag::kPaper, {paperSize_, paperType_});
  // Full at kJobMemoryPages queued pages or more; empty only when nothing is queued and no page is
  // printing.
  const uint8_t memory = memory_.size() >= kJobMemoryPages    ? sr::kJobMemoryFull
                         : memory_.empty() && !printingUntil_ ? sr::kJobMemoryEmpty
                                                              : sr::kJobMemoryInUse;
  r.Item(sr::tag::kJobMemory, {memory});
  return r.Bytes();
}

}  // namespace marvo::sim
