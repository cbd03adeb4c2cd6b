#include "driver/driver_entry.h"

#include <span>
#include <cstring>

#include "common/print_settings.h"
#include "driver/ddi_hooks.h"
#include "driver/process_state.h"

namespace marvo::driver {

namespace {

constexpr DWORD kUserModeQuery = 1;
constexpr DWORD kUserModeDriver = 1;

template <class F>
DRVFN Entry(ULONG index, F hook) {
  return {index, reinterpret_cast<PFN>(hook)};
}

// The hooks the engine calls.
std::span<const DRVFN> HookTable() {
  static const DRVFN table[] = {
      Entry(INDEX_DrvDisableDriver, &DisableDriver),
      Entry(INDEX_DrvEnablePDEV, &hooks::EnablePDEV),
      Entry(INDEX_DrvResetPDEV, &hooks::ResetPDEV),
      Entry(INDEX_DrvCompletePDEV, &hooks::CompletePDEV),
      Entry(INDEX_DrvDisablePDEV, &hooks::DisablePDEV),
      Entry(INDEX_DrvEnableSurface, &hooks::EnableSurface),
      Entry(INDEX_DrvDisableSurface, &hooks::DisableSurface),
      Entry(INDEX_DrvRealizeBrush, &hooks::RealizeBrush),
      Entry(INDEX_DrvDitherColor, &hooks::DitherColor),
      Entry(INDEX_DrvBitBlt, &hooks::BitBlt),
      Entry(INDEX_DrvStretchBlt, &hooks::StretchBlt),
      Entry(INDEX_DrvCopyBits, &hooks::CopyBits),
      Entry(INDEX_DrvPaint, &hooks::Paint),
      Entry(INDEX_DrvStrokePath, &hooks::StrokePath),
      Entry(INDEX_DrvFillPath, &hooks::FillPath),
      Entry(INDEX_DrvStrokeAndFillPath, &hooks::StrokeAndFillPath),
      Entry(INDEX_DrvLineTo, &hooks::LineTo),
      Entry(INDEX_DrvTextOut, &hooks::TextOut),
      Entry(INDEX_DrvPlgBlt, &hooks::PlgBlt),
      Entry(INDEX_DrvAlphaBlend, &hooks::AlphaBlend),
      Entry(INDEX_DrvGradientFill, &hooks::GradientFill),
      Entry(INDEX_DrvTransparentBlt, &hooks::TransparentBlt),
      Entry(INDEX_DrvGetGlyphMode, &hooks::GetGlyphMode),
      Entry(INDEX_DrvSendPage, &hooks::SendPage),
      Entry(INDEX_DrvStartPage, &hooks::StartPage),
      Entry(INDEX_DrvStartDoc, &hooks::StartDoc),
      Entry(INDEX_DrvEndDoc, &hooks::EndDoc),
      Entry(INDEX_DrvStartBanding, &hooks::StartBanding),
      Entry(INDEX_DrvNextBand, &hooks::NextBand),
      Entry(INDEX_DrvQueryPerBandInfo, &hooks::QueryPerBandInfo),
      Entry(INDEX_DrvEscape, &hooks::Escape),
  };
  return table;
}

}  // namespace

BOOL EnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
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
  MetricLocale() = IsMetricLocale();
  ResetDefaultSettingsName();
  return 1;
}

BOOL QueryDriverInfo(DWORD mode, void* buffer, DWORD size, DWORD* needed) {
  if (mode != kUserModeQuery) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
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
