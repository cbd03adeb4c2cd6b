// A4 pages at 600 and 1200 dpi through the band pipeline (accumulation, JBIG, job stream writer),
// the same bitmaps encoded straight from memory by our JBIG encoder and by JBIG-KIT's side by side
// (with a closing table of the speed-up per page), and the landscape path's strip transposition on
// its own. Figures: pages per second and MB/s of raw 1-bit raster.
//   build/bin/page_stream_bench --benchmark_filter=Encode --benchmark_repetitions=5
// MARVO_BENCH_PAGES=DIR adds every binary PBM page in DIR to the encoders' pages, for example the
// pages `marvo decode JOB --pages DIR` writes from a printed document.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "driver/band_pipeline.h"
#include "driver/jbig_encoders.h"
#include "driver/job_stream_writer.h"
#include "driver/transpose.h"

namespace {

using marvo::driver::DeviceState;

enum Content { kText, kPhoto, kBlank };

// A page as the printer gets it: 1 = black, lines of `stride` bytes.
struct PageImage {
  uint32_t width;
  uint32_t height;
  uint32_t stride;
  std::vector<uint8_t> bits;

  void Black(uint32_t x, uint32_t y) {
    if (x < width && y < height) bits[size_t{y} * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
};

// Lines of word-like blobs: glyph cells of about 2.4 mm with gaps, as 10-point text sets them.
void DrawText(PageImage& page, int dpi) {
  std::mt19937 rng(1);
  const uint32_t lineHeight = static_cast<uint32_t>(dpi / 6);  // 6 lines per inch
  const uint32_t glyph = lineHeight / 2;
  for (uint32_t top = lineHeight; top + lineHeight < page.height; top += lineHeight) {
    for (uint32_t left = glyph; left + glyph < page.width;) {
      const uint32_t word = 2 + rng() % 8;
      for (uint32_t g = 0; g < word && left + glyph < page.width; ++g, left += glyph * 3 / 4) {
        // A glyph: a few strokes inside its cell.
        for (uint32_t stroke = 0; stroke < 3; ++stroke) {
          const uint32_t x0 = left + rng() % (glyph / 2);
          const uint32_t y0 = top + rng() % (glyph / 2);
          const bool vertical = rng() % 2;
          const uint32_t len = glyph / 2 + rng() % (glyph / 2);
          const uint32_t thick = std::max(1u, glyph / 8);
          for (uint32_t i = 0; i < len; ++i) {
            for (uint32_t t = 0; t < thick; ++t) {
              page.Black(vertical ? x0 + t : x0 + i, vertical ? y0 + i : y0 + t);
            }
          }
        }
      }
      left += glyph;
    }
  }
}

// A smooth grey picture over the whole page, halftoned with an 8 x 8 clustered-dot screen.
void DrawPhoto(PageImage& page) {
  static constexpr uint8_t kScreen[8][8] = {
      {24, 10, 12, 26, 35, 47, 49, 37}, {8, 0, 2, 14, 45, 59, 61, 51}, {22, 6, 4, 16, 43, 57, 63, 53},
      {30, 20, 18, 28, 33, 41, 55, 39}, {34, 46, 48, 36, 25, 11, 13, 27}, {44, 58, 60, 50, 9, 1, 3, 15},
      {42, 56, 62, 52, 23, 7, 5, 17}, {32, 40, 54, 38, 31, 21, 19, 29}};
  for (uint32_t y = 0; y < page.height; ++y) {
    for (uint32_t x = 0; x < page.width; ++x) {
      const double grey = 0.5 + 0.25 * std::sin(x * 0.004) + 0.2 * std::cos(y * 0.003 + x * 0.001);
      if (grey * 64 > kScreen[y % 8][x % 8]) page.Black(x, y);
    }
  }
}

// The printable area of A4 at a resolution, as the device set-up computes it, upright or turned.
const PageImage& Page(int dpi, Content content, bool landscape = false) {
  static std::map<std::tuple<int, int, bool>, PageImage> cache;  // references stay valid as it grows
  const auto key = std::make_tuple(dpi, static_cast<int>(content), landscape);
  if (const auto found = cache.find(key); found != cache.end()) return found->second;
  uint32_t width = dpi == 1200 ? 9536 : 4768;
  uint32_t height = dpi == 1200 ? 13728 : 6880;
  if (landscape) std::swap(width, height);
  PageImage page{width, height, width / 8, std::vector<uint8_t>(size_t{width} / 8 * height, 0)};
  if (content == kText) DrawText(page, dpi);
  if (content == kPhoto) DrawPhoto(page);
  return cache.emplace(key, std::move(page)).first->second;
}

DeviceState A4Device(int dpi, size_t& sent) {
  const PageImage& any = Page(dpi, kBlank);
  DeviceState s;
  s.write = [&sent](std::span<const uint8_t> data, uint32_t& written) {
    sent += data.size();
    written = static_cast<uint32_t>(data.size());
    return true;
  };
  s.resolutionIndex = dpi == 1200 ? 4 : 3;
  s.geometry.paperCode = 9;
  s.geometry.printerPaperCode = 1;
  s.geometry.paperWidth = 21000;
  s.geometry.paperHeight = 29700;
  s.geometry.outXPhys = s.geometry.xPhys = static_cast<int32_t>(any.width);
  s.geometry.outYPhys = s.geometry.yPhys = static_cast<int32_t>(any.height);
  s.bandW = static_cast<int32_t>(any.width);
  s.bandH = 1024;
  s.stripeBytes = any.stride;
  s.bandBuffer.assign(size_t{s.stripeBytes} * s.bandH, 0xFF);
  return s;
}

void SetRates(benchmark::State& state, const PageImage& page) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.bits.size()));
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The band pipeline: each band copied onto the surface (1 = white) as the engine would leave it,
// then the band steps, accumulation, JBIG and the writer.
void BM_Pipeline(benchmark::State& state) {
  const int dpi = static_cast<int>(state.range(0));
  const PageImage& page = Page(dpi, static_cast<Content>(state.range(1)));
  std::vector<uint8_t> surface(page.bits.size());
  std::transform(page.bits.begin(), page.bits.end(), surface.begin(), [](uint8_t b) { return static_cast<uint8_t>(~b); });
  size_t sent = 0;
  DeviceState s = A4Device(dpi, sent);
  for (auto _ : state) {
    marvo::driver::WriteJobAndPageHeader(s);
    marvo::driver::BandOrigin origin = marvo::driver::StartBanding(s);
    while (!(origin == marvo::driver::kPageComplete)) {
      const size_t from = size_t{static_cast<uint32_t>(origin.y)} * page.stride;
      const size_t bytes = std::min(s.bandBuffer.size(), surface.size() - from);
      std::memcpy(s.bandBuffer.data(), surface.data() + from, bytes);
      marvo::driver::NextBand(s, origin);
    }
  }
  SetRates(state, page);
  state.counters["stream bytes/page"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
}

// A landscape text page in rotated bands: strips of 1024 columns turned into portrait lines in
// chunks of 512, then accumulated, encoded and written like a portrait page.
void BM_LandscapePipeline(benchmark::State& state) {
  const PageImage& page = Page(600, kText, true);
  std::vector<uint8_t> surface(page.bits.size());
  std::transform(page.bits.begin(), page.bits.end(), surface.begin(), [](uint8_t b) { return static_cast<uint8_t>(~b); });
  size_t sent = 0;
  DeviceState s = A4Device(600, sent);
  s.orientationBits = marvo::driver::kLandscape | marvo::driver::kRotatedBands;
  s.geometry.outXPhys = s.geometry.xPhys = static_cast<int32_t>(page.width);
  s.geometry.outYPhys = s.geometry.yPhys = static_cast<int32_t>(page.height);
  s.bandW = 1024;
  s.bandH = static_cast<int32_t>(page.height);
  s.stripeBytes = 1024 / 8;
  s.chunkLines = 512;
  s.bandBuffer.assign(size_t{s.stripeBytes} * s.bandH, 0xFF);
  for (auto _ : state) {
    marvo::driver::WriteJobAndPageHeader(s);
    marvo::driver::BandOrigin origin = marvo::driver::StartBanding(s);
    while (!(origin == marvo::driver::kPageComplete)) {
      const uint32_t columnByte = static_cast<uint32_t>(origin.x) / 8;
      const uint32_t bytes = std::min(s.stripeBytes, page.stride - columnByte);
      for (uint32_t row = 0; row < page.height; ++row) {
        std::memcpy(s.bandBuffer.data() + size_t{row} * s.stripeBytes, surface.data() + size_t{row} * page.stride + columnByte,
                    bytes);
      }
      marvo::driver::NextBand(s, origin);
    }
  }
  SetRates(state, page);
  state.counters["stream bytes/page"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
}

// One encoder on a page straight from memory.
void BM_Encode(benchmark::State& state, const PageImage* page, bool jbigKit) {
  const marvo::driver::JbigPage view{page->bits.data(), page->stride, page->width, page->height};
  std::vector<uint8_t> out;
  for (auto _ : state) {
    const bool encoded = jbigKit ? marvo::driver::EncodeJbigWithJbigKit(view, page->bits.size() * 2, out)
                                 : marvo::driver::EncodeJbig(view, page->bits.size() * 2, out);
    if (!encoded) state.SkipWithError("the page did not encode");
  }
  SetRates(state, *page);
  state.counters["stream bytes/page"] = static_cast<double>(out.size());
}

// The binary PBM pages (P4) of a folder, by file name; what cannot be read is said and left out.
std::map<std::string, PageImage> PbmPages(const std::filesystem::path& folder) {
  std::map<std::string, PageImage> pages;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string magic;
    uint32_t width = 0, height = 0;
    in >> magic >> width >> height;
    in.get();
    PageImage page{width, height, (width + 7) / 8, {}};
    page.bits.resize(size_t{page.stride} * height);
    in.read(reinterpret_cast<char*>(page.bits.data()), static_cast<std::streamsize>(page.bits.size()));
    if (magic != "P4" || width == 0 || height == 0 || !in) {
      std::fprintf(stderr, "page_stream_bench: %s is no binary PBM page; left out\n", entry.path().c_str());
      continue;
    }
    pages.emplace(entry.path().stem().string(), std::move(page));
  }
  return pages;
}

// Turning a landscape page's strips into portrait lines, both directions, without encoding.
void BM_TransposeStrip(benchmark::State& state) {
  const bool counterClockwise = state.range(0) != 0;
  const PageImage& page = Page(600, kText);  // read as a landscape strip of 4768 rows
  constexpr uint32_t kStripWidth = 1024;     // columns per strip
  const uint32_t length = page.width;        // portrait line length = strip rows
  const uint32_t lineBytes = (length + 31) / 32 * 4;
  const uint32_t chunk = marvo::driver::kRotationBufferSize / lineBytes / 8 * 8;
  // The strip surface: `length` rows of kStripWidth pixels cut from the page.
  std::vector<uint8_t> strip(size_t{kStripWidth / 8} * length);
  for (uint32_t r = 0; r < length && r < page.height; ++r) {
    std::memcpy(strip.data() + size_t{r} * (kStripWidth / 8), page.bits.data() + size_t{r} * page.stride, kStripWidth / 8);
  }
  std::vector<uint8_t> out(marvo::driver::kRotationBufferSize);
  const marvo::driver::StripView view{strip, kStripWidth / 8, length, 0, kStripWidth};
  for (auto _ : state) {
    for (uint32_t first = 0; first < kStripWidth; first += chunk) {
      marvo::driver::TransposeStrip(view, counterClockwise, first, std::min(chunk, kStripWidth - first), length, out,
                                    lineBytes);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(strip.size()));
}

constexpr const char* kContentNames[] = {"text", "halftone", "blank"};

void PageArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"dpi", "content"});
  for (const int dpi : {600, 1200}) {
    for (const int content : {kText, kPhoto, kBlank}) b->Args({dpi, content});
  }
  b->Unit(benchmark::kMillisecond);
}

