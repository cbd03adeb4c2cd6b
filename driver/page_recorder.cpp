/*
 * Stores pages in a temporary file and reads them back. BeginPage opens an index entry and appends
 * a zeroed descriptor slot. AddChunk appends tagged chunk headers and their data. EndPage appends
 * the terminator, writes the encoded descriptor into the slot, and fills in the entry's length and
 * dot count. Calls must come in that order, one page at a time. ReadPage uses an entry to walk a
 * completed page again. Index entries live in blocks of kIndexBlockEntries that Entry addresses by
 * block and slot, so page 500 is block 1, slot 0.
 */
#include "driver/page_recorder.h"

#include "base/le.h"

namespace marvo::driver {

namespace {

// The paper geometry block of the descriptor: 52 bytes.
constexpr size_t kGeometryAt = 4;
constexpr size_t kGeometrySize = 52;
constexpr size_t kOrientationAt = kGeometryAt + kGeometrySize;
constexpr size_t kSourceAt = 64;
constexpr size_t kWidthAt = 68;
constexpr size_t kHeightAt = 72;
// Checks the layout: orientation starts at 56, straight after the geometry block, and the height's
// four bytes end exactly at byte 76.
static_assert(kOrientationAt == 56 && kHeightAt + 4 == kPageDescriptorSize);

// Writes the paper code at 0, ten 32-bit fields at 4..43 and the two printer codes at 44 and 46,
// so 48 of the 52 bytes are used. Bytes 2..3 and 48..51 stay as the zeroed array left them.
void PutGeometry(std::span<uint8_t> b, const PaperGeometry& g) {
  le::PutU16(b, 0, g.paperCode);
  size_t at = 4;
  // The order of this list must match the list in GetGeometry, or fields come back swapped.
  for (int32_t v : {g.outXPhys, g.outYPhys, g.xPhys, g.yPhys, g.offsetX, g.offsetY, g.paperPixelsX, g.paperPixelsY,
                    g.paperWidth, g.paperHeight}) {
    le::PutU32(b, at, static_cast<uint32_t>(v));
    at += 4;
  }
  le::PutU16(b, at, g.printerPaperCode);
  le::PutU16(b, at + 2, g.printerPaperEnabled);
}

// Mirrors PutGeometry. Negative values survive the trip through the unsigned casts.
PaperGeometry GetGeometry(std::span<const uint8_t> b) {
  PaperGeometry g;
  g.paperCode = le::U16(b, 0);
  size_t at = 4;
  for (int32_t* v : {&g.outXPhys, &g.outYPhys, &g.xPhys, &g.yPhys, &g.offsetX, &g.offsetY, &g.paperPixelsX,
                     &g.paperPixelsY, &g.paperWidth, &g.paperHeight}) {
    *v = static_cast<int32_t>(le::U32(b, at));
    at += 4;
  }
  g.printerPaperCode = le::U16(b, at);
  g.printerPaperEnabled = le::U16(b, at + 2);
  return g;
}

}  // namespace

std::array<uint8_t, kPageDescriptorSize> PageDescriptor::Encode() const {
  std::array<uint8_t, kPageDescriptorSize> b{};
  le::PutU32(b, 0, resolutionIndex);
  // The subspan makes PutGeometry's offsets relative to byte 4 of the descriptor.
  PutGeometry(std::span<uint8_t>(b).subspan(kGeometryAt, kGeometrySize), geometry);
  le::PutU32(b, kOrientationAt, orientationBits);
  le::PutU16(b, kSourceAt, sourceCode);
  le::PutU32(b, kWidthAt, width);
  le::PutU32(b, kHeightAt, height);
  return b;
}

// The fixed extent means only an exact 76-byte slot can be decoded.
PageDescriptor PageDescriptor::Decode(std::span<const uint8_t, kPageDescriptorSize> b) {
  PageDescriptor d;
  d.resolutionIndex = le::U32(b, 0);
  d.geometry = GetGeometry(b.subspan(kGeometryAt, kGeometrySize));
  d.orientationBits = le::U32(b, kOrientationAt);
  d.sourceCode = le::U16(b, kSourceAt);
  d.width = le::U32(b, kWidthAt);
  d.height = le::U32(b, kHeightAt);
  return d;
}

std::shared_ptr<PageRecorder> PageRecorder::Create() {
  auto file = TempFile::Create("pl");
  // The recorder is null when the temporary file cannot be made.
  if (!file) return nullptr;
  // Uses new rather than make_shared because the constructor is private.
  return std::shared_ptr<PageRecorder>(new PageRecorder(std::move(*file)));
}

bool PageRecorder::Append(std::span<const uint8_t> bytes) {
  // end_ moves only after a successful write, so a failed append leaves the end where it was.
  if (!file_.WriteAt(end_, bytes)) return false;
  end_ += bytes.size();
  return true;
}

bool PageRecorder::ReadAt(uint64_t offset, std::span<uint8_t> out) const { return file_.ReadAt(offset, out); }

bool PageRecorder::BeginPage() {
  // Entry offsets are 32-bit, so a page whose descriptor slot would end past UINT32_MAX is refused
  // before any index entry is made.
  if (end_ + kPageDescriptorSize > UINT32_MAX) return false;  // offsets are 32-bit in the index
  // A new block starts every 500 pages. Reserving it once means pushes within the block never
  // reallocate it.
  if (entries_ % kIndexBlockEntries == 0) blocks_.emplace_back().reserve(kIndexBlockEntries);
  // The offset is where the descriptor slot starts. Length and dots stay zero until EndPage.
  blocks_.back().push_back({static_cast<uint32_t>(end_), 0, 0});
  // entries_ counts every begun page, including pages that later fail.
  ++entries_;
  // Room for the descriptor, written when the page ends.
  const std::array<uint8_t, kPageDescriptorSize> room{};
  // If the slot cannot be written the page is not open, and AddChunk and EndPage then refuse.
  pageOpen_ = Append(room);
  return pageOpen_;
}

bool PageRecorder::AddChunk(const ChunkHeader& h, std::span<const uint8_t> data) {
  if (!pageOpen_) return false;
  std::array<uint8_t, kChunkHeaderSize> header{};
  // Bytes 4..7 stay zero. ReadPage accepts a chunk only when the top two bits are 10, so a line
  // count read back intact must stay below 2^30.
  le::PutU32(header, 0, h.lines | kChunkTag);
  le::PutU32(header, 8, h.linesBefore);
  le::PutU32(header, 12, h.lineWidth);
  le::PutU32(header, 16, static_cast<uint32_t>(data.size()));
  // If the header fails the data is not written. The page stays open either way.
  return Append(header) && Append(data);
}

bool PageRecorder::EndPage(const PageDescriptor& descriptor, uint64_t dots) {
  if (!pageOpen_) return false;
  // The page is closed before any write, so a failure below still ends it.
  pageOpen_ = false;
  std::array<uint8_t, kTerminatorSize> terminator{};
  // Four terminator words fill 16 bytes; the last 4 bytes of the 20 stay zero.
  for (size_t at = 0; at < 16; at += 4) le::PutU32(terminator, at, kTerminatorWord);
  IndexEntry& entry = Entry(entries_ - 1);
  const auto bytes = descriptor.Encode();
  // WriteAt does not move end_, so the descriptor fills the reserved slot after the terminator is
  // appended.
  if (!Append(terminator) || !file_.WriteAt(entry.offset, bytes)) {
    return false;
  }
  // Covers descriptor, chunks and terminator. For example, 76 + 20 + 100 bytes of data + 20 gives
  // 216.
  entry.length = static_cast<uint32_t>(end_ - entry.offset);
  entry.dots = dots;
  // A page that failed part-way stays out of the replay; the next page takes its index entry.
  if (completed_ + 1 != entries_) Entry(completed_) = entry;
  ++completed_;
  return true;
}

// A page that was never completed counts 0 dots.
uint64_t PageRecorder::PageDots(size_t i) const { return i < completed_ ? Entry(i).dots : 0; }

std::optional<StoredPage> PageRecorder::ReadPage(size_t i) const {
  if (i >= completed_) return std::nullopt;
  const IndexEntry& entry = Entry(i);
  std::array<uint8_t, kPageDescriptorSize> descriptor{};
  // Only a failed descriptor read gives nothing. Later failures return the chunks read so far,
  // with complete false.
  if (!ReadAt(entry.offset, descriptor)) return std::nullopt;
  StoredPage page;
  page.descriptor = PageDescriptor::Decode(descriptor);
  uint64_t at = entry.offset + kPageDescriptorSize;
  const uint64_t end = uint64_t{entry.offset} + entry.length;
  // Stops once a whole header no longer fits before the page's end.
  while (at + kChunkHeaderSize <= end) {
    std::array<uint8_t, kChunkHeaderSize> header{};
    if (!ReadAt(at, header)) return page;
    const uint32_t tag = le::U32(header, 0);
    // Any word without the chunk bits ends the walk. The page is complete only when that word is
    // the terminator.
    if ((tag >> 30) != 0b10) {
      page.complete = tag == kTerminatorWord;
      return page;
    }
    StoredChunk chunk;
    chunk.header = {tag & ~kChunkTag, le::U32(header, 8), le::U32(header, 12), le::U32(header, 16)};
    at += kChunkHeaderSize;
    // A length that runs past the page's end stops the walk without taking the chunk.
    if (at + chunk.header.length > end) return page;
    chunk.data.resize(chunk.header.length);
    if (!ReadAt(at, chunk.data)) return page;
    at += chunk.header.length;
    page.chunks.push_back(std::move(chunk));
  }
  return page;
}

}  // namespace marvo::driver
