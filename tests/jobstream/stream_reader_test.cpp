/*
 * Tests the job stream reader and the `marvo decode` command against jobs that the driver's own
 * writer produces. Each job is written into a RecordingPrinter, then fed back through StreamReader
 * with a Transcript listener that turns every element, page and job end into a line of text, so
 * two readings compare by their lines. Damaged copies come from flipping, cutting or deleting
 * bytes, or from changing a field and resealing its frame. The decode command runs as a separate
 * program on saved files, and the tests check its exit code, its output and the byte offset it
 * names.
 */
#include "tools/jobstream/stream_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "base/le.h"
#include "common/job_stream_format.h"
#include "driver/driver_fixture.h"
#include "driver/job_stream_writer.h"
#include "driver/page_encoder.h"
#include "platform/known_folders.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::jobstream {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Bitmap;
using test::RecordingPrinter;

// Everything the reader reports, in order, as text: two readings of one stream compare equal
// when they report the same elements, pages and jobs.
struct Transcript : StreamListener {
  // One line per callback, in the order the reader makes them; PiecesOfAnySizeReadLikeTheWhole
  // compares these lists.
  std::vector<std::string> lines;
  // Full copies of each page, kept so tests can check bitmaps, setups and blank flags beyond what
  // the text lines hold.
  std::vector<Page> pages;
  void OnElement(const Element& e) override {
    std::ostringstream o;
    // Offset, label and length, then each field in the order the element lists them, so two
    // readings match only if they give the same fields in the same order.
    o << e.offset << ' ' << e.label << ' ' << e.length;
    for (const auto& [name, value] : e.fields) o << ' ' << name << '=' << value;
    lines.push_back(o.str());
  }
  void OnPage(const Page& page) override {
    lines.push_back("page " + std::to_string(page.index));
    pages.push_back(page);
  }
  void OnJobEnd(const Job& job) override { lines.push_back("job " + std::to_string(job.pages)); }
};

struct Reading {
  Transcript transcript;
  // Left empty when the reader reports no error.
  std::optional<StreamError> error;
};

// With `piece` 0 the whole stream goes in one Feed; otherwise it goes in slices of `piece` bytes
// with a shorter last slice (10 bytes in pieces of 4 go as 0–4, 4–8, 8–10). Feeding stops at the
// first Feed that returns false. Finish is called only if every Feed succeeded, and the error is
// read in both cases.
Reading Read(const Bytes& stream, size_t piece = 0) {
  Reading r;
  StreamReader reader(r.transcript);
  bool ok = true;
  if (piece == 0) {
    ok = reader.Feed(stream);
  } else {
    for (size_t at = 0; ok && at < stream.size(); at += piece) {
      ok = reader.Feed(std::span<const uint8_t>(stream).subspan(at, std::min(piece, stream.size() - at)));
    }
  }
  if (ok) reader.Finish();
  r.error = reader.Error();
  return r;
}

// A job of three pages as the writer makes it: a drawn page, an empty page filled in for a missing
// back side, the manual-duplex pause, and a second drawn page.
struct WrittenJob {
  Bytes stream;
  Bitmap first;
  Bitmap third;
};

// Both bitmaps use fixed seeds (11 and 12), so every call returns the same stream. The steps run
// in this order: header, first page, blank page, pause, second header, third page, trailer.
WrittenJob WriteJob() {
  WrittenJob job{{}, test::RandomBitmap(256, 300, 0.2, 11), test::RandomBitmap(256, 300, 0.05, 12)};
  RecordingPrinter printer;
  driver::DeviceState s = test::SmallPortraitState(printer, 256, 300, 64);
  // Two copies, which ReadsTheWritersJob and the decode output expect to find in the page setup.
  s.copies = 2;
  ++s.dwSendPage;
  EXPECT_TRUE(driver::WriteJobAndPageHeader(s));
  EXPECT_TRUE(test::RenderPage(s, job.first));
  EXPECT_TRUE(driver::WriteBlankPage(s));
  driver::WritePause(s);
  ++s.dwSendPage;
  EXPECT_TRUE(driver::WriteJobAndPageHeader(s));
  EXPECT_TRUE(test::RenderPage(s, job.third));
  EXPECT_TRUE(driver::WriteJobTrailer(s));
  job.stream = printer.All();
  return job;
}

