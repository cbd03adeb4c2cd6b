#include "driver/job_stream_queue.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>
#include <thread>

#include "base/last_error.h"
#include "driver/busy_flag.h"
#include "driver/device_state.h"
#include "driver/job_stream_writer.h"
#include "driver/surface_setup.h"

namespace marvo::driver {

namespace {

constexpr unsigned kMostPagesInFlight = 2;
constexpr char kPagesInFlightVariable[] = "MARVO_PAGES_IN_FLIGHT";

// The printer's write: done only when it took every byte.
bool WriteOnPrinter(DeviceState& s, std::span<const uint8_t> bytes) {
  if (!s.write) return false;
  uint32_t written = 0;
  return s.write(bytes, written) && written == bytes.size();
}

}  // namespace

unsigned PagesInFlight() {
  if (const char* value = std::getenv(kPagesInFlightVariable)) {
    unsigned pages = 0;
    const char* end = value + std::strlen(value);
    if (const auto [at, ec] = std::from_chars(value, end, pages); ec == std::errc() && at == end && at != value) {
      return pages;
    }
  }
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostPagesInFlight);
}

// A page being encoded. Its worker touches only the page's own lines, data and sum, and is
// joined before the calling thread reads them.
struct JobStreamQueue::Page {
  CollectedPage lines;
  RasterShape shape;
  std::vector<uint8_t> data;
  uint16_t sum = 0;
  bool encoded = false;
  std::atomic<bool> done{false};
  std::thread worker;

  Page(CollectedPage page, const RasterShape& s) : lines(std::move(page)), shape(s) {}
  ~Page() { Join(); }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  void Encode() {
    encoded = EncodePage(lines, data);
    if (encoded) sum = DataSum(0, data);
    lines = {};  // the page's memory goes back as soon as it is encoded
    done.store(true, std::memory_order_release);
  }
  void Join() {
    if (worker.joinable()) worker.join();
  }
};

// One write in the queue: a page's raster, a page's trailer, or bytes written behind them.
struct JobStreamQueue::Entry {
  std::shared_ptr<Page> page;
  bool trailer = false;
  uint16_t coverage = 0;
  std::vector<uint8_t> bytes;

  static Entry Raster(std::shared_ptr<Page> page) {
    Entry e;
    e.page = std::move(page);
    return e;
  }
  static Entry Trailer(std::shared_ptr<Page> page, uint16_t coverage) {
    Entry e = Raster(std::move(page));
    e.trailer = true;
    e.coverage = coverage;
    return e;
  }
  static Entry Bytes(std::span<const uint8_t> bytes) {
    Entry e;
    e.bytes.assign(bytes.begin(), bytes.end());
    return e;
  }
};

JobStreamQueue::JobStreamQueue() = default;
JobStreamQueue::~JobStreamQueue() { Discard(); }
JobStreamQueue::JobStreamQueue(JobStreamQueue&&) noexcept = default;
JobStreamQueue& JobStreamQueue::operator=(JobStreamQueue&&) noexcept = default;

bool JobStreamQueue::Refuse() const {
  SetLastError(error_);
  return false;
}

bool JobStreamQueue::Stop() {
  error_ = GetLastError();
  if (error_ == ERROR_SUCCESS) error_ = ERROR_WRITE_FAULT;
  Discard();
  stopped_ = true;
  return Refuse();
}

bool JobStreamQueue::Write(DeviceState& s, std::span<const uint8_t> bytes) {
  if (stopped_) return Refuse();
  if (!Drain(s, std::numeric_limits<size_t>::max())) return false;
  if (entries_.empty()) return WriteOnPrinter(s, bytes);
  try {
    entries_.push_back(Entry::Bytes(bytes));
  } catch (const std::bad_alloc&) {
    // No room to keep the bytes: they go out once everything before them has.
    return Finish(s) && WriteOnPrinter(s, bytes);
  }
  return true;
}

bool JobStreamQueue::AddPage(DeviceState& s, CollectedPage lines, const RasterShape& shape) {
  if (stopped_) return Refuse();
  // The pages waiting for their encoding hold no more memory than the device's band budget.
  const uint64_t fit = MemoryBudget(s) / std::max<size_t>(lines.lines.size(), 1);
  const size_t limit = static_cast<size_t>(std::clamp<uint64_t>(fit, 1, std::max(1u, PagesInFlight())));
  if (!Drain(s, limit - 1)) return false;
  std::shared_ptr<Page> page;
  try {
    page = std::make_shared<Page>(std::move(lines), shape);
    entries_.push_back(Entry::Raster(page));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return Stop();
  }
  ++pages_;
  open_ = page;
  try {
    page->worker = std::thread([p = page.get()] { p->Encode(); });
  } catch (const std::system_error&) {
    page->Encode();  // no thread to be had: encoded here
  }
  return true;
}

bool JobStreamQueue::EndOpenPage(uint16_t coverage) {
  if (!open_) return false;
  try {
    entries_.push_back(Entry::Trailer(open_, coverage));
  } catch (const std::bad_alloc&) {
    // The page cannot be ended: the stream stops, and the caller's trailer write is refused.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    Stop();
    return false;
  }
  open_ = nullptr;
  return true;
}

bool JobStreamQueue::Finish(DeviceState& s) {
  if (stopped_) return Refuse();
  return Drain(s, 0);
}

void JobStreamQueue::Discard() {
  open_ = nullptr;
  entries_.clear();  // each page joins its worker as it goes
  pages_ = 0;
}

void JobStreamQueue::Restart() {
  Discard();
  stopped_ = false;
  error_ = ERROR_SUCCESS;
}

void JobStreamQueue::CarryStop(const JobStreamQueue& old) {
  if (!old.stopped_) return;
  Discard();
  stopped_ = true;
  error_ = old.error_;
}

bool JobStreamQueue::Drain(DeviceState& s, size_t keep) {
  while (!entries_.empty()) {
    Entry& front = entries_.front();
    const bool raster = front.page && !front.trailer;
    if (raster && pages_ <= keep && !front.page->done.load(std::memory_order_acquire)) return true;
    Entry entry = std::move(front);
    entries_.pop_front();
    if (raster) --pages_;
    if (!WriteEntry(s, entry)) return Stop();
  }
  return true;
}

bool JobStreamQueue::WriteEntry(DeviceState& s, Entry& entry) {
  const auto send = [&s](std::span<const uint8_t> bytes) { return WriteOnPrinter(s, bytes); };
  SetLastError(ERROR_SUCCESS);  // a failure's reason is the printer's, not an earlier call's
  Page* page = entry.page.get();
  if (!page) return send(entry.bytes);
  if (entry.trailer) return SendPageTrailer(send, page->sum, entry.coverage);

  page->Join();
  if (!page->encoded) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  RasterBusyHold busy;
  const bool ok = SendDirectRaster(send, page->shape, page->data);
  page->data = {};
  // Still the open page: from here on its data sum is the state's, as if written at once.
  if (entry.page == open_) {
    s.pageDataSum = page->sum;
    open_ = nullptr;
  }
  return ok;
}

}  // namespace marvo::driver
