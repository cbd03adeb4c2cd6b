/*
 * Parses a job stream incrementally: Feed appends bytes to pending_, and Run alternates between
 * Choose and Consume until one of them needs more input or fails. When the queue of expected
 * elements is empty, Choose looks ahead according to phase_ and queues the elements of the branch
 * it takes. Consume then matches the element at the front of the queue and drops its bytes. Frames
 * pass through OnFrame, which fills page_ and checks its fields before the listener sees them.
 * Raster data are collected into pageData_ until the end marker, and FinishPage decodes that data
 * and reports the page. The first error is kept in error_ and stops all further parsing.
 */
#include "tools/jobstream/stream_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>

#include "base/le.h"
#include "common/job_stream_format.h"
#include "tools/jobstream/records.h"

namespace marvo::jobstream {

namespace {

// The data of the writer's empty page: only stripe end markers, under a length field of 10.
constexpr uint32_t kBlankPageLength = 10;
// Room for the output area of the writer (twice the raw page) and a little more.
constexpr uint64_t kDataSlack = 1024;

// The digits are zero-padded after a "0x" prefix, so Hex(0x1A, 2) gives "0x1A"; frame messages
// strip the prefix with substr(2).
std::string Hex(uint64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// Shows at most the first four bytes, space-separated; with no bytes it names the end of the
// stream.
std::string Shown(std::span<const uint8_t> bytes) {
  std::string shown;
  for (size_t i = 0; i < bytes.size() && i < 4; ++i) {
    char text[4];
    std::snprintf(text, sizeof text, "%s%02X", i ? " " : "", bytes[i]);
    shown += text;
  }
  return shown.empty() ? "the end of the stream" : shown;
}

// The writer's empty-page form: the declared length must be kBlankPageLength, and the data must
// split into FF 02 pairs, so ten bytes make five pairs.
bool IsBlankForm(const Page& page, std::span<const uint8_t> data) {
  if (page.declaredLength != kBlankPageLength || data.size() % 2 != 0) return false;
  for (size_t i = 0; i < data.size(); i += 2) {
    if (data[i] != 0xFF || data[i + 1] != 0x02) return false;
  }
  return true;
}

}  // namespace

std::optional<int64_t> Element::Field(std::string_view name) const {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return std::nullopt;
}

uint64_t Page::BlackPixels() const {
  uint64_t black = 0;
  // Counts set bits byte by byte; in the bitmap a set bit is black.
  for (uint8_t b : bitmap) black += static_cast<uint64_t>(__builtin_popcount(b));
  return black;
}

std::string StreamError::Describe() const { return "byte " + std::to_string(offset) + ": " + message; }

StreamReader::StreamReader(StreamListener& listener, ReaderOptions options)
    : listener_(listener), options_(options) {}

bool StreamReader::Feed(std::span<const uint8_t> bytes) {
  // An error is sticky: later bytes are neither stored nor parsed.
  if (error_) return false;
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  Run(false);
  return !error_;
}

bool StreamReader::Finish() {
  if (error_) return false;
  // With final set, lookahead that would otherwise wait for more bytes fails instead. After that
  // the reader must be back at a job boundary with nothing queued and no bytes left over.
  Run(true);
  if (error_) return false;
  if (phase_ != Phase::JobStart || !queue_.empty() || !Pending().empty()) {
    FailHere(phase_ == Phase::RasterData ? "the raster end marker" : "the rest of the job (the stream ends inside it)");
    return false;
  }
  return true;
}

// The span points into pending_, so it must not be used after Drop, which can erase the front of
// the buffer.
std::span<const uint8_t> StreamReader::Pending() const { return std::span<const uint8_t>(pending_).subspan(head_); }

void StreamReader::Drop(size_t count) {
  head_ += count;
  consumed_ += count;
  // Compact once the consumed front outweighs the rest, so a large feed costs linear time.
  if (head_ == pending_.size() || head_ > pending_.size() / 2) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
}

// Records the error and returns Failed, which ends Run's loop on the next test.
StreamReader::Step StreamReader::Fail(uint64_t offset, std::string message) {
  error_ = StreamError{offset, std::move(message)};
  return Step::Failed;
}

StreamReader::Step StreamReader::FailHere(std::string_view expected) {
  // Reports at the current stream offset and shows what actually stands there.
  return Fail(consumed_, "expected " + std::string(expected) + ", found " + Shown(Pending()));
}

void StreamReader::Emit(Element element) { listener_.OnElement(element); }

void StreamReader::Run(bool final) {
  // Choose runs only when nothing is queued. A queued element is popped only once it returns Done,
  // so after NeedMore the same element is tried again on the next Feed.
  while (!error_) {
    Step step;
    if (queue_.empty()) {
      // At a job boundary with no input, Run stops rather than starting a new job, and this idle
      // state is what Finish accepts.
      if (phase_ == Phase::JobStart && Pending().empty()) return;
      step = Choose(final);
    } else {
      step = Consume(queue_.front());
      if (step == Step::Done) queue_.pop_front();
    }
    if (step != Step::Done) return;
  }
}

void StreamReader::PushPageHeader() {
  // Every page header frame follows a zero pair: page setup, custom size, then header end.
  queue_.insert(queue_.end(), {{Expect::ZeroPair}, {Expect::Frame, kPageSetup}, {Expect::ZeroPair},
                               {Expect::Frame, kCustomSize}, {Expect::ZeroPair}, {Expect::Frame, kHeaderEnd}});
}

void StreamReader::PushTrailer() {
  // The end marker and its padding come first. A zero pair comes before the checksum and coverage
  // records, but not before the data end record.
  queue_.insert(queue_.end(), {{Expect::EndMarker}, {Expect::Padding}, {Expect::ZeroPair}, {Expect::Frame, kPageChecksum},
                               {Expect::ZeroPair}, {Expect::Frame, kCoverage}, {Expect::Frame, kDataEnd}});
}

// At a point where the grammar branches: looks ahead, queues the elements of the branch taken.
StreamReader::Step StreamReader::Choose(bool final) {
  const auto in = Pending();
  // Done once n bytes are visible. Otherwise NeedMore, or, at the end of the stream, an error
  // naming what was expected.
  const auto need = [&](size_t n, std::string_view expected) {
    if (in.size() >= n) return Step::Done;
    return final ? FailHere(expected) : Step::NeedMore;
  };
  switch (phase_) {
    case Phase::JobStart: {
      // Resets the job and takes its offset before any firmware block, so the job's offset covers
      // that block.
      job_ = Job{};
      job_.offset = consumed_;
      // Nothing is dropped unless the firmware step succeeds, so repeating this case on more input
      // starts again from the same offset.
      if (const Step s = ConsumeFirmware(final); s != Step::Done) return s;
      // Accepts either UEL text; lastText_ records which one matched and decides the next branch.
      queue_.insert(queue_.end(), {{Expect::ZeroPair}, {Expect::Texts, 0, {kUelPjl, kUelQuery}}});
      phase_ = Phase::Language;
      return Step::Done;
    }
    case Phase::Language:
      // After the PJL UEL only the PJL language text may follow; after the query UEL, either the
      // query text or the set-time text may.
      if (lastText_ == kUelPjl) {
        queue_.push_back({Expect::Texts, 0, {kEnterLanguagePjl}});
      } else {
        queue_.push_back({Expect::Texts, 0, {kEnterLanguageQuery, kEnterSetTime}});
      }
      phase_ = Phase::Header;
      return Step::Done;
    case Phase::Header:
      // The set-time variant has no job header frames; it continues with a zero pair and an
      // optional sleep time record.
      if (lastText_ == kEnterSetTime) {
        job_.variant = HeaderVariant::SleepTime;
        queue_.push_back({Expect::ZeroPair});
        phase_ = Phase::SleepChoice;
        return Step::Done;
      }
      job_.variant = lastText_ == kEnterLanguageQuery ? HeaderVariant::Query : HeaderVariant::Normal;
      // The normal and query variants both queue the same five frames, each one preceded by a zero
      // pair.
      for (uint8_t command : {kJobStart, kFixedB6, kDensity, kFixed35, kDate}) {
        queue_.insert(queue_.end(), {{Expect::ZeroPair}, {Expect::Frame, command}});
      }
      page_ = Page{};
      PushPageHeader();
      phase_ = Phase::PageBody;
      return Step::Done;
    case Phase::SleepChoice:
      // Three bytes show the frame start and the command byte. A sleep time record is optional,
      // and no page setup is queued, so the first page of a sleep-time job has no setup.
      if (const Step s = need(3, "the sleep time record or the header end record"); s != Step::Done) return s;
      if (in[0] == kFrameStart && in[2] == kSleepTime) {
        queue_.insert(queue_.end(), {{Expect::Frame, kSleepTime}, {Expect::ZeroPair}});
      }
      queue_.push_back({Expect::Frame, kHeaderEnd});
      page_ = Page{};
      phase_ = Phase::PageBody;
      return Step::Done;
    case Phase::PageBody: {
      constexpr std::string_view expected = "the data start record or the raster end marker";
      if (const Step s = need(1, expected); s != Step::Done) return s;
      // With a page setup record, OnFrame has already set the offset to that record; without one,
      // the page starts here.
      if (!page_.setup) page_.offset = consumed_;
      // Only the marker's first byte is checked here; the queued EndMarker element checks all of
      // it. Such a page has no raster.
      if (in[0] == kRasterEndMarker[0]) {
        PushTrailer();
        phase_ = Phase::PageDone;
        return Step::Done;
      }
      // A zero pair before the data start record is optional and is queued only when the next byte
      // is zero.
      if (in[0] == 0x00) queue_.push_back({Expect::ZeroPair});
      queue_.push_back({Expect::Frame, kDataStart});
      phase_ = Phase::RasterData;
      return Step::Done;
    }
    case Phase::RasterData:
      return ConsumeRasterData(final);
    case Phase::PageDone:
      // The phase changes to PageDone when the trailer is queued, but Choose reaches this case
      // only after the whole trailer has been consumed, so OnPage follows the data end record.
      return FinishPage();
    case Phase::BetweenPages: {
      constexpr std::string_view expected = "a page header, a pause or the job trailer";
      if (const Step s = need(3, expected); s != Step::Done) return s;
      // A pause pair leaves the phase unchanged, so Choose comes back here once both pause frames
      // are consumed.
      if (in[0] == kFrameStart && in[2] == kStatusQueryPause) {
        queue_.insert(queue_.end(), {{Expect::Frame, kStatusQueryPause}, {Expect::Frame, kManualDuplexPause}});
        return Step::Done;
      }
      if (const Step s = need(5, expected); s != Step::Done) return s;
      // Past a pause, the stream must hold a zero pair and then a frame, whose command sits at
      // index 4 (start at 2, length at 3).
      if (in[0] != 0x00 || in[1] != 0x00 || in[2] != kFrameStart) return FailHere(expected);
      if (in[4] == kPageSetup) {
        page_ = Page{};
        PushPageHeader();
        phase_ = Phase::PageBody;
        return Step::Done;
      }
      if (in[4] != kStatusQueryPause) return FailHere(expected);
      // The job trailer; once it is consumed, the JobDone case counts the job and reports it.
      queue_.insert(queue_.end(), {{Expect::ZeroPair}, {Expect::Frame, kStatusQueryPause}, {Expect::ZeroPair},
                                   {Expect::Frame, kJobEnd}, {Expect::ZeroPair}, {Expect::Texts, 0, {kJobEndText}}});
      phase_ = Phase::JobDone;
      return Step::Done;
    }
    case Phase::JobDone:
      ++jobsCompleted_;
      listener_.OnJobEnd(job_);
      // Returning to JobStart lets the next bytes start another job in the same stream.
      phase_ = Phase::JobStart;
      return Step::Done;
  }
  return Step::Done;
}

StreamReader::Step StreamReader::Consume(const Expect& expect) {
  const auto in = Pending();
  switch (expect.kind) {
    case Expect::ZeroPair:
      // Waits only while the input could still become 00 00. A single nonzero byte fails at once,
      // and the || stops before in[1] is read.
      if (in.size() < 2 && (in.empty() || in[0] == 0x00)) return Step::NeedMore;
      if (in[0] != 0x00 || in[1] != 0x00) return FailHere("a zero pair (00 00)");
      Drop(2);
      return Step::Done;
    case Expect::Padding: {
      // Zeros are checked as they arrive, so a nonzero byte fails at its own offset before the
      // rest of the padding is present.
      const size_t have = std::min(in.size(), kRasterEndPadding);
      for (size_t i = 0; i < have; ++i) {
        if (in[i] != 0x00) return Fail(consumed_ + i, "expected the 8 zero bytes after the raster end marker, found " + Shown(in.subspan(i)));
      }
      if (have < kRasterEndPadding) return Step::NeedMore;
      Drop(kRasterEndPadding);
      return Step::Done;
    }
    case Expect::EndMarker: {
      const size_t have = std::min(in.size(), kRasterEndMarker.size());
      // A mismatch in the available prefix fails at once; a matching prefix waits for the rest of
      // the marker.
      if (!std::equal(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(have), kRasterEndMarker.begin())) {
        return FailHere("the raster end marker (1B FF 2D 31 32 33 34 35 58)");
      }
      if (have < kRasterEndMarker.size()) return Step::NeedMore;
      // Emitted before Drop, which advances consumed_, so the element carries the marker's own
      // offset.
      Emit({ElementKind::RasterEnd, consumed_, kRasterEndMarker.size(), 0, "raster end marker"});
      Drop(kRasterEndMarker.size());
      return Step::Done;
    }
    case Expect::Frame:
      return ConsumeFrame(expect.command);
    case Expect::Texts:
      return ConsumeTexts(expect.texts);
  }
  return Step::Done;
}

// A job normally starts with its preamble: a zero pair and ESC. Anything else ahead of it is the
// firmware block, which ends where one of the three full preambles begins.
StreamReader::Step StreamReader::ConsumeFirmware(bool final) {
  // The three complete preambles, each a zero pair, a UEL and a language text, match the
  // combinations the Language branch accepts.
  static const std::array<std::string, 3> kPreambles = {
      std::string(2, '\0') + std::string(kUelPjl) + std::string(kEnterLanguagePjl),
      std::string(2, '\0') + std::string(kUelQuery) + std::string(kEnterLanguageQuery),
      std::string(2, '\0') + std::string(kUelQuery) + std::string(kEnterSetTime)};
  // The length is given explicitly because the embedded NULs would end a C-string literal early.
  constexpr std::string_view kStart = std::string_view("\0\0\x1B", 3);
  const auto in = Pending();
  const std::string_view text(reinterpret_cast<const char*>(in.data()), in.size());
  // No firmware: nothing is dropped, and the queued zero pair and texts then consume the preamble
  // itself.
  if (text.substr(0, kStart.size()) == kStart) return Step::Done;
  // Fewer than three bytes that could still begin 00 00 ESC wait for more input, unless the stream
  // has ended.
  if (text.size() < kStart.size() && kStart.substr(0, text.size()) == text && !final) return Step::NeedMore;
  size_t found = std::string_view::npos;
  // npos is the largest size_t, so the minimum keeps the earliest preamble found.
  for (const auto& preamble : kPreambles) found = std::min(found, text.find(preamble));
  if (found == std::string_view::npos) {
    // Keeps waiting until the buffer is long enough for a preamble to have appeared before the
    // firmware limit.
    if (in.size() < kFirmwareLimit - 1 + kPreambles[0].size() && !final) return Step::NeedMore;
    return Fail(consumed_, "expected the job preamble (00 00 1B %-12345X@...), found " + Shown(in) +
                               " and no preamble after a firmware block of at most 49167 bytes");
  }
  if (found >= kFirmwareLimit) {
    return Fail(consumed_, "a firmware block of " + std::to_string(found) + " bytes is larger than the 49167 allowed");
  }
  Emit({ElementKind::Firmware, consumed_, found, 0, "firmware block"});
  job_.firmwareBytes = found;
  // Drops only the firmware bytes; the preamble stays in place for the queued zero pair and texts.
  Drop(found);
  return Step::Done;
}

StreamReader::Step StreamReader::ConsumeTexts(const std::vector<std::string_view>& texts) {
  const auto in = Pending();
  const std::string_view have(reinterpret_cast<const char*>(in.data()), in.size());
  size_t matched = 0;  // the longest start of any candidate that the input matches
  // Candidates are tried in order, and the first complete match wins. Otherwise the longest
  // partial match is kept: with candidates "AB" and "AC", input "A" waits, while "AD" fails at the
  // offset after the "A".
  for (const std::string_view want : texts) {
    const size_t n = std::min(want.size(), have.size());
    const size_t same = static_cast<size_t>(std::mismatch(want.begin(), want.begin() + n, have.begin()).first - want.begin());
    if (same == want.size()) {
      Emit({ElementKind::Text, consumed_, want.size(), 0, "text", {}, std::string(want)});
      // Views the candidate's characters rather than pending_; Choose compares it with the text
      // constants.
      lastText_ = want;
      Drop(want.size());
      return Step::Done;
    }
    matched = std::max(matched, same);
  }
  // Also true for empty input. A partial match at the end of the stream waits here, and Finish
  // then reports it because the queue is not empty.
  if (matched == have.size()) return Step::NeedMore;
  std::string expected;
  for (const auto& want : texts) expected += (expected.empty() ? "\"" : " or \"") + PrintableText(want) + "\"";
  const std::string from = matched ? " (from byte " + std::to_string(consumed_) + ")" : "";
  return Fail(consumed_ + matched, "expected " + expected + from + ", found " + Shown(in.subspan(matched)));
}

StreamReader::Step StreamReader::ConsumeFrame(uint8_t command) {
  const auto in = Pending();
  const std::string label = RecordLabel(command);
  const size_t length = FrameLength(command);
  const std::string expected = "the " + label + " (0B " + Hex(length, 2).substr(2) + " " + Hex(command, 2).substr(2) + ")";
  // With fewer than three bytes the command is not visible yet, so only a wrong start byte can
  // fail early.
  if (in.size() < 3) {
    if (!in.empty() && in[0] != kFrameStart) return FailHere(expected);
    return Step::NeedMore;
  }
  if (in[0] != kFrameStart || in[2] != command) return FailHere(expected);
  if (in[1] != length) {
    // The error points at the length byte, one past the frame start.
    return Fail(consumed_ + 1, "the " + label + " has length " + std::to_string(in[1]) + ", expected " + std::to_string(length));
  }
  if (in.size() < length) return Step::NeedMore;
  const auto frame = in.first(length);
  // The last byte must equal the checksum of all the bytes before it; an error points at that last
  // byte.
  if (FrameChecksum(frame.first(length - 1)) != frame[length - 1]) {
    return Fail(consumed_ + length - 1, "the checksum of the " + label + " is " + Hex(frame[length - 1], 2) +
                                            ", the record needs " + Hex(FrameChecksum(frame.first(length - 1)), 2));
  }
  Element element{ElementKind::Frame, consumed_, length, command, label, DecodeFields(frame)};
  // OnFrame can still reject the frame's contents, and in that case the frame is neither emitted
  // nor dropped.
  OnFrame(element);
  if (error_) return Step::Failed;
  Emit(std::move(element));
  Drop(length);
  return Step::Done;
}

// Checks a frame's fields against the page so far and takes what the page needs.
void StreamReader::OnFrame(const Element& e) {
  // A missing field reads as 0.
  const auto f = [&](std::string_view name) { return static_cast<uint32_t>(e.Field(name).value_or(0)); };
  switch (e.command) {
    case kPageSetup:
      page_.offset = e.offset;
      // Each field is at most two bytes wide, so the casts keep the whole value; even a scaled dpi
      // of 255 × 10 = 2550 fits in uint16_t.
      page_.setup = PageSetup{static_cast<uint8_t>(f("paper")),   static_cast<uint8_t>(f("media")),
                              static_cast<uint16_t>(f("xdpi")),   static_cast<uint16_t>(f("ydpi")),
                              static_cast<uint8_t>(f("source")),  static_cast<uint8_t>(f("pageFlags")),
                              static_cast<uint16_t>(f("copies")), static_cast<uint16_t>(f("offsetX")),
                              static_cast<uint16_t>(f("offsetY")), static_cast<uint16_t>(f("page"))};
      return;
    case kDataStart: {
      page_.hasRaster = true;
      page_.width = f("width");
      page_.height = f("height");
      page_.lineWidth = f("lineWidth");
      page_.stripeHeight = f("stripeHeight");
      page_.declaredLength = f("dataLength");
      // The fields are stored before they are checked. The error offset, frame offset + 4, is the
      // compression byte's position in the table.
      if (f("compression") != kCompressionJbig) {
        Fail(e.offset + 4, "the data start record names compression " + Hex(f("compression"), 2) + ", expected 0x40 (JBIG)");
        return;
      }
      // The line width must be a multiple of 8 because the bitmap packs 8 pixels into each byte.
      if (page_.lineWidth == 0 || page_.lineWidth % 8 != 0 || page_.height == 0 || page_.stripeHeight == 0) {
        Fail(e.offset, "the data start record describes an empty or unaligned raster (" + std::to_string(page_.lineWidth) +
                           " x " + std::to_string(page_.height) + ", stripes of " + std::to_string(page_.stripeHeight) + ")");
        return;
      }
      // Checked before any buffer is sized from these values; the area is computed in 64 bits.
      if (page_.lineWidth > kMaxRasterSide || page_.height > kMaxRasterSide ||
          uint64_t{page_.lineWidth} * page_.height > kMaxRasterPixels) {
        Fail(e.offset, "a raster of " + std::to_string(page_.lineWidth) + " x " + std::to_string(page_.height) +
                           " pixels is larger than any page the printer takes");
        return;
      }
      pageData_.clear();
      pageDataSum_ = 0;
      // Caps the raster bytes kept for the page: a line width of 4960 and a height of 7016 give
      // 620 × 7016 × 2 + 1024 = 8,700,864.
      pageDataLimit_ = uint64_t{page_.lineWidth} / 8 * page_.height * 2 + kDataSlack;
      return;
    }
    case kPageChecksum: {
      // The blank form counts as a data sum of 0. Only the low 16 bits of the data sum plus the
      // marker's sum are compared with the record.
      const bool blank = page_.hasRaster && IsBlankForm(page_, pageData_);
      const uint16_t expected = static_cast<uint16_t>((blank ? 0 : pageDataSum_) + kRasterEndMarkerSum);
      page_.checksum = static_cast<uint16_t>(f("sum"));
      page_.blank = blank;
      if (page_.checksum != expected) {
        Fail(e.offset + 3, "the page checksum record carries " + Hex(page_.checksum, 4) + ", the page's data sum to " +
                               Hex(expected, 4));
      }
      return;
    }
    case kCoverage:
      page_.coverage = static_cast<uint16_t>(f("coverage"));
      return;
    default:
      return;
  }
}

// Raster data run from the data start record to the raster end marker. The length field is not
// trusted to find the end: a replayed page carries only its first chunk's length there.
StreamReader::Step StreamReader::ConsumeRasterData(bool final) {
  const auto in = Pending();
  // The raster may contain any byte, so the marker is found by a plain substring search over the
  // pending bytes.
  const std::string_view text(reinterpret_cast<const char*>(in.data()), in.size());
  const std::string_view marker(reinterpret_cast<const char*>(kRasterEndMarker.data()), kRasterEndMarker.size());
  const size_t found = text.find(marker);
  // Without the marker, keep back what could be its start.
  size_t take = found != std::string_view::npos ? found : in.size() - std::min(in.size(), marker.size() - 1);
  // Checked before appending, so pageData_ never grows past the limit set by the data start
  // record.
  if (pageData_.size() + take > pageDataLimit_) {
    return Fail(consumed_, "the page's raster data run past " + std::to_string(pageDataLimit_) +
                               " bytes without a raster end marker");
  }
  const auto data = in.first(take);
  pageData_.insert(pageData_.end(), data.begin(), data.end());
  pageDataSum_ = std::accumulate(data.begin(), data.end(), pageDataSum_);
  // The offset of the run's first byte: with 500 bytes stored from earlier feeds, 200 taken now
  // and consumed_ at 10000, it is 9500. It must be computed before Drop, and data must be copied
  // before Drop as well.
  const uint64_t dataOffset = consumed_ - (pageData_.size() - take);
  Drop(take);
  if (found == std::string_view::npos) {
    return final ? FailHere("the raster end marker") : Step::NeedMore;
  }
  // The declared length is only a lower bound; more data before the marker is accepted.
  if (pageData_.size() < page_.declaredLength) {
    return Fail(consumed_, "the data start record announces " + std::to_string(page_.declaredLength) +
                               " bytes of data, the raster end marker follows after " + std::to_string(pageData_.size()));
  }
  page_.dataLength = pageData_.size();
  Emit({ElementKind::RasterData, dataOffset, pageData_.size(), 0, "raster data"});
  // The marker is still pending, and the queued EndMarker element consumes it.
  PushTrailer();
  phase_ = Phase::PageDone;
  return Step::Done;
}

StreamReader::Step StreamReader::FinishPage() {
  // pagesSeen_ counts pages across the whole stream, while job_.pages counts within the current
  // job.
  page_.index = ++pagesSeen_;
  ++job_.pages;
  if (options_.decodePages && page_.hasRaster) {
    std::string reason;
    if (page_.blank) {
      // A blank page decodes to an all-zero, all-white bitmap of lineWidth / 8 bytes per line.
      page_.bitmap.assign(size_t{page_.lineWidth} / 8 * page_.height, 0);
    } else if (!DecodePageData(page_, pageData_, reason)) {
      return Fail(page_.offset, "page " + std::to_string(page_.index) + ": " + reason);
    }
  }
  pageData_ = {};
  listener_.OnPage(page_);
  // The bitmap is cleared right after OnPage, so a listener must copy it during the call.
  page_.bitmap = {};
  phase_ = Phase::BetweenPages;
  return Step::Done;
}

}  // namespace marvo::jobstream