// The usual table, then each page's encoding time (CPU time of the run, the median where runs
// were repeated) with both encoders and our speed-up.
class SpeedUpReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.run_name.function_name;  // Encode/<page>/<encoder>
      const size_t cut = name.rfind('/');
      if (name.rfind("Encode/", 0) != 0 || cut == std::string::npos) continue;
      auto& times = pages_[name.substr(7, cut - 7)];
      (name.substr(cut + 1) == "jbigkit" ? times.first : times.second) = run.GetAdjustedCPUTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (pages_.empty()) return;
    std::printf("\n%-24s %12s %12s %9s\n", "page", "JBIG-KIT ms", "marvo ms", "speed-up");
    for (const auto& [page, times] : pages_) {
      if (times.first <= 0 || times.second <= 0) continue;
      std::printf("%-24s %12.2f %12.2f %8.1fx\n", page.c_str(), times.first, times.second, times.first / times.second);
    }
  }

 private:
  std::map<std::string, std::pair<double, double>> pages_;  // JBIG-KIT, ours
};

}  // namespace

// content: 0 text-like, 1 photo-like halftoned, 2 blank.
BENCHMARK(BM_Pipeline)->Apply(PageArgs);
BENCHMARK(BM_LandscapePipeline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransposeStrip)->ArgName("ccw")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Encode/<page>/<encoder>, both encoders of a page one after the other.
  const auto both = [](const std::string& page, const PageImage* image) {
    for (const bool jbigKit : {true, false}) {
      const std::string name = "Encode/" + page + (jbigKit ? "/jbigkit" : "/marvo");
      benchmark::RegisterBenchmark(name.c_str(), BM_Encode, image, jbigKit)->Unit(benchmark::kMillisecond);
    }
  };
  for (const int dpi : {600, 1200}) {
    for (const Content content : {kText, kPhoto, kBlank}) {
      both(std::string(kContentNames[content]) + "-" + std::to_string(dpi) + "dpi", &Page(dpi, content));
    }
  }
  static std::map<std::string, PageImage> documentPages;
  if (const char* folder = std::getenv("MARVO_BENCH_PAGES")) documentPages = PbmPages(folder);
  for (const auto& [name, page] : documentPages) both(name, &page);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SpeedUpReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
