/*
 * Fills a device state from the job's settings record in this order: factory defaults, then the
 * record merged over them with the paper checked against the printer, then page geometry and the
 * engine's capabilities, then layout, watermark, tone and copy choices. Some of these choices are
 * adjusted for the calling application through process-wide latches and the settings file. The
 * recorder, N-up and poster hooks are set last. PageNeedsRecorder reads the copies, collate, order
 * and duplex fields set here at each page start.
 */
#include "driver/device_setup.h"

#include <algorithm>

#include "common/paper_list.h"
#include "common/print_settings.h"
#include "driver/app_flags.h"
#include "driver/capabilities.h"
#include "driver/nup_sheet.h"
#include "driver/paper_geometry.h"
#include "driver/poster.h"
#include "driver/process_state.h"
#include "driver/recorded_pages.h"
#include "driver/settings_file.h"

namespace marvo::driver {

namespace {

constexpr size_t kSleepTimeSlot = 4;
constexpr int16_t kPaperA3 = 8;
// Illustrator on Windows 2000 printing A3 gets a large fixed memory budget; no other system does.
constexpr bool kWindows2000 = false;

// Only 2, 4 and 9 pages per sheet are kept; 0 or 3, for example, become 1.
uint32_t PagesPerSheetOf(uint32_t value) { return value == 2 || value == 4 || value == 9 ? value : 1; }

uint32_t DuplexModeOf(const DevMode& dm) {
  const auto asked = static_cast<uint32_t>(std::max<int16_t>(0, dm.dmDuplex));
  if ((Process().appFlags & kAppQt) == 0) return asked;
  // Qt asks again for simplex on the following device contexts of a manual-duplex job.
  uint32_t& latch = Process().duplexLatch;
  // Only 0 and 5 move the process-wide latch; a later context asking 2 or 3 gets the latched
  // value, so asking 5 and then 2 gives 5 both times.
  if (asked == 0 || asked == 5) latch = asked;
  return latch;
}

uint32_t SleepTimeCodeOf(const PrintSettings& settings) {
  const uint32_t own = settings.priv.deviceOptions[kSleepTimeSlot].value;
  if ((Process().appFlags & kAppNotepad) == 0) return own;
  // Notepad makes a device context per page; the first after a page start sets the value.
  auto& latch = Process().notepadSleepLatch;
  // StartPage arms the latch with -1, so the first context after a page start stores its own code
  // and later ones reuse it; with no latch value the context's own code is used.
  if (latch && *latch == -1) latch = static_cast<int32_t>(own);
  return latch ? static_cast<uint32_t>(*latch) : own;
}

void SetCopiesAndCollate(DeviceState& s) {
  const DevMode& dm = s.settings.dm;
  const uint32_t asked = static_cast<uint32_t>(std::max<int16_t>(1, dm.dmCopies));
  s.copies = asked;
  // Configurator duplex jobs keep the first context's copies in the settings file, and later
  // contexts take that stored count; ResetDocumentSettings clears it at the document's end.
  if ((Process().appFlags & kAppConfigurator) && s.duplexMode != 0) {
    if (const auto stored = ReadSettingsNumber(u"Copies"); stored && *stored > 0) {
      s.copies = static_cast<uint32_t>(*stored);
    } else {
      WriteSettingsNumber(u"Copies", int16_t{dm.dmCopies});
    }
  }
  if (s.posterFactor > 1 && s.copies > 1) {
    if (const auto collate = ReadSettingsNumber(u"Collate")) s.collate = *collate != 0;
  }
}

}  // namespace

bool PageNeedsRecorder(const DeviceState& s) {
  const bool duplexCopies = (s.duplexMode == 2 || s.duplexMode == 3) && s.copies > 1;
  return (s.collate && s.copies > 1) || (s.posterFactor > 1 && s.collate) || s.reverseOrder || s.duplexMode == 5 ||
         duplexCopies;
}

void BuildDeviceState(DeviceState& s, std::optional<std::span<const uint8_t>> record, std::u16string_view deviceName,
                      HANDLE printer, GDIINFO& caps) {
  StartApplicationFlags();
  s.stateBits = 0;

  InitDefaults(s.settings, deviceName, MetricLocale());
  MergeSettings(s.settings, record);
  ValidatePaper(printer, s.settings, PaperNames::Without, MetricLocale());
  const DevMode& dm = s.settings.dm;
  const PrivateSettings& p = s.settings.priv;

  s.resolutionIndex = ResolutionIndexFor(dm.dmPrintQuality);
  // Poster printing forces 200; a dmScale of 0 counts as 100.
  const int32_t scale = p.poster ? 200 : (dm.dmScale == 0 ? 100 : int16_t{dm.dmScale});
  const PaperGeometry full = ComputePageGeometry(s.resolutionIndex, scale, dm);
  s.pagesPerSheet = PagesPerSheetOf(p.pagesPerSheet);
  // The capabilities come from the full page, before s.geometry is scaled down for N-up.
  caps = MakeGdiInfo({s.resolutionIndex, scale, s.pagesPerSheet, dm.dmOrientation == 2, full});
  s.geometry = full;
  ScaleGeometryForNup(s.geometry, s.pagesPerSheet);
  s.reportedXResolution = static_cast<int32_t>(caps.ulLogPixelsX);
  s.reportedYResolution = static_cast<int32_t>(caps.ulLogPixelsY);
  s.brushOriginModX = s.brushOriginModY = DitherCellSize(s.resolutionIndex);

  s.mediaCode = MediaCodeFor(dm.dmMediaType);
  s.sourceCode = SourceCodeFor(dm.dmDefaultSource);
  s.epPageCount = s.dwSendPage = s.pagesSinceReset = 0;

  s.duplexMode = DuplexModeOf(dm);

  s.reverseOrder = p.reverseOrder;
  s.collate = dm.dmCollate == 1;
  s.borderStyle = p.borderStyle;
  const auto pageOrder = static_cast<int32_t>(uint32_t{p.pageOrder});
  // After the casts, 0 and any value of 2^31 or more (which turns negative) become 1.
  s.pageOrder = pageOrder <= 0 ? 1 : static_cast<uint32_t>(pageOrder);
  s.posterFactor = p.poster > 0 ? 2 : 1;

  s.textWatermarkPages = s.bitmapWatermarkPages = p.watermarkPages;
  if (p.watermarkKind == 1) {
    s.bitmapWatermarkPath = p.bitmapWatermarkPath.Text();
  } else if (!p.textWatermark.name.Text().empty()) {
    s.stateBits |= kTextWatermarkActive;
    s.textWatermark = p.textWatermark;
  }

  s.negative = p.negative;
  s.tonerSave = p.tonerSave;
  s.density = p.density;
  s.mirror = p.mirror;
  s.rotate180 = p.rotate180;
  s.sleepTimeCode = SleepTimeCodeOf(s.settings);

  // The bits follow dmScale itself, not the poster's forced 200: 150 sets kScaleAbove100, while 0
  // or 100 sets neither.
  if (const int16_t asked = dm.dmScale; asked != 0 && asked != 100) {
    s.stateBits |= asked > 100 ? kScaleAbove100 : kScaleBelow100;
  }

  // Runs after duplexMode, posterFactor and collate are set, because it reads them.
  SetCopiesAndCollate(s);
  s.accumulator = {};

  const uint32_t flags = Process().appFlags;
  if (kWindows2000) {
    if (dm.dmPaperSize == kPaperA3 && (flags & kAppIllustrator)) s.stateBits |= kLargeMemoryBudget;
  } else if (flags & (kAppIllustrator | kAppPhotoShop)) {
    s.stateBits |= kRefuseBrushRealization;
  }
  UseRecorderHooks(s);
  UseNupHooks(s);
  UsePosterHooks(s);
}

}  // namespace marvo::driver
