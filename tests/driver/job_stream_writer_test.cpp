/*
 * Checks the job stream writer byte by byte through a recording printer that keeps each write as
 * one entry and can fail (failAt) or cut short (shortAt) a chosen call. Each test starts from an
 * A4 device state. The job-and-page header sets the job-header-sent and page-open flags, which the
 * page trailer, blank page and job trailer read and clear, so most tests write a header first.
 * FramesOf finds control frames inside writes: a start byte, the frame's whole length, a command
 * byte, the payload, and a last byte that makes all its bytes sum to 0 modulo 256.
 */
#include "driver/job_stream_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "base/le.h"
#include "common/install_layout.h"
#include "common/job_stream_format.h"
#include "driver/busy_flag.h"
#include "driver_fixture.h"
#include "platform/known_folders.h"
#include "platform/profile.h"
#include "support/temp_root.h"

namespace marvo::driver {
namespace {

using test::RecordingPrinter;
namespace js = marvo::jobstream;

using Bytes = std::vector<uint8_t>;

// Accumulates in unsigned and cuts the total to eight bits, giving the sum modulo 256. A valid
// frame gives 0, e.g. 0x0B + 0x04 + 0x40 + 0xB1 = 0x100.
uint8_t Sum(const Bytes& bytes) { return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u)); }

// The control frames of a write, found by walking its zero pairs and texts.
std::vector<Bytes> FramesOf(const Bytes& write) {
  std::vector<Bytes> frames;
  // A start byte counts only if the next byte is a length of at least 4 that fits in the write.
  // The frame is then skipped whole, so a start byte inside its payload is not read as another
  // frame; any other byte is passed over one at a time.
  for (size_t i = 0; i + 1 < write.size();) {
    if (write[i] == js::kFrameStart && write[i + 1] >= 4 && i + write[i + 1] <= write.size()) {
      frames.emplace_back(write.begin() + i, write.begin() + i + write[i + 1]);
      i += write[i + 1];
    } else {
      ++i;
    }
  }
  return frames;
}

class WriterTest : public test::RootTest {
 protected:
  RecordingPrinter printer;
  DeviceState state = test::A4State(printer);
};

TEST_F(WriterTest, FirstHeaderOfEachJobKindHasItsSize) {
  struct Case {
    JobKind kind;
    uint32_t sleepTimeCode;
    size_t size;
  };
  // First headers are 119 bytes for a normal job and 123 for a query; a sleep-time job gives 57
  // with code 2 but 50 with code 0.
  for (const Case& c : {Case{JobKind::Normal, 0, 119}, Case{JobKind::Query, 0, 123}, Case{JobKind::SleepTime, 2, 57},
                        Case{JobKind::SleepTime, 0, 50}}) {
    RecordingPrinter p;
    DeviceState s = test::A4State(p);
    s.jobKind = c.kind;
    s.sleepTimeCode = c.sleepTimeCode;
    ASSERT_TRUE(WriteJobAndPageHeader(s));
    ASSERT_EQ(p.writes.size(), 1u);
    EXPECT_EQ(p.writes[0].size(), c.size) << static_cast<int>(c.kind) << " sleep " << c.sleepTimeCode;
    EXPECT_TRUE(s.Has(kJobHeaderSent) && s.Has(kPageOpen));
    // Every first header, whatever its kind, ends with the same four-byte frame.
    const Bytes tail(p.writes[0].end() - 4, p.writes[0].end());
    EXPECT_EQ(tail, (Bytes{0x0B, 0x04, 0x40, 0xB1}));
    for (const Bytes& frame : FramesOf(p.writes[0])) EXPECT_EQ(Sum(frame), 0) << "command " << int{frame[2]};
  }
}

