#pragma once
// The page recorder: pages of a document that must be sent in another order or more than once
// (collated copies, reverse order, duplex) are stored compressed in a temporary file and replayed
// when the document ends.
//
// File layout of one page: a 76-byte descriptor (the page's geometry, written when the page
// ends), one or more chunks (a 20-byte header, then the JBIG data as the stream carries it), and
// a 20-byte terminator. The index of pages is kept in memory in blocks of 500 entries.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "driver/device_state.h"
#include "driver/temp_file.h"

namespace marvo::driver {

inline constexpr size_t kPageDescriptorSize = 76;
inline constexpr size_t kChunkHeaderSize = 20;
inline constexpr size_t kTerminatorSize = 20;
inline constexpr size_t kIndexBlockEntries = 500;
inline constexpr uint32_t kChunkTag = 0x80000000;
inline constexpr uint32_t kTerminatorWord = 0x12345678;

// What a page's descriptor keeps of the device state.
struct PageDescriptor {
  uint32_t resolutionIndex = 3;
  PaperGeometry geometry;
  uint32_t orientationBits = 0;
  uint16_t sourceCode = 15;
  uint32_t width = 0;  // pixels, a multiple of 32
  uint32_t height = 0;

  std::array<uint8_t, kPageDescriptorSize> Encode() const;
  static PageDescriptor Decode(std::span<const uint8_t, kPageDescriptorSize> bytes);
};

struct ChunkHeader {
  uint32_t lines = 0;
  uint32_t linesBefore = 0;  // lines of the page stored before this chunk
  uint32_t lineWidth = 0;    // pixels, a multiple of 32
  uint32_t length = 0;       // data bytes that follow
};

// One stored page as read back.
struct StoredChunk {
  ChunkHeader header;
  std::vector<uint8_t> data;
};
struct StoredPage {
  PageDescriptor descriptor;
  std::vector<StoredChunk> chunks;  // those that could be read, in order
  bool complete = false;            // false when a read failed before the terminator
};

class PageRecorder {
 public:
  // A fresh file "pl*.tmp" in the user's templates folder; null when it cannot be made.
  static std::shared_ptr<PageRecorder> Create();
  PageRecorder(const PageRecorder&) = delete;
  PageRecorder& operator=(const PageRecorder&) = delete;

  const std::filesystem::path& Path() const { return file_.Path(); }

  // Enters a new page at the end of the file and leaves room for its descriptor.
  bool BeginPage();
  bool AddChunk(const ChunkHeader& header, std::span<const uint8_t> data);
  // Writes the terminator and the descriptor, and completes the page's index entry with its
  // length and black dot count.
  bool EndPage(const PageDescriptor& descriptor, uint64_t dots);

  // Pages completed so far.
  size_t PageCount() const { return completed_; }
  // Page i (from 0); nothing when its descriptor cannot be read.
  std::optional<StoredPage> ReadPage(size_t i) const;
  uint64_t PageDots(size_t i) const;

 private:
  struct IndexEntry {
    uint32_t offset = 0;
    uint32_t length = 0;
    uint64_t dots = 0;
  };
  explicit PageRecorder(TempFile file) : file_(std::move(file)) {}
  IndexEntry& Entry(size_t i) { return blocks_[i / kIndexBlockEntries][i % kIndexBlockEntries]; }
  const IndexEntry& Entry(size_t i) const { return blocks_[i / kIndexBlockEntries][i % kIndexBlockEntries]; }
  bool Append(std::span<const uint8_t> bytes);
  bool ReadAt(uint64_t offset, std::span<uint8_t> out) const;

  TempFile file_;
  uint64_t end_ = 0;
  std::vector<std::vector<IndexEntry>> blocks_;
  size_t entries_ = 0;    // pages begun
  size_t completed_ = 0;  // pages ended
  bool pageOpen_ = false;
};

}  // namespace marvo::driver
