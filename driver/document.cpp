#include "driver/document.h"

#include "base/utf16.h"
#include "driver/band_pipeline.h"
#include "driver/device_setup.h"
#include "driver/job_stream_writer.h"
#include "driver/nup_sheet.h"
#include "driver/process_state.h"
#include "driver/recorded_pages.h"
#include "driver/settings_file.h"
#include "driver/watermark_file.h"

namespace marvo::driver {

namespace {

// The N-up sheet buffer's bit moves with the sheet itself (CarryNupSheet).
constexpr uint32_t kCarriedBits = kJobHeaderSent | kPageOpen;

JobKind JobKindOf(std::u16string_view docName) {
  if (docName == u"Marvo Query Status") return JobKind::Query;
  if (docName == u"Set sleep time") return JobKind::SleepTime;
  return JobKind::Normal;
}

bool IsDuplexPrinting(const DeviceState& s) { return s.duplexMode == 2 || s.duplexMode == 3; }

// The process's per-document state and the settings file's keys go back to rest.
void ResetDocumentSettings(DeviceState& s) {
  WriteSettingsKey(u"Is Setting Sleep Time", u"FALSE");
  if (s.collate) s.copies = static_cast<uint32_t>(std::max<int16_t>(1, s.settings.dm.dmCopies));
  Process() = ProcessState{};
  WriteSettingsKey(u"Copies", u"");
  WriteSettingsKey(u"Application", u"");
}

}  // namespace

void StartDocument(DeviceState& s, std::u16string_view docName) {
  if (s.Has(kInsideDocument)) return;
  if (s.BitmapWatermarkActive()) s.bitmapWatermarkData = LoadBitmapWatermark(Utf16ToUtf8(s.bitmapWatermarkPath));
  s.jobKind = JobKindOf(docName);
  s.stateBits &= ~(kJobHeaderSent | kPageOpen);
  s.stateBits |= kInsideDocument;
}

bool BeginPage(DeviceState& s) {
  ++s.epPageCount;
  ++s.pagesSinceReset;
  s.recorderOn = PageNeedsRecorder(s);
  s.stateBits &= ~(kBackSideTurn | kTwoUpSheetInMemory);
  const bool evenPage = s.epPageCount % 2 == 0;
  if (s.pagesPerSheet == 1 && IsDuplexPrinting(s) && evenPage &&
      ((s.duplexMode == 2 && s.RotatedBands()) || (s.duplexMode == 3 && !s.RotatedBands()))) {
    s.stateBits |= kBackSideTurn;
  }
  if (s.pagesPerSheet != 1) StartNupPage(s);
  // With N-up a new sheet starts with its first logical page.
  const bool newSheet = s.pagesPerSheet == 1 || (s.epPageCount - 1) % s.pagesPerSheet == 0;
  bool ok = true;
  if (newSheet) {
    ++s.dwSendPage;
    s.DotNum = 0;
    ok = s.recorderOn ? BeginRecordedPage(s) : WriteJobAndPageHeader(s);
  }
  return ok;
}

bool StartPage(DeviceState& s) {
  Process().notepadSleepLatch = -1;
  const bool ok = BeginPage(s);
  if (s.noBanding) StartBanding(s);
  return ok;
}

bool SendPage(DeviceState& s) {
  if (!s.noBanding) return false;
  BandOrigin next{};
  return NextBand(s, next);
}

bool EndDocument(DeviceState& s, bool cancelled) {
  bool ok = !cancelled;
  if (!cancelled) {
    ok = FlushNupSheet(s);
    s.bitmapWatermarkData = {};
    if (s.recorder) {
      ok = ReplayRecordedPages(s) && ok;
    } else if (IsDuplexPrinting(s) && s.dwSendPage % 2 == 1) {
      ok = WriteBlankPage(s) && ok;
    }
    ok = WriteJobTrailer(s) && ok;
    // The document's last pages may still be encoding: the call ends when all is written.
    ok = s.stream.Finish(s) && ok;
    s.stateBits &= ~kInsideDocument;
    s.epPageCount = s.pagesSinceReset = s.dwSendPage = 0;
    s.jobKind = JobKind::Normal;
  } else {
    s.stream.Discard();  // pages still encoding are dropped: nothing more goes out
    CloseNupSheet(s);
  }
  s.stream.Restart();
  // Even a cancelled document must not leave its application and copies to the next job.
  ResetDocumentSettings(s);
  return ok;
}

bool ResetDevice(DeviceState& old, DeviceState& fresh) {
  const uint32_t flags = Process().appFlags;
  bool ok = true;
  if (flags & kAppExcel) {
    // Excel resets between pages that belong to separate print-outs: send what was recorded.
    ok = FlushNupSheet(old);
    if (old.recorder) ok = ReplayRecordedPages(old) && ok;
    old.epPageCount = fresh.epPageCount = 0;
  }
  // An open sheet that cannot go on is ended through the old device, before its page and
  // recorder move on.
  if (old.Has(kInsideDocument)) ok = CarryNupSheet(old, fresh) && ok;
  // What the old device still has pending goes out through it; a stopped stream stays stopped.
  ok = old.stream.Finish(old) && ok;
  if (!old.Has(kInsideDocument)) return ok;
  fresh.stream.CarryStop(old.stream);
  fresh.stateBits |= kInsideDocument | (old.stateBits & kCarriedBits);
  fresh.jobKind = old.jobKind;
  fresh.bitmapWatermarkData = std::move(old.bitmapWatermarkData);
  fresh.recorder = std::move(old.recorder);
  fresh.rasterChunkCount = old.rasterChunkCount;
  fresh.pagesSinceReset = old.pagesSinceReset;
  fresh.DotNum = old.DotNum;
  fresh.epPageCount = old.epPageCount;
  fresh.dwSendPage = old.dwSendPage;
  fresh.recordedPageHeight = old.recordedPageHeight;
  if (flags & (kAppWord | kAppExcel)) fresh.recorderOn = old.recorderOn;
  fresh.accumulator = std::move(old.accumulator);
  return ok;
}

}  // namespace marvo::driver