TEST_F(WriterTest, NormalHeaderCarriesTheJobAndPageFields) {
  state.copies = 3;
  state.density = 4;
  state.duplexMode = 5;
  state.dwSendPage = 70000;  // sent modulo 65536
  ASSERT_TRUE(WriteJobAndPageHeader(state));
  const Bytes& w = printer.writes[0];
  const std::string_view text(reinterpret_cast<const char*>(w.data()), w.size());
  // The write opens with a zero pair, followed by the 39-character PJL language switch.
  EXPECT_EQ(text.substr(0, 2), std::string_view("\0\0", 2));
  EXPECT_EQ(text.substr(2, 39), "\x1B%-12345X@PJL\r\n@PJL ENTER LANGUAGE=PL\r\n");
  const auto frames = FramesOf(w);
  ASSERT_EQ(frames.size(), 8u);
  // 0x30 is 0x10 with 0x20 added, so duplex mode 5 counts as manual duplex here.
  EXPECT_EQ(frames[0], (Bytes{0x0B, 0x06, 0xBA, 0x00, 0x30, 0x05}));  // always 0x10, manual duplex 0x20
  EXPECT_EQ(frames[2][3], 4);                                        // density
  const Bytes& setup = frames[5];
  ASSERT_EQ(setup[2], js::kPageSetup);
  EXPECT_EQ(setup[3], 1);   // A4
  EXPECT_EQ(setup[5], 60);  // 600 dpi
  EXPECT_EQ(setup[7], 15);  // automatic source
  // Copies sit as a 16-bit little-endian value at offset 9 and the page counter at offset 15,
  // where 70000 goes out as 4464.
  EXPECT_EQ(le::U16(setup, 9), 3);
  EXPECT_EQ(le::U16(setup, 15), 70000 % 65536);
  EXPECT_EQ(frames[6], (Bytes{0x0B, 0x0C, 0x4C, 0, 0, 0, 0, 0, 0, 0, 0, 0x9D}));  // not a custom size
}

TEST_F(WriterTest, LaterPageHeaderIsFortyBytes) {
  ASSERT_TRUE(WriteJobAndPageHeader(state));
  ASSERT_TRUE(WriteJobAndPageHeader(state));
  ASSERT_EQ(printer.writes.size(), 2u);
  // Once the job header is out, a later page gets only a 40-byte header. Its frame starts after
  // the zero pair, which puts the command at byte 4.
  EXPECT_EQ(printer.writes[1].size(), 40u);
  EXPECT_EQ(printer.writes[1][4], js::kPageSetup);
}

TEST_F(WriterTest, FailedHeaderWriteStillOpensThePage) {
  // Failing the very first write (call 0) still leaves the page marked open, so a later trailer
  // will try to close it.
  printer.failAt = 0;
  EXPECT_FALSE(WriteJobAndPageHeader(state));
  EXPECT_TRUE(state.Has(kPageOpen));
}

TEST_F(WriterTest, SleepTimeRecordCarriesMinutesForTheStoredCode) {
  const auto folder = install::SharedDataFolder();
  std::filesystem::create_directories(folder);
  const auto file = folder / install::kSettingsCommandFile;
  struct Case {
    std::optional<std::u16string> stored;
    uint8_t minutes;
  };
  // The state's code stays 3 in every case, so the minutes follow only the stored string. "6"
  // gives 3, "2" gives 5, "3" gives 15, "4" gives 30 and "9" gives 5 like "2", while "5" or a
  // missing key gives 0.
  for (const Case& c : {Case{u"5", 0}, Case{u"6", 3}, Case{u"2", 5}, Case{u"3", 15}, Case{u"4", 30}, Case{u"9", 5},
                        Case{std::nullopt, 0}}) {
    ASSERT_TRUE(profile::Write(file, u"Settings Command", u"Sleep Time", c.stored));
    RecordingPrinter p;
    DeviceState s = test::A4State(p);
    s.jobKind = JobKind::SleepTime;
    s.sleepTimeCode = 3;
    ASSERT_TRUE(WriteJobAndPageHeader(s));
    const auto frames = FramesOf(p.writes[0]);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0][2], js::kSleepTime);
    EXPECT_EQ(frames[0][3], c.minutes) << (c.stored ? Utf16ToUtf8(*c.stored) : "missing");
  }
}

