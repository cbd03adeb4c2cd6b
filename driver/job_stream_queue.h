#pragma once
// The way of a device's job stream to the printer. A page whose JBIG encoding runs on a worker
// thread is pending: its raster write waits here, and so does every write made after it (the page's
// trailer, the next page's header, escapes, the job trailer), so the stream goes out exactly in the
// order the writes were made. The queue is written on the driver's calling thread, oldest first:
// as pages finish encoding, when too many are in flight, and when the document ends. The first
// write that fails, or a page that cannot be encoded, stops the stream until the document ends:
// nothing more is written, and every later write fails with the same last error.
// Writing a pending page changes nothing else in the device state: its dots are counted when it
// is handed over, its trailer takes the coverage when the page ends, and its data sum becomes the
// state's only if it is still the open page when its raster goes out.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <vector>

#include "driver/page_encoder.h"

namespace marvo::driver {

struct DeviceState;

// How many pages may be encoded at once on worker threads, for every device of the process: the
// environment's MARVO_PAGES_IN_FLIGHT (for tests and benchmarks), else as many as the machine has
// cores, at most 2. 0 or 1 encodes on the calling thread. Fewer are in flight when their pages
// would not fit the device's memory budget.
unsigned PagesInFlight();

// A page's raster as its data start record describes it, in pixels.
struct RasterShape {
  uint32_t width;
  uint32_t height;
  uint32_t lineWidth;
};

class JobStreamQueue {
 public:
  JobStreamQueue();
  ~JobStreamQueue();  // waits for the workers and drops their pages
  JobStreamQueue(JobStreamQueue&&) noexcept;
  JobStreamQueue& operator=(JobStreamQueue&&) noexcept;

  // One write of the stream. With nothing pending it goes out now and the result is the
  // printer's; else it waits behind the pending pages (true: a failure is reported by the call
  // that writes it).
  bool Write(DeviceState& state, std::span<const uint8_t> bytes);

  // Starts encoding the open page's lines on a worker; its raster follows everything written
  // before. With the limit of pages in flight reached, the oldest pending page is waited for and
  // written first: false when that failed.
  bool AddPage(DeviceState& state, CollectedPage page, const RasterShape& shape);

  // Whether the open page's raster is still pending: its data sum is not known yet.
  bool HasOpenPage() const { return open_ != nullptr; }
  // Ends the open page whose raster is pending: its trailer, with the page's data sum and
  // `coverage`, follows everything written before. False when the open page's raster is not
  // pending (the state's data sum is the page's).
  bool EndOpenPage(uint16_t coverage);
  // The open page's data sum starts anew (a page header or a raster written on this thread).
  void ForgetOpenPage() { open_ = nullptr; }

  // Waits for every pending page and writes the queue out. False when the stream stopped.
  bool Finish(DeviceState& state);
  // A cancelled job: waits for the workers, drops their pages and everything queued behind them.
  void Discard();
  // The stream of the next document writes again.
  void Restart();
  // A device reset carries a stopped stream over to the new device.
  void CarryStop(const JobStreamQueue& old);

 private:
  struct Page;
  struct Entry;
  // Writes the queue from its front while pages are encoded or more than `keep` are pending.
  bool Drain(DeviceState& state, size_t keep);
  bool WriteEntry(DeviceState& state, Entry& entry);
  bool Stop();
  bool Refuse() const;

  std::list<Entry> entries_;
  size_t pages_ = 0;  // raster entries in the queue
  std::shared_ptr<Page> open_;
  bool stopped_ = false;
  uint32_t error_ = 0;
};

}  // namespace marvo::driver
