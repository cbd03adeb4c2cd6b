/*
 * Builds end-to-end test jobs and reads back what the simulator printed. MakeJob renders random
 * pages into a RecordingPrinter through the driver's job stream writer and keeps the bitmaps for
 * comparison. RunThroughMonitor feeds a stream to a language monitor from StartDocPort through
 * EndDocPort. ReadPbmBits reads a simulator page file and checks that its size matches its header.
 */
#include "sim_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "driver/job_stream_writer.h"

namespace marvo::test {

Job MakeJob(int pageCount, bool pauseAfterFirst) {
  Job job;
  RecordingPrinter printer;
  driver::DeviceState s = SmallPortraitState(printer, 256, 300, 64);
  for (int i = 0; i < pageCount; ++i) {
    // Each page is seeded with 100 + i, so the pages differ from one another but every run draws
    // the same ones.
    job.pages.push_back(RandomBitmap(256, 300, 0.1, 100 + i));
    // The page number goes up before its header is written, so the first page is written as page
    // 1.
    ++s.dwSendPage;
    EXPECT_TRUE(driver::WriteJobAndPageHeader(s));
    EXPECT_TRUE(RenderPage(s, job.pages.back()));
    if (i == 0 && pauseAfterFirst) driver::WritePause(s);
  }
  EXPECT_TRUE(driver::WriteJobTrailer(s));
  job.stream = printer.All();
  return job;
}

bool RunThroughMonitor(lm::LanguageMonitor& monitor, void* port, const std::vector<uint8_t>& stream, size_t cut) {
  DOC_INFO_1W doc{u"Report", nullptr, u"RAW"};
  if (!monitor.StartDocPort(port, u"Marvo", 5, 1, &doc)) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  size_t offset = 0;
  const size_t end = std::min(cut, stream.size());
  // Partial writes move offset on by what was taken; a write that takes nothing keeps the loop
  // going until the one-minute deadline.
  while (offset < end && std::chrono::steady_clock::now() < deadline) {
    uint32_t written = 0;
    monitor.WritePort(port, stream.data() + offset, static_cast<uint32_t>(end - offset), &written);
    offset += written;
  }
  // EndDocPort runs even when the deadline stopped the loop; true needs both that call to succeed
  // and every byte up to the cut to have been taken.
  return monitor.EndDocPort(port) && offset >= end;
}

std::vector<uint8_t> ReadPbmBits(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  unsigned width = 0, height = 0;
  in >> magic >> width >> height;
  // Skips the single whitespace byte after the height so that the bits begin with the first byte
  // of the raster.
  in.get();
  std::vector<uint8_t> bits((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(magic, "P4");
  // For a 256-pixel-wide page of 300 lines that is 32 bytes a line, 9600 bytes in all; a 32 x 2
  // page gives 8.
  EXPECT_EQ(bits.size(), size_t{(width + 7) / 8} * height);
  return bits;
}

}  // namespace marvo::test