TEST_F(WriterTest, FirmwareBlockIsSentOnlyWhenItsSizeFits) {
  const auto path = platform::KnownFolder(platform::Folder::System) / "Marvofw.bin";
  // Sizes 1 and 49167 are sent; 0 and 49168 are not.
  for (const auto& [size, sent] : std::vector<std::pair<size_t, bool>>{{0, false}, {1, true}, {49167, true}, {49168, false}}) {
    {
      // The stream closes at the end of this block, so the file is complete before the header
      // reads it.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      const Bytes content(size, 0x5A);
      out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(size));
    }
    RecordingPrinter p;
    DeviceState s = test::A4State(p);
    ASSERT_TRUE(WriteJobAndPageHeader(s));
    ASSERT_TRUE(WriteJobAndPageHeader(s));  // a later page never sends it again
    // The block goes out unchanged as its own first write, before the 119-byte header; the second
    // header adds one write either way.
    ASSERT_EQ(p.writes.size(), sent ? 3u : 2u) << size;
    if (sent) {
      EXPECT_EQ(p.writes[0], Bytes(size, 0x5A));
    }
    EXPECT_EQ(p.writes[sent ? 1 : 0].size(), 119u);
  }
}

TEST_F(WriterTest, BlankPageIsAnEmptyRasterWithTheMarkerSum) {
  ASSERT_TRUE(WriteBlankPage(state));
  // A blank page counts as a sent page and takes seven writes: header, data start, raster,
  // checksum frame and coverage frame among them.
  EXPECT_EQ(state.dwSendPage, 1u);
  ASSERT_EQ(printer.writes.size(), 7u);
  EXPECT_EQ(printer.writes[0].size(), 119u);
  const Bytes& start = printer.writes[1];
  ASSERT_EQ(start.size(), 18u);
  EXPECT_EQ(start[2], js::kDataStart);
  // The data-start record holds the width at offset 5 and the height at offset 7, both 16-bit
  // little-endian.
  EXPECT_EQ(le::U16(start, 5), 4768);
  EXPECT_EQ(le::U16(start, 7), 6880);
  EXPECT_EQ(le::U32(start, 13), 10u);
  // 7 stripe ends, and one more for each of the 7 further chunks of 879 lines.
  Bytes data;
  for (int i = 0; i < 14; ++i) data.insert(data.end(), {0xFF, 0x02});
  EXPECT_EQ(printer.writes[2], data);
  // The checksum frame carries the sum 0x029E little-endian. This is the same base the trailer
  // test adds raster bytes to, so the 28 bytes of stripe ends add nothing to it.
  const Bytes checksum(printer.writes[3].end() - 6, printer.writes[3].end());
  EXPECT_EQ(checksum, (Bytes{0x0B, 0x06, 0x45, 0x9E, 0x02, 0x0A}));
  EXPECT_EQ(printer.writes[5], (Bytes{0x0B, 0x06, 0x41, 0x00, 0x00, 0xAE}));  // coverage 0
  EXPECT_FALSE(state.Has(kPageOpen));
}

TEST_F(WriterTest, PageTrailerWritesItsFourPartsAndClosesThePage) {
  ASSERT_TRUE(WriteJobAndPageHeader(state));
  const Bytes data = {0x01, 0x02, 0xFF, 0x00};
  // One direct raster of four bytes; its 0x00 byte adds nothing to the sum checked below.
  ASSERT_TRUE(WriteRaster(state, data, DirectRaster{4768, 596}));
  state.DotNum = 150000;
  ASSERT_TRUE(WritePageTrailer(state));
  ASSERT_EQ(printer.writes.size(), 8u);
  // After the header come a zero pair, data start, raster, the 25-byte end marker with the sum at
  // offset 22, a zero pair, coverage and a closing frame. The sum is 0x029E + 0x01 + 0x02 + 0xFF =
  // 0x03A0.
  EXPECT_EQ(printer.writes[1], (Bytes{0, 0}));
  EXPECT_EQ(printer.writes[3], data);
  const Bytes& end = printer.writes[4];
  ASSERT_EQ(end.size(), 25u);
  EXPECT_TRUE(std::equal(js::kRasterEndMarker.begin(), js::kRasterEndMarker.end(), end.begin()));
  EXPECT_EQ(le::U16(end, 22), 0x029E + 0x01 + 0x02 + 0xFF);
  EXPECT_EQ(printer.writes[5], (Bytes{0, 0}));
  EXPECT_EQ(le::U16(printer.writes[6], 3), 150);  // 150000 dots, density 2, A4
  EXPECT_EQ(printer.writes[7], (Bytes{0x0B, 0x04, 0x47, 0xAA}));
  EXPECT_FALSE(state.Has(kPageOpen));
  // Closing the page resets the running data sum, so the next page starts from 0.
  EXPECT_EQ(state.pageDataSum, 0);

  printer.writes.clear();
  EXPECT_TRUE(WritePageTrailer(state));  // no page open: nothing
  EXPECT_TRUE(printer.writes.empty());
}

