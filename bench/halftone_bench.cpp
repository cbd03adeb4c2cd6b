// Half-toning an A4 600 dpi grey page onto a 1-bit page through EngStretchBlt, one source pixel
// per device pixel, as the PDF input hands its strips to the engine. Two pages: a photo-like
// gradient and a mostly white page with black text-like runs; two screens: the device's 16 x 16
// and 28 x 28 tables. Figure: time per pixel (ns per pixel where it reads "n").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/gdi/engine.h"
#include "platform/gdi/halftone.h"

namespace {

using marvo::gdi::Bitmap;

constexpr LONG kWidth = 4960, kHeight = 7015;  // A4 at 600 dpi

enum Content { kGradient, kText };

void DrawGradient(const Bitmap& page) {
  // A smooth diagonal ramp with a round highlight, and a little grain as a scanned photo has.
  std::mt19937 rng(1);
  for (LONG y = 0; y < kHeight; ++y) {
    BYTE* line = page.Line(y);
    for (LONG x = 0; x < kWidth; ++x) {
      const double ramp = 255.0 * (x + y) / (kWidth + kHeight);
      const double dx = x - kWidth / 3.0, dy = y - kHeight / 3.0;
      const double spot = 80.0 * std::exp(-(dx * dx + dy * dy) / (2.0 * 900.0 * 900.0));
      const double grain = static_cast<int>(rng() % 9) - 4;
      line[x] = static_cast<BYTE>(std::clamp(ramp + spot + grain, 0.0, 255.0));
    }
  }
}

void DrawText(const Bitmap& page) {
  // White, with lines of text (6 to the inch) made of black runs a few pixels long between gaps.
  std::mt19937 rng(2);
  for (LONG y = 0; y < kHeight; ++y) std::fill_n(page.Line(y), kWidth, BYTE{255});
  for (LONG top = 100; top + 60 < kHeight; top += 100) {
    for (LONG y = top; y < top + 50; ++y) {
      BYTE* line = page.Line(y);
      for (LONG x = 300; x < kWidth - 300;) {
        const LONG run = 2 + static_cast<LONG>(rng() % 12), gap = 3 + static_cast<LONG>(rng() % 20);
        std::fill_n(line + x, std::min(run, kWidth - 300 - x), BYTE{0});
        x += run + gap;
      }
    }
  }
}

void BM_HalftonePage(benchmark::State& state) {
  const auto content = static_cast<Content>(state.range(0));
  const int screenSize = static_cast<int>(state.range(1));
  const marvo::gdi::Screen screen = marvo::gdi::ClusteredScreen(screenSize);
  HDEV device = marvo::gdi::CreateDevice();
  GDIINFO caps{};
  caps.ulHTPatternSize = HT_PATSIZE_USER;
  caps.cxHTPat = caps.cyHTPat = static_cast<ULONG>(screenSize);
  caps.pHTPatA = const_cast<BYTE*>(screen.thresholds.data());
  marvo::gdi::SetDeviceCaps(device, caps);
  {
    marvo::gdi::DeviceScope scope(device);
    Bitmap src({kWidth, kHeight}, BMF_8BPP), dst({kWidth, kHeight}, BMF_1BPP);
    if (!src.Valid() || !dst.Valid()) {
      state.SkipWithError("out of memory");
    } else {
      content == kGradient ? DrawGradient(src) : DrawText(src);
      RECTL rect{0, 0, kWidth, kHeight};
      POINTL origin{0, 0};
      for (auto _ : state) {
        if (!EngStretchBlt(dst.Obj(), src.Obj(), nullptr, nullptr, nullptr, nullptr, &origin, &rect, &rect, nullptr,
                           HALFTONE)) {
          state.SkipWithError("EngStretchBlt failed");
          break;
        }
        benchmark::DoNotOptimize(dst.Line(0)[0]);
      }
    }
  }
  marvo::gdi::DeleteDevice(device);
  const double pixels = static_cast<double>(kWidth) * kHeight;
  state.counters["per_pixel"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
  state.SetLabel(content == kGradient ? "gradient" : "text");
}
BENCHMARK(BM_HalftonePage)
    ->ArgNames({"content", "screen"})
    ->ArgsProduct({{kGradient, kText}, {16, 28}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
