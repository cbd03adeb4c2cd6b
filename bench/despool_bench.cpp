// A 20-page job (A4, 600 dpi, text-like pages through the band pipeline and the job stream writer)
// sent from the queue
// through the language monitor and the port monitor to the printer simulator at instant speed,
// beside the same bytes written straight to the port (no monitor: no pacing, no status reads).
// Figures: pages per second; the fixed waits the monitor must make for this stream (250 ms after
// each header end frame, 50 ms after each status-query pause frame); and what the monitor costs
// beyond the direct send and those waits (its status polls).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

#include "common/install_layout.h"
#include "driver/driver_fixture.h"
#include "driver/job_stream_writer.h"
#include "platform/ports/port_monitor.h"
#include "platform/ports/port_table.h"
#include "setup/registration.h"
#include "tools/despooler/despooler.h"
#include "tools/jobstream/stream_reader.h"

extern char** environ;

// Spooling lives in its own file (the spooler's and the monitor's document records differ).
namespace despool_bench {
uint32_t Spool(const std::vector<uint8_t>& stream);
bool AddPrinter();
}  // namespace despool_bench

namespace {

using despool_bench::AddPrinter;
using despool_bench::Spool;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kPages = 20;
constexpr char16_t kPrinter[] = u"Olvane Marvo";
constexpr std::u16string_view kPort = marvo::registration::kSimulatorPort;

pid_t Start(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) throw std::runtime_error(args[0]);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The printable area of A4 at 600 dpi with lines of word-like blobs, different on every page.
marvo::test::Bitmap TextPage(unsigned seed) {
  marvo::test::Bitmap page(4768, 6880);
  std::mt19937 rng(seed);
  for (uint32_t top = 200; top + 100 < page.height - 200; top += 100) {
    for (uint32_t left = 200; left + 400 < page.width;) {
      const uint32_t word = 60 + rng() % 300;
      for (uint32_t y = top; y < top + 50; ++y) {
        for (uint32_t x = left; x < left + word; ++x) page.Set(x, y, (x * 7 + y * 3 + rng() % 5) % 5 < 2);
      }
      left += word + 40;
    }
  }
  return page;
}

std::vector<uint8_t> TwentyPageJob() {
  marvo::test::RecordingPrinter printer;
  marvo::driver::DeviceState s = marvo::test::A4State(printer);
  for (int i = 0; i < kPages; ++i) {
    ++s.dwSendPage;
    if (!marvo::driver::WriteJobAndPageHeader(s) || !marvo::test::RenderPage(s, TextPage(i))) {
      throw std::runtime_error("the job stream writer failed");
    }
  }
  if (!marvo::driver::WriteJobTrailer(s)) throw std::runtime_error("the job stream writer failed");
  return printer.All();
}

// The fixed waits the monitor makes for the stream's frames, in milliseconds.
class FixedWaits final : public marvo::jobstream::StreamListener {
 public:
  void OnElement(const marvo::jobstream::Element& e) override {
    if (e.kind != marvo::jobstream::ElementKind::Frame) return;
    if (e.command == 0x40) ms += 250;
    if (e.command == 0xB1) ms += 50;
  }
  double ms = 0;
};

class Bench {
 public:
  Bench() {
    std::string pattern = (fs::temp_directory_path() / "marvo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    root_ = pattern;
    setenv("MARVO_ROOT", root_.c_str(), 1);
    if (!AddPrinter()) throw std::runtime_error("cannot add the printer");
    stream_ = TwentyPageJob();
    FixedWaits waits;
    marvo::jobstream::StreamReader reader(waits, {.decodePages = false});
    reader.Feed(stream_);
    fixedWaitMs_ = waits.ms;

    const auto simulator = marvo::install::BuildTreeFile(marvo::install::Deliverable::PrinterSimulator);
    if (!simulator) throw std::runtime_error("run the benchmark from the build tree's bin folder");
    fs::create_directories(root_ / "sim");
    sim_ = Start({simulator->string(), "--unix", (root_ / "sim/printer.sock").string(), "--pages",
                  (root_ / "sim/pages").string(), "--log", (root_ / "sim/printer.log").string()});
    while (Text(root_ / "sim/printer.log").find("listening") == std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    marvo::ports::SetPortTarget(kPort, "sim:" + (root_ / "sim/printer.sock").string());
  }
  ~Bench() {
    kill(sim_, SIGTERM);
    Wait(sim_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  const std::vector<uint8_t>& Stream() const { return stream_; }
  double FixedWaitMs() const { return fixedWaitMs_; }
  // Waits until the simulator has ended `jobs` jobs in all.
  void WaitForJobsEnded(size_t jobs) const {
    while (Count(Text(root_ / "sim/printer.log"), "job-end") < jobs) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  fs::path root_;
  std::vector<uint8_t> stream_;
  double fixedWaitMs_ = 0;
  pid_t sim_ = -1;
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

size_t g_jobsSent = 0;

void BM_DespoolThroughMonitor(benchmark::State& state) {
  Bench& bench = Shared();
  double seconds = 0;
  for (auto _ : state) {
    const uint32_t id = Spool(bench.Stream());
    const auto start = Clock::now();
    std::string why;
    if (marvo::despooler::DespoolJob(kPrinter, id, {}, &why) != marvo::despooler::Outcome::Printed) {
      state.SkipWithError(why.c_str());
      return;
    }
    bench.WaitForJobsEnded(++g_jobsSent);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    seconds += took;
    state.SetIterationTime(took);
  }
  state.counters["pages_per_s"] = kPages * state.iterations() / seconds;
  state.counters["fixed_waits_ms"] = bench.FixedWaitMs();
  state.counters["job_ms"] = 1000 * seconds / state.iterations();
}

void BM_WriteStraightToPort(benchmark::State& state) {
  Bench& bench = Shared();
  const MONITOR& port = marvo::ports::PortMonitor();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    void* handle = nullptr;
    const DOC_INFO_1W doc{u"Direct", nullptr, u"RAW"};
    if (!port.pfnOpenPort(std::u16string(kPort).c_str(), &handle) || !port.pfnStartDocPort(handle, kPrinter, 1, 1, &doc)) {
      state.SkipWithError("the simulator's port does not open");
      return;
    }
    const auto& s = bench.Stream();
    for (size_t at = 0; at < s.size();) {
      uint32_t written = 0;
      const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(64 * 1024, s.size() - at));
      if (!port.pfnWritePort(handle, s.data() + at, piece, &written)) break;
      at += written;
    }
    port.pfnEndDocPort(handle);
    port.pfnClosePort(handle);
    bench.WaitForJobsEnded(++g_jobsSent);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    seconds += took;
    state.SetIterationTime(took);
  }
  state.counters["pages_per_s"] = kPages * state.iterations() / seconds;
  state.counters["job_ms"] = 1000 * seconds / state.iterations();
}

BENCHMARK(BM_WriteStraightToPort)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DespoolThroughMonitor)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