TEST_F(WriterTest, FailedTrailerWriteKeepsThePageOpen) {
  ASSERT_TRUE(WriteJobAndPageHeader(state));
  // shortAt 1 cuts short the first trailer write (call 1, after the header's call 0). The trailer
  // stops there, and the page stays open for a retry.
  printer.shortAt = 1;
  EXPECT_FALSE(WritePageTrailer(state));
  EXPECT_EQ(printer.calls, 2u);  // nothing after the short write
  EXPECT_TRUE(state.Has(kPageOpen));
}

TEST_F(WriterTest, JobTrailerIsFixedAndNeedsAHeader) {
  // Without a job header the trailer writes nothing and still succeeds.
  EXPECT_TRUE(WriteJobTrailer(state));
  EXPECT_TRUE(printer.writes.empty());

  ASSERT_TRUE(WriteJobAndPageHeader(state));
  // A failed trailer keeps the job-header flag, so a second call can still finish the job.
  printer.failAt = 1;
  EXPECT_FALSE(WriteJobTrailer(state));
  EXPECT_TRUE(state.Has(kJobHeaderSent));

  ASSERT_TRUE(WriteJobTrailer(state));
  // The 49 bytes are zero pairs around two frames, then the PJL end-of-job and a closing UEL. The
  // first frame matches the pause's first record.
  const std::string expected = std::string("\0\0\x0B\x05\xB1\x80\xBF\0\0\x0B\x04\xBE\x33\0\0", 15) +
                               "\x1B%-12345X@PJL\r\n@PJL EOJ\r\n\x1B%-12345X";
  ASSERT_EQ(printer.writes.back().size(), 49u);
  EXPECT_EQ(std::string(printer.writes.back().begin(), printer.writes.back().end()), expected);
  EXPECT_FALSE(state.Has(kJobHeaderSent));
}

TEST_F(WriterTest, PauseIsTwoBareRecords) {
  WritePause(state);
  // Unlike the headers, the pause's two frames go out as separate writes with no zero pair before
  // them.
  EXPECT_EQ(printer.writes, (std::vector<Bytes>{{0x0B, 0x05, 0xB1, 0x80, 0xBF}, {0x0B, 0x04, 0xB0, 0x41}}));
}

TEST_F(WriterTest, ReplayedChunksShareOneDataStartRecord) {
  state.recordedPageWidth = 4760;
  state.recordedPageHeight = 6880;
  ASSERT_TRUE(WriteJobAndPageHeader(state));
  // Only the chunk flagged true writes a data-start record, with the 4760-wide recording sent as
  // 4768 in both width fields. The second chunk adds just its bytes, giving four writes in all.
  ASSERT_TRUE(WriteRaster(state, Bytes{1, 2, 3}, ReplayChunk{true, 4760}));
  ASSERT_TRUE(WriteRaster(state, Bytes{4, 5}, ReplayChunk{false, 4760}));
  ASSERT_EQ(printer.writes.size(), 4u);
  const Bytes& start = printer.writes[1];
  EXPECT_EQ(start[2], js::kDataStart);
  EXPECT_EQ(le::U16(start, 5), 4768);
  EXPECT_EQ(le::U16(start, 9), 4768);
  EXPECT_EQ(le::U32(start, 13), 3u);
  // The page sum covers both chunks: 1 + 2 + 3 + 4 + 5 = 15.
  EXPECT_EQ(state.pageDataSum, 15);
}

TEST_F(WriterTest, PassThroughSendsTheBytesUnchanged) {
  const Bytes bytes = {0x1B, 0x45, 0x00};
  EXPECT_TRUE(WritePassThrough(state, bytes));
  EXPECT_EQ(printer.writes, std::vector<Bytes>{bytes});
  // failAt 1 fails the second call; the first call has already succeeded.
  printer.failAt = 1;
  EXPECT_FALSE(WritePassThrough(state, bytes));
}

}  // namespace
}  // namespace marvo::driver
