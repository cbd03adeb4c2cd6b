#include "driver/recorded_pages.h"

#include <algorithm>

#include "driver/accumulator.h"
#include "driver/job_stream_writer.h"
#include "driver/page_recorder.h"
#include "driver/process_state.h"

namespace marvo::driver {

namespace {

bool RecordEncodedPage(DeviceState& s, std::span<const uint8_t> data, const DirectRaster& raster) {
  if (!s.recorder) return false;
  const PageSize page = PageRasterSize(s);
  const ChunkHeader header{page.height, s.recorderPageLines, raster.lineBytes * 8, static_cast<uint32_t>(data.size())};
  if (!s.recorder->AddChunk(header, data)) return false;
  s.recordedPageWidth = RoundUp32(std::max(page.width, raster.bandWidth));
  s.recordedPageHeight = page.height;
  ++s.rasterChunkCount;
  return true;
}

bool RecordBand(DeviceState& s, const BandRecord& band) {
  const bool ok = CollectBand(s, band, RecordEncodedPage);
  s.recorderPageLines += band.lines;
  return ok;
}

bool CloseRecordedPage(DeviceState& s) {
  if (!s.recorder) return false;
  const PageDescriptor descriptor{s.resolutionIndex, s.geometry,         s.orientationBits,
                                  s.sourceCode,      s.recordedPageWidth, s.recordedPageHeight};
  const bool ok = s.recorder->EndPage(descriptor, s.DotNum);
  s.DotNum = 0;
  return ok;
}

// Puts a stored page's geometry back into the state, for its page header and data start record.
void Restore(DeviceState& s, const PageDescriptor& d) {
  s.resolutionIndex = d.resolutionIndex;
  s.geometry = d.geometry;
  s.orientationBits = d.orientationBits;
  s.sourceCode = d.sourceCode;
  s.recordedPageWidth = d.width;
  s.recordedPageHeight = d.height;
}

bool ReplayPage(DeviceState& s, const ReplayItem& item) {
  const PageRecorder& recorder = *s.recorder;
  const auto page = recorder.ReadPage(item.page - 1);
  if (!page) return false;
  s.dwSendPage = item.page;
  Restore(s, page->descriptor);
  s.copies = item.copies;
  s.pageDataSum = 0;
  bool ok = WriteJobAndPageHeader(s);
  bool first = true;
  for (const StoredChunk& chunk : page->chunks) {
    ok = WriteRaster(s, chunk.data, ReplayChunk{first, chunk.header.lineWidth}) && ok;
    first = false;
  }
  // A page that could not be read to its end gets no trailer.
  if (!page->complete) return false;
  s.DotNum = recorder.PageDots(item.page - 1);
  return WritePageTrailer(s) && ok;
}

bool ReplayBlank(DeviceState& s, const ReplayItem& item) {
  // An empty page has the first stored page's paper.
  if (const auto first = s.recorder->ReadPage(0)) Restore(s, first->descriptor);
  s.copies = item.copies;
  return WriteBlankPage(s);
}

}  // namespace

void UseRecorderHooks(DeviceState& s) {
  s.bandHooks.pageRecorder = RecordBand;
  s.bandHooks.closeRecordedPage = CloseRecordedPage;
}

bool BeginRecordedPage(DeviceState& s) {
  if (!s.recorder) s.recorder = PageRecorder::Create();
  s.recordedPageWidth = s.recordedPageHeight = 0;
  s.rasterChunkCount = 0;
  s.recorderPageLines = 0;
  return s.recorder && s.recorder->BeginPage();
}

std::vector<ReplayItem> PlanReplay(const ReplayRequest& r) {
  // Collated: whole document n times, each page once; else each page a times in one pass. With
  // duplex the repetitions are of whole sheets, so the printer's copies stay 1.
  const uint32_t copies = std::max(1u, r.copies);
  uint32_t a = r.collate ? 1 : copies;
  const uint32_t n = r.collate ? copies : 1;
  const bool duplex = r.duplexMode == 2 || r.duplexMode == 3;
  const uint32_t b = duplex ? a : 1;
  if (duplex) a = 1;
  const uint32_t pages = r.pages;
  const uint32_t even = pages + pages % 2;

  std::vector<ReplayItem> plan;
  const auto page = [&](int64_t k) {
    if (k >= 1 && k <= pages) {
      plan.push_back({ReplayItem::Page, static_cast<uint32_t>(k), a});
    } else if (r.duplexMode != 0) {
      // The missing side of a sheet is sent empty so that the sheets stay in step: as many times
      // as the pages of its pass, or the backs would land on the wrong fronts.
      plan.push_back({ReplayItem::Blank, 0, a});
    }
  };
  const auto step = [&](int64_t k, bool forward) {
    for (uint32_t i = 0; i < b; ++i) {
      page(k);
      if (duplex) page(forward ? k + 1 : k - 1);
    }
  };

  if (r.duplexMode == 5) {
    const auto odd = [&] {
      for (int64_t k = 1; k <= pages; k += 2) step(k, true);
    };
    const auto evenSides = [&] {
      for (int64_t k = even; k >= 2; k -= 2) step(k, false);
    };
    for (uint32_t i = 0; i < n; ++i) r.reverse ? evenSides() : odd();
    plan.push_back({ReplayItem::Pause});
    for (uint32_t i = 0; i < n; ++i) r.reverse ? odd() : evenSides();
    return plan;
  }
  const int64_t stride = r.duplexMode != 0 ? 2 : 1;
  for (uint32_t i = 0; i < n; ++i) {
    if (!r.reverse) {
      for (int64_t k = 1; k <= pages; k += stride) step(k, true);
    } else {
      for (int64_t k = r.duplexMode != 0 ? even : pages; k >= 1; k -= stride) step(k, false);
    }
  }
  return plan;
}

bool ReplayRecordedPages(DeviceState& s) {
  if (!s.recorder) return true;
  ReplayRequest request{static_cast<uint32_t>(s.recorder->PageCount()), s.copies, s.collate != 0,
                        s.reverseOrder != 0, s.duplexMode};
  if ((Process().appFlags & kAppConfigurator) && s.duplexMode != 0 && s.copies != 0) request.pages /= s.copies;
  s.dwSendPage = 0;
  // Pages still encoding go out first, rather than the stored pages queueing behind them.
  bool ok = s.stream.Finish(s);
  for (const ReplayItem& item : PlanReplay(request)) {
    switch (item.kind) {
      case ReplayItem::Page: ok = ReplayPage(s, item) && ok; break;
      case ReplayItem::Blank: ok = ReplayBlank(s, item) && ok; break;
      case ReplayItem::Pause: WritePause(s); break;
    }
  }
  s.recorder.reset();
  return ok;
}

}  // namespace marvo::driver