// Returns stream.size() when the pattern is absent, because std::search then returns the end
// iterator.
size_t Find(const Bytes& stream, const Bytes& pattern, size_t from = 0) {
  const auto it = std::search(stream.begin() + static_cast<std::ptrdiff_t>(from), stream.end(), pattern.begin(), pattern.end());
  return static_cast<size_t>(it - stream.begin());
}

// Puts the right checksum back into the frame at `at` after a field was changed on purpose.
void Reseal(Bytes& stream, size_t at) {
  // The frame's length sits in its second byte, and its last byte is a checksum over the bytes
  // before it. For a 20-byte frame at 100, bytes 100–118 are summed into byte 119.
  const size_t length = stream[at + 1];
  stream[at + length - 1] = FrameChecksum(std::span<const uint8_t>(stream).subspan(at, length - 1));
}

// The writer looks for a firmware file below the root: every job here gets a fresh one.
class StreamReader : public test::RootTest {};

TEST_F(StreamReader, ReadsTheWritersJob) {
  const WrittenJob job = WriteJob();
  const Reading r = Read(job.stream);
  ASSERT_FALSE(r.error) << r.error->Describe();
  const auto& pages = r.transcript.pages;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].bitmap, job.first.bits);
  ASSERT_TRUE(pages[0].setup);
  EXPECT_EQ(pages[0].setup->xDpi, 600);
  EXPECT_EQ(pages[0].setup->copies, 2);
  EXPECT_EQ(pages[0].setup->pageNumber, 1);
  EXPECT_TRUE(pages[1].blank);
  EXPECT_EQ(pages[1].BlackPixels(), 0u);
  // The blank page still carries a fixed checksum, so a filled-in back side is checked like any
  // other page.
  EXPECT_EQ(pages[1].checksum, 0x029E);
  EXPECT_EQ(pages[2].setup->pageNumber, 3);
  EXPECT_EQ(pages[2].bitmap, job.third.bits);
  EXPECT_EQ(r.transcript.lines.back(), "job 3");
}

TEST_F(StreamReader, PiecesOfAnySizeReadLikeTheWhole) {
  const WrittenJob job = WriteJob();
  const Reading whole = Read(job.stream);
  // A size of 1 splits every field across Feed calls, and 7 falls out of step with any frame
  // boundary. Every split must give exactly the whole stream's transcript.
  for (const size_t piece : {1, 2, 7, 4096}) {
    const Reading pieces = Read(job.stream, piece);
    ASSERT_FALSE(pieces.error) << "pieces of " << piece << ": " << pieces.error->Describe();
    EXPECT_EQ(pieces.transcript.lines, whole.transcript.lines) << "pieces of " << piece;
  }
}

TEST_F(StreamReader, ReadsFirmwareQueryAndSleepTimeJobs) {
  {
    // 1000 bytes placed in the system folder before the jobs are written; the first transcript
    // line shows them read back as a firmware block at offset 0 with length 1000.
    std::ofstream out(platform::KnownFolder(platform::Folder::System) / "Marvofw.bin", std::ios::binary);
    out << std::string(1000, '\x5A');
  }
  Bytes stream;
  // A query job and a sleep-time job are joined into one stream, so the reader must go from one
  // job's trailer straight into the next job.
  for (const auto kind : {driver::JobKind::Query, driver::JobKind::SleepTime}) {
    RecordingPrinter printer;
    driver::DeviceState s = test::SmallPortraitState(printer, 64, 40, 40);
    s.jobKind = kind;
    s.sleepTimeCode = 2;
    ASSERT_TRUE(driver::WriteJobAndPageHeader(s));
    ASSERT_TRUE(test::RenderPage(s, Bitmap(64, 40)));
    ASSERT_TRUE(driver::WriteJobTrailer(s));
    const Bytes job = printer.All();
    stream.insert(stream.end(), job.begin(), job.end());
  }
  const Reading r = Read(stream);
  ASSERT_FALSE(r.error) << r.error->Describe();
  ASSERT_EQ(r.transcript.pages.size(), 2u);
  EXPECT_TRUE(r.transcript.pages[0].setup);
  EXPECT_FALSE(r.transcript.pages[1].setup);  // the sleep-time header has no page setup
  EXPECT_EQ(r.transcript.lines.front(), "0 firmware block 1000");
  EXPECT_NE(std::find_if(r.transcript.lines.begin(), r.transcript.lines.end(),
                         [](const std::string& l) { return l.find("sleep time record 5 minutes=0") != std::string::npos; }),
            r.transcript.lines.end());
}

