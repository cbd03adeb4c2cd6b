/*
 * Gives the engine the driver's entry points. EnableDriver checks the engine version and the
 * caller's buffer, hands over a static table that pairs each engine index with a guarded hook, and
 * caches the locale's metric choice for later device setup. QueryDriverInfo answers the one query
 * mode it accepts with a DWORD, and DisableDriver does nothing.
 */
#include "driver/driver_entry.h"

#include <span>
#include <cstring>

#include "base/entry_guard.h"
#include "common/print_settings.h"
#include "driver/ddi_hooks.h"
#include "driver/process_state.h"

namespace marvo::driver {

namespace {

// Both constants are 1: the only query mode accepted, and the DWORD answer written back for it.
constexpr DWORD kUserModeQuery = 1;
constexpr DWORD kUserModeDriver = 1;

// A hook as the engine calls it: behind the entry guard, so that it fails (0, FALSE or null) with
// the last error set instead of letting an exception into the engine.
template <auto Hook>
DRVFN Entry(ULONG index) {
  // The entry's pointer is the guarded wrapper instantiated for this hook, cast to the engine's
  // generic PFN; the engine finds it by `index`.
  return {index, reinterpret_cast<PFN>(GuardedEntry<Hook>)};
}

// The hooks the engine calls.
std::span<const DRVFN> HookTable() {
  // Static, so the array pdrvfn points to stays valid after EnableDriver returns.
  static const DRVFN table[] = {
      Entry<&DisableDriver>(INDEX_DrvDisableDriver),
      Entry<&hooks::EnablePDEV>(INDEX_DrvEnablePDEV),
      Entry<&hooks::ResetPDEV>(INDEX_DrvResetPDEV),
      Entry<&hooks::CompletePDEV>(INDEX_DrvCompletePDEV),
      Entry<&hooks::DisablePDEV>(INDEX_DrvDisablePDEV),
      Entry<&hooks::EnableSurface>(INDEX_DrvEnableSurface),
      Entry<&hooks::DisableSurface>(INDEX_DrvDisableSurface),
      Entry<&hooks::RealizeBrush>(INDEX_DrvRealizeBrush),
      Entry<&hooks::DitherColor>(INDEX_DrvDitherColor),
      Entry<&hooks::BitBlt>(INDEX_DrvBitBlt),
      Entry<&hooks::StretchBlt>(INDEX_DrvStretchBlt),
      Entry<&hooks::CopyBits>(INDEX_DrvCopyBits),
      Entry<&hooks::Paint>(INDEX_DrvPaint),
      Entry<&hooks::StrokePath>(INDEX_DrvStrokePath),
      Entry<&hooks::FillPath>(INDEX_DrvFillPath),
      Entry<&hooks::StrokeAndFillPath>(INDEX_DrvStrokeAndFillPath),
      Entry<&hooks::LineTo>(INDEX_DrvLineTo),
      Entry<&hooks::TextOut>(INDEX_DrvTextOut),
      Entry<&hooks::PlgBlt>(INDEX_DrvPlgBlt),
      Entry<&hooks::AlphaBlend>(INDEX_DrvAlphaBlend),
      Entry<&hooks::GradientFill>(INDEX_DrvGradientFill),
      Entry<&hooks::TransparentBlt>(INDEX_DrvTransparentBlt),
      Entry<&hooks::GetGlyphMode>(INDEX_DrvGetGlyphMode),
      Entry<&hooks::SendPage>(INDEX_DrvSendPage),
      Entry<&hooks::StartPage>(INDEX_DrvStartPage),
      Entry<&hooks::StartDoc>(INDEX_DrvStartDoc),
      Entry<&hooks::EndDoc>(INDEX_DrvEndDoc),
      Entry<&hooks::StartBanding>(INDEX_DrvStartBanding),
      Entry<&hooks::NextBand>(INDEX_DrvNextBand),
      Entry<&hooks::QueryPerBandInfo>(INDEX_DrvQueryPerBandInfo),
      Entry<&hooks::Escape>(INDEX_DrvEscape),
  };
  return table;
}

}  // namespace

BOOL EnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  // An engine older than ENGINE_VERSION is refused before `data` is touched.
  if (engineVersion < ENGINE_VERSION) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return 0;
  }
  if (!data || size < sizeof(DRVENABLEDATA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  data->iDriverVersion = kDriverVersion;
  data->c = static_cast<ULONG>(HookTable().size());
  data->pdrvfn = const_cast<DRVFN*>(HookTable().data());
  // Read once here; BuildDeviceState later passes it to the factory defaults and paper check of
  // every device.
  MetricLocale() = IsMetricLocale();
  ResetDefaultSettingsName();
  return 1;
}

BOOL QueryDriverInfo(DWORD mode, void* buffer, DWORD size, DWORD* needed) {
  if (mode != kUserModeQuery) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // `needed` is set before the size check, so a caller whose buffer is too small still learns the
  // 4 bytes to supply.
  if (needed) *needed = sizeof(DWORD);
  if (!buffer || size < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const DWORD answer = kUserModeDriver;
  std::memcpy(buffer, &answer, sizeof answer);
  return 1;
}

void DisableDriver() {}

}  // namespace marvo::driver
