#pragma once
// Reads a Marvo job stream back, element by element, and checks it against the stream's grammar:
// the preamble, every control frame's length and checksum, the zero pairs where the writer puts
// them, each page's data sum against its page checksum record, the raster end marker and the job
// trailer. Each page's JBIG data are decoded (with the image header rebuilt from the data start
// record) into a bitmap.
//
// The reader is fed bytes as they arrive, in pieces of any size, and reports what it finds to a
// listener as soon as each element is complete; a whole file is simply fed at once. Sizes taken
// from the stream are checked against what the largest page at 1200 dpi needs before anything is
// allocated for them, so hostile input costs bounded memory and never crashes the reader.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marvo::jobstream {

// The largest raster the reader accepts: 1200 dpi over the largest paper, either way round.
inline constexpr uint32_t kMaxRasterSide = 17408;
inline constexpr uint64_t kMaxRasterPixels = uint64_t{10752} * 17408;

enum class ElementKind { Firmware, Text, Frame, RasterData, RasterEnd };

// One element of the stream with its decoded fields (zero pairs and padding are not reported).
struct Element {
  ElementKind kind;
  uint64_t offset;  // of its first byte in the stream
  uint64_t length;
  uint8_t command = 0;  // frames
  std::string label;
  std::vector<std::pair<std::string, int64_t>> fields = {};
  std::string text = {};  // text elements, as sent

  // The value of a decoded field; nothing when the element has no such field.
  std::optional<int64_t> Field(std::string_view name) const;
};

enum class HeaderVariant { Normal, Query, SleepTime };

// The fields of a page setup record.
struct PageSetup {
  uint8_t paperCode;
  uint8_t mediaCode;
  uint16_t xDpi;
  uint16_t yDpi;
  uint8_t sourceCode;
  uint8_t pageFlags;
  uint16_t copies;
  uint16_t offsetX;
  uint16_t offsetY;
  uint16_t pageNumber;
};

struct Page {
  uint32_t index = 0;    // 1 for the stream's first page
  uint64_t offset = 0;   // of its page setup record (or, without one, of its raster)
  std::optional<PageSetup> setup;  // absent for the first page of a sleep-time job
  bool hasRaster = false;          // false when the page carries no data start record
  bool blank = false;              // the writer's empty-page form
  uint32_t width = 0;        // page raster width (data start record)
  uint32_t height = 0;
  uint32_t lineWidth = 0;    // pixels per line of the data and of `bitmap`
  uint32_t stripeHeight = 0;
  uint32_t declaredLength = 0;  // the data start record's length field
  uint64_t dataLength = 0;      // the data bytes actually sent before the raster end marker
  uint16_t checksum = 0;        // page checksum record
  uint16_t coverage = 0;        // coverage record
  std::vector<uint8_t> bitmap;  // lineWidth / 8 bytes per line, `height` lines, 1 = black

  uint64_t BlackPixels() const;
};

struct Job {
  HeaderVariant variant = HeaderVariant::Normal;
  uint64_t offset = 0;
  uint64_t firmwareBytes = 0;
  uint32_t pages = 0;
};

class StreamListener {
 public:
  virtual ~StreamListener() = default;
  virtual void OnElement(const Element&) {}
  // After the page's data end record; the bitmap is filled when pages are decoded.
  virtual void OnPage(const Page&) {}
  virtual void OnJobEnd(const Job&) {}
};

struct StreamError {
  uint64_t offset;
  std::string message;
  std::string Describe() const;  // "byte N: message"
};

struct ReaderOptions {
  bool decodePages = true;
};

class StreamReader {
 public:
  explicit StreamReader(StreamListener& listener, ReaderOptions options = {});

  // Takes the next bytes of the stream. False once the stream has broken the grammar; the error
  // stays and later bytes are ignored.
  bool Feed(std::span<const uint8_t> bytes);
  // The stream has ended. False when it ended inside a job or an element.
  bool Finish();

  const std::optional<StreamError>& Error() const { return error_; }
  // Bytes taken so far.
  uint64_t Offset() const { return consumed_ + (pending_.size() - head_); }
  uint32_t JobsCompleted() const { return jobsCompleted_; }

 private:
  enum class Step { Done, NeedMore, Failed };
  enum class Phase { JobStart, Language, Header, SleepChoice, PageBody, RasterData, PageDone, BetweenPages, JobDone };
  struct Expect {
    enum Kind { ZeroPair, Frame, Texts, EndMarker, Padding } kind;
    uint8_t command = 0;
    std::vector<std::string_view> texts = {};
  };

  void Run(bool final);
  Step Choose(bool final);
  Step Consume(const Expect& expect);
  Step ConsumeFirmware(bool final);
  Step ConsumeFrame(uint8_t command);
  Step ConsumeTexts(const std::vector<std::string_view>& texts);
  Step ConsumeRasterData(bool final);
  Step Fail(uint64_t offset, std::string message);
  Step FailHere(std::string_view expected);
  void OnFrame(const Element& element);
  Step FinishPage();
  void PushPageHeader();
  void PushTrailer();
  void Emit(Element element);
  void Drop(size_t count);
  std::span<const uint8_t> Pending() const;

  StreamListener& listener_;
  ReaderOptions options_;
  std::vector<uint8_t> pending_;  // bytes received and not yet consumed
  size_t head_ = 0;               // consumed bytes at the front of pending_
  uint64_t consumed_ = 0;         // stream offset of pending_[head_]
  std::optional<StreamError> error_;
  std::deque<Expect> queue_;
  Phase phase_ = Phase::JobStart;
  std::string_view lastText_;  // the text element matched last
  Job job_;
  Page page_;
  std::vector<uint8_t> pageData_;
  uint64_t pageDataSum_ = 0;
  uint64_t pageDataLimit_ = 0;
  uint32_t pagesSeen_ = 0;
  uint32_t jobsCompleted_ = 0;
};

// Decodes a page's JBIG stripe data (as sent, without the image header) into `page.bitmap`.
// False, with a reason, when the data do not decode to a complete image of the page's size.
bool DecodePageData(Page& page, std::span<const uint8_t> data, std::string& reason);

}  // namespace marvo::jobstream