TEST_F(StreamReader, ReplayedPageWithSeveralChunksReads) {
  RecordingPrinter printer;
  driver::DeviceState s = test::SmallPortraitState(printer, 64, 40, 40);
  Bytes lines(8 * 40, 0);
  lines[0] = 0xF0;
  Bytes encoded(lines.size() * 2);
  // The buffer gets twice the raw size, then is cut back to the length EncodePage reports.
  encoded.resize(driver::EncodePage(lines, 8, 40, encoded));
  ASSERT_GT(encoded.size(), 4u);
  s.recordedPageWidth = 64;
  s.recordedPageHeight = 40;
  ASSERT_TRUE(driver::WriteJobAndPageHeader(s));
  const size_t half = encoded.size() / 2;
  // The encoded page is split in half. Only the first chunk is flagged, and the page's declared
  // length comes out as the first half's size, not the total.
  ASSERT_TRUE(driver::WriteRaster(s, std::span<const uint8_t>(encoded).first(half), driver::ReplayChunk{true, 64}));
  ASSERT_TRUE(driver::WriteRaster(s, std::span<const uint8_t>(encoded).subspan(half), driver::ReplayChunk{false, 64}));
  ASSERT_TRUE(driver::WritePageTrailer(s));
  ASSERT_TRUE(driver::WriteJobTrailer(s));
  const Reading r = Read(printer.All());
  ASSERT_FALSE(r.error) << r.error->Describe();
  ASSERT_EQ(r.transcript.pages.size(), 1u);
  EXPECT_EQ(r.transcript.pages[0].declaredLength, half);
  EXPECT_EQ(r.transcript.pages[0].bitmap, lines);
}

TEST_F(StreamReader, DamagedStreamsNeverCrashTheReader) {
  const Bytes stream = WriteJob().stream;
  std::mt19937 rng(5);
  for (int i = 0; i < 300; ++i) {
    Bytes damaged = stream;
    // Positions run from 0 to size−1, so truncation can leave an empty stream.
    std::uniform_int_distribution<size_t> at(0, damaged.size() - 1);
    switch (i % 3) {
      // XOR with a value from 1 to 255 always changes the byte.
      case 0: damaged[at(rng)] ^= static_cast<uint8_t>(1 + rng() % 255); break;
      case 1: damaged.resize(at(rng)); break;
      default: damaged.erase(damaged.begin() + static_cast<std::ptrdiff_t>(at(rng))); break;
    }
    // Piece sizes 1 to 5 vary with i, so damage also falls across Feed boundaries. With the fixed
    // seed 5, every run makes the same 300 damaged streams.
    const Reading r = Read(damaged, 1 + i % 5);
    // Damage may still leave a readable stream, so only an error's message is checked: it must not
    // be empty.
    if (r.error) {
      EXPECT_FALSE(r.error->message.empty());
    }
  }
}

// Corruptions of a written job and what `marvo decode` says about each.
class DecodeCommand : public test::RootTest {
 protected:
  std::filesystem::path Save(const Bytes& stream, const std::string& name = "job.prn") {
    const auto path = root_.Path() / name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    return path;
  }
};

TEST_F(DecodeCommand, WritesThePagesItDecodes) {
  const WrittenJob job = WriteJob();
  const auto file = Save(job.stream);
  const auto pagesDir = root_.Path() / "pages";
  const auto result = test::RunProgram("marvo", {"decode", file.string(), "--pages", pagesDir.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("page 1: 256 x 300 pixels (lines of 256), 600 x 600 dpi, 2 copies"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("job end: print job, 3 pages"), std::string::npos);
  std::ifstream in(pagesDir / "page-001.pbm", std::ios::binary);
  const std::string pbm{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string header = "P4\n256 300\n";
  // A P4 file is a text header followed by packed lines, one bit per pixel. The rest of the file
  // must equal the first bitmap's bits byte for byte.
  ASSERT_EQ(pbm.substr(0, header.size()), header);
  EXPECT_TRUE(pbm.substr(header.size()) == std::string(job.first.bits.begin(), job.first.bits.end()));
  EXPECT_TRUE(std::filesystem::exists(pagesDir / "page-002.pbm"));
  EXPECT_TRUE(std::filesystem::exists(pagesDir / "page-003.pbm"));

  const auto json = test::RunProgram("marvo", {"decode", file.string(), "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_NE(json.out.find("\"label\": \"page setup record\""), std::string::npos);
  EXPECT_NE(json.out.find("\"blank\": true"), std::string::npos);
}

TEST_F(DecodeCommand, LinksPlantedInThePagesFolderAreNeverWrittenThrough) {
  const auto file = Save(WriteJob().stream);
  const auto pagesDir = root_.Path() / "pages";
  const auto victim = root_.Path() / "victim";
  std::ofstream(victim) << "keep me";
  std::filesystem::create_directories(pagesDir);
  // The names of the temporary file as it used to be, and of the page itself.
  std::filesystem::create_symlink(victim, pagesDir / "page-001.pbm.part");
  std::filesystem::create_symlink(victim, pagesDir / "page-002.pbm");
  const auto result = test::RunProgram("marvo", {"decode", file.string(), "--pages", pagesDir.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "keep me");
  // symlink_status does not follow links, so this passes only if the link was replaced by a real
  // file rather than written through.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(pagesDir / "page-002.pbm")));
  // No temporary `.tmp` files may be left in the folder after decode.
  for (const auto& entry : std::filesystem::directory_iterator(pagesDir))
    EXPECT_EQ(entry.path().extension() == ".tmp", false) << entry.path();
}

TEST_F(DecodeCommand, JsonRecordsNameEachKeyOnce) {
  const auto json = test::RunProgram("marvo", {"decode", Save(WriteJob().stream).string(), "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  // An element's "length" is its own size in the stream; a record's field of that name would
  // overwrite it, so the data start record names the page data's length "dataLength".
  const auto elements = nlohmann::json::parse(json.out)["elements"];
  int dataStarts = 0;
  for (const auto& element : elements) {
    if (element["label"] != "data start record") continue;
    ++dataStarts;
    EXPECT_EQ(element["length"], FrameLength(kDataStart)) << element;
    EXPECT_GT(element["dataLength"], 0) << element;
  }
  // One data start record per page, the filled-in blank page included.
  EXPECT_EQ(dataStarts, 3);
}

TEST_F(DecodeCommand, NamesTheOffsetAndWhatWasExpected) {
  const Bytes good = WriteJob().stream;
  // The data start frame is found by its first three bytes; both positions are taken from the
  // clean stream, before any case changes it.
  const size_t dataStart = Find(good, {0x0B, 0x12, 0x44});
  const size_t marker = Find(good, Bytes(kRasterEndMarker.begin(), kRasterEndMarker.end()));
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    size_t offset;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"checksum", [](Bytes& s) { s[47] ^= 0x01; }, 48, "checksum of the job start record"},
      {"missing zero pair", [](Bytes& s) { s.erase(s.begin() + 56, s.begin() + 58); }, 56, "expected a zero pair"},
      {"wrong length", [](Bytes& s) { s[82] = 17; }, 82, "page setup record has length 17"},
      {"wrong record", [](Bytes& s) { s[60] = 0xB7; }, 58, "expected the density record (0B 05 B5)"},
      {"wrong preamble", [](Bytes& s) { s[13] = 'X'; }, 13, "expected \"<ESC>%-12345X@PJL\\r\\n\""},
      {"raster data sum", [&](Bytes& s) { s[dataStart + 30] ^= 0x10; }, 0, "the page's data sum to"},
      {"padding", [&](Bytes& s) { s[marker + 12] = 1; }, marker + 12, "8 zero bytes after the raster end marker"},
      {"data shorter than announced",
       [&](Bytes& s) {
         // Adds 1000 to the 32-bit length announced at dataStart + 13, then reseals the frame. The
         // checksum still passes, so the reader must catch the short data itself.
         le::PutU32(s, dataStart + 13, le::U32(s, dataStart + 13) + 1000);
         Reseal(s, dataStart);
       },
       0, "announces"},
      {"huge raster",
       [&](Bytes& s) {
         // The 16-bit fields at dataStart + 7 and + 9 are set near their maximum. After resealing,
         // only the size check can refuse the frame.
         le::PutU16(s, dataStart + 7, 65535);
         le::PutU16(s, dataStart + 9, 65528);
         Reseal(s, dataStart);
       },
       dataStart, "larger than any page"},
      {"other compression",
       [&](Bytes& s) {
         // Any compression byte other than 0x40 is refused, and the error names the byte at
         // dataStart + 4.
         s[dataStart + 4] = 0x41;
         Reseal(s, dataStart);
       },
       dataStart + 4, "expected 0x40 (JBIG)"},
      {"cut in the raster", [&](Bytes& s) { s.resize(dataStart + 40); }, 0, "expected the raster end marker"},
      {"no job trailer", [](Bytes& s) { s.resize(s.size() - 49); }, 0, "expected a page header, a pause or the job trailer"},
      {"firmware without preamble", [](Bytes& s) { s.erase(s.begin(), s.begin() + 2); }, 0, "expected the job preamble"},
  };
  // Each case damages a fresh copy of the good stream, and decode must exit with 1. An offset of 0
  // means that case does not check the "byte N: " prefix.
  for (const Case& c : cases) {
    Bytes damaged = good;
    c.damage(damaged);
    const auto file = Save(damaged);
    const auto result = test::RunProgram("marvo", {"decode", file.string()});
    EXPECT_EQ(result.exitCode, 1) << c.name;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
    if (c.offset != 0) {
      EXPECT_NE(result.err.find("byte " + std::to_string(c.offset) + ": "), std::string::npos) << c.name << ": " << result.err;
    }
  }
}

TEST_F(DecodeCommand, RejectsJbigDataThatDoNotDecode) {
  // A page whose data and sums agree but whose stripes end early.
  RecordingPrinter printer;
  driver::DeviceState s = test::SmallPortraitState(printer, 64, 40, 40);
  // Two bytes whose sums agree with their headers, so the only failure left is that the JBIG
  // stripes end before the 64 × 8 image is complete.
  const Bytes data = {0x12, 0x34};
  ASSERT_TRUE(driver::WriteJobAndPageHeader(s));
  ASSERT_TRUE(driver::WriteRaster(s, data, driver::DirectRaster{64, 8}));
  ASSERT_TRUE(driver::WritePageTrailer(s));
  ASSERT_TRUE(driver::WriteJobTrailer(s));
  const auto result = test::RunProgram("marvo", {"decode", Save(printer.All()).string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("byte 81: page 1: the JBIG data end before the image is complete"), std::string::npos)
      << result.err;
}

TEST_F(DecodeCommand, ReportsFilesItCannotUse) {
  // A missing or empty file makes decode exit with 1; a call with no file argument exits with 2.
  EXPECT_EQ(test::RunProgram("marvo", {"decode", (root_.Path() / "missing.prn").string()}).exitCode, 1);
  const auto empty = test::RunProgram("marvo", {"decode", Save({}).string()});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_NE(empty.err.find("holds no job"), std::string::npos);
  EXPECT_EQ(test::RunProgram("marvo", {"decode"}).exitCode, 2);
}

}  // namespace
}  // namespace marvo::jobstream
