/*
 * Feeds ServeConnection an in-memory stream of prebuilt protocol bytes and checks what it writes
 * back, what it posts and what it does to files. A request is a request block and a body block,
 * and some request codes add a data area after them. The handler's replies collect in the same
 * stream's output and are copied to replies_ after each call. RecordingMonitor takes the place of
 * the status monitor: it counts Ensure calls and records every post. Most scripts do not end with
 * kEndConnection, so running out of input ends them as End::ReadFailed.
 */
#include "relay/request_handler.h"

#include <vector>

#include "base/le.h"
#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_monitor.h"
#include "relay/protocol.h"
#include "support/temp_root.h"

namespace marvo::relay {
namespace {

// Read succeeds only when the whole span can be filled from the unread input. A read that cannot
// be filled consumes nothing and fails, and this is how the end of a script reaches the handler.
// Write appends everything and never fails.
class MemoryStream final : public Stream {
 public:
  explicit MemoryStream(std::vector<uint8_t> in) : in_(std::move(in)) {}
  bool Read(std::span<uint8_t> out) override {
    // at_ only advances by reads that succeeded, so it never passes in_.size() and the subtraction
    // cannot wrap.
    if (in_.size() - at_ < out.size()) return false;
    std::copy_n(in_.begin() + static_cast<ptrdiff_t>(at_), out.size(), out.begin());
    at_ += out.size();
    return true;
  }
  bool Write(std::span<const uint8_t> data) override {
    out.insert(out.end(), data.begin(), data.end());
    return true;
  }
  std::vector<uint8_t> out;

 private:
  std::vector<uint8_t> in_;
  size_t at_ = 0;
};

class RecordingMonitor final : public StatusMonitor {
 public:
  // The comma operator counts the call first and then answers startWorks. A failed start is
  // counted like any other start.
  bool Ensure() override { return ++ensured, startWorks; }
  void Post(UINT message, WPARAM wParam, LPARAM lParam) override { posted.push_back({message, wParam, lParam}); }
  bool startWorks = true;
  int ensured = 0;
  struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The defaulted comparison lets a whole vector of posts be compared in one EXPECT_EQ.
    bool operator==(const Posted&) const = default;
  };
  std::vector<Posted> posted;
};

void Append(std::vector<uint8_t>& bytes, std::span<const uint8_t> more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

// The window field is fixed at 0x1234. LPARAM is converted to 64 bits, so a negative value is sent
// as its two's-complement bit pattern. The message is written as a little-endian 32-bit field.
std::vector<uint8_t> PostRequest(UINT message, WPARAM wParam, LPARAM lParam) {
  std::vector<uint8_t> bytes;
  Append(bytes, MakeBlock(Kind::Request, kPostMessage));
  // This body block has flag 0 and no length, and no data area is appended after it.
  Block body = MakeBlock(Kind::Body, 0);
  PutU64(body, kWindowAt, 0x1234);
  PutU64(body, kWParamAt, wParam);
  PutU64(body, kLParamAt, static_cast<uint64_t>(lParam));
  le::PutU32(body, kMessageAt, message);
  Append(bytes, body);
  return bytes;
}

// Request 16 as the client sends it: request block, body block and the 4096 bytes of fields.
std::vector<uint8_t> WriteKeyRequest(const std::string& value, const std::string& file) {
  // The fields go at fixed offsets in a zeroed buffer of write_key::kSize bytes.
  std::vector<uint8_t> data(write_key::kSize);
  PutFieldText(data, write_key::kSection, "Button Event");
  PutFieldText(data, write_key::kKey, "ContinueGo");
  PutFieldText(data, write_key::kValue, value);
  PutFieldText(data, write_key::kFile, file);
  std::vector<uint8_t> bytes;
  Append(bytes, MakeBlock(Kind::Request, kWriteKey));
  // Flag 1 and a length of write_key::kSize announce the data area appended next. The
  // malformed-block test replaces exactly this block.
  Append(bytes, MakeBlock(Kind::Body, 1, write_key::kSize));
  Append(bytes, data);
  return bytes;
}

class RequestHandlerTest : public test::RootTest {
 protected:
  // Each call builds a new stream, so replies_ holds only this call's answers. Posts in monitor_
  // accumulate across calls within one test.
  End Serve(const std::vector<uint8_t>& bytes) {
    MemoryStream stream(bytes);
    const End end = ServeConnection(stream, monitor_, exchange::FilePath());
    replies_ = stream.out;
    return end;
  }
  RecordingMonitor monitor_;
  std::vector<uint8_t> replies_;
};

TEST_F(RequestHandlerTest, PostsOnlyTheStatusMonitorsMessagesAndAnswersZero) {
  std::vector<uint8_t> bytes = PostRequest(WM_LM_STATUS, 102, 0x830040);
  Append(bytes, PostRequest(WM_USER + 7, 102, 5));  // not one of ours: not posted
  Append(bytes, PostRequest(WM_LM_JOBEND, 102, 0));
  Append(bytes, MakeBlock(Kind::Request, kEndConnection));
  EXPECT_EQ(Serve(bytes), End::ClientEnded);
  EXPECT_EQ(monitor_.posted, (std::vector<RecordingMonitor::Posted>{{WM_LM_STATUS, 102, 0x830040}, {WM_LM_JOBEND, 102, 0}}));
  // There is one zero reply for each of the three posts, including the one not forwarded.
  // kEndConnection gets no reply.
  ASSERT_EQ(replies_.size(), 3 * kBlockSize);
  for (size_t at = 0; at < replies_.size(); at += kBlockSize) {
    const Block expected = MakeBlock(Kind::Reply, 0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), replies_.begin() + static_cast<ptrdiff_t>(at)));
  }
}

TEST_F(RequestHandlerTest, AFailedStartAnswersOneAndPostsNothing) {
  monitor_.startWorks = false;
  std::vector<uint8_t> bytes;
  Append(bytes, MakeBlock(Kind::Request, kStartMonitor));
  Append(bytes, PostRequest(WM_LM_STATUS, 102, 126));
  // The start and the post that follows are each answered with 1 in byte 3, and the post is not
  // forwarded.
  EXPECT_EQ(Serve(bytes), End::ReadFailed);
  ASSERT_EQ(replies_.size(), 2 * kBlockSize);
  EXPECT_EQ(replies_[kByte3At], 1);
  EXPECT_EQ(replies_[kBlockSize + kByte3At], 1);
  EXPECT_TRUE(monitor_.posted.empty());
}

TEST_F(RequestHandlerTest, ReadTextAnswersWithTheRequestDataAndTheResultFilledIn) {
  ASSERT_TRUE(exchange::EnsureFolders());
  exchange::FileAccess(exchange::FilePath()).WriteKey("Job Information", "FIRMWAREVER", "1.2.3.4");
  std::vector<uint8_t> data(read_text::kSize);
  PutFieldText(data, read_text::kSection, "Job Information");
  PutFieldText(data, read_text::kKey, "FIRMWAREVER");
  PutFieldText(data, read_text::kDefault, "none");
  le::PutI32(data, read_text::kResultSize, 4);  // room for three bytes and the NUL
  PutFieldText(data, read_text::kFile, exchange::FilePath().string());
  std::vector<uint8_t> bytes;
  Append(bytes, MakeBlock(Kind::Request, kReadText));
  Append(bytes, MakeBlock(Kind::Body, 1, read_text::kSize));
  Append(bytes, data);
  EXPECT_EQ(Serve(bytes), End::ReadFailed);
  // The reply block, then a copy of the body block, then the whole data area with the result
  // written into it.
  ASSERT_EQ(replies_.size(), 2 * kBlockSize + read_text::kSize);
  EXPECT_EQ(replies_[kByte3At], 1);
  const Block body = MakeBlock(Kind::Body, 1, read_text::kSize);
  EXPECT_TRUE(std::equal(body.begin(), body.end(), replies_.begin() + kBlockSize));
  const std::span<const uint8_t> answer(replies_.data() + 2 * kBlockSize, read_text::kSize);
  EXPECT_EQ(FieldText(answer, read_text::kResult), "1.2");
  EXPECT_EQ(FieldText(answer, read_text::kKey), "FIRMWAREVER");
}

TEST_F(RequestHandlerTest, MalformedBlocksEndTheConnectionWithoutEffect) {
  // b is taken by value, so goodRequest stays intact; the comma operator returns the changed copy.
  const auto withByte = [](Block b, size_t at, uint8_t value) { return b[at] = value, b; };
  const Block goodRequest = MakeBlock(Kind::Request, kWriteKey);
  struct Case {
    const char* what;
    Block request, body;
    size_t dataBytes;
    End end;
  } cases[] = {
      {"header size", withByte(goodRequest, kHeaderSizeAt, 63), MakeBlock(Kind::Body, 1, 4096), 4096, End::Malformed},
      {"version", withByte(goodRequest, kVersionAt, 2), MakeBlock(Kind::Body, 1, 4096), 4096, End::Malformed},
      {"request kind", withByte(goodRequest, kKindAt, 2), MakeBlock(Kind::Body, 1, 4096), 4096, End::Malformed},
      {"body kind", goodRequest, MakeBlock(Kind::Request, 1, 4096), 4096, End::Malformed},
      {"body flag", goodRequest, MakeBlock(Kind::Body, 2, 4096), 4096, End::Malformed},
      {"length beyond the data", goodRequest, MakeBlock(Kind::Body, 1, 4097), 4097, End::Malformed},
      {"short data", goodRequest, MakeBlock(Kind::Body, 1, 4096), 100, End::ReadFailed},
      {"unknown code", MakeBlock(Kind::Request, 19), MakeBlock(Kind::Body, 1, 4096), 4096, End::UnknownRequest},
  };
  // The folder exists, so a missing exchange file afterwards shows that nothing was written.
  ASSERT_TRUE(exchange::EnsureFolders());
  for (const auto& c : cases) {
    // A good request 16 with its blocks replaced and its data cut or lengthened.
    std::vector<uint8_t> bytes = WriteKeyRequest("1", exchange::FilePath().string());
    std::copy(c.request.begin(), c.request.end(), bytes.begin());
    std::copy(c.body.begin(), c.body.end(), bytes.begin() + kBlockSize);
    // Resizing either cuts the data to 100 bytes or pads it with a zero byte to 4097.
    bytes.resize(2 * kBlockSize + c.dataBytes);
    EXPECT_EQ(Serve(bytes), c.end) << c.what;
    EXPECT_TRUE(replies_.empty()) << c.what;
    EXPECT_FALSE(std::filesystem::exists(exchange::FilePath())) << c.what;
  }
  EXPECT_EQ(Serve(std::vector<uint8_t>(10, 0)), End::ReadFailed);  // a short block
}

TEST_F(RequestHandlerTest, OnlyTheExchangeFileItselfIsTouched) {
  ASSERT_TRUE(exchange::EnsureFolders());
  const auto folder = exchange::FolderPath();
  std::filesystem::create_directories(root_.Path() / "elsewhere");
  // The link inside the exchange folder points out of it, so a path through it is spelled inside
  // the folder but leads elsewhere.
  std::filesystem::create_symlink(root_.Path() / "elsewhere", folder / "link");
  struct Case {
    std::string path;
    bool written;
  } cases[] = {
      {exchange::FilePath().string(), true},
      {(folder / "../Marvo/./Marvosm.dat").string(), true},
      {(folder / "Other.dat").string(), false},
      {(folder / "link/../Marvosm.dat").string(), false},  // resolves below "elsewhere"
      {(root_.Path() / "elsewhere/Marvosm.dat").string(), false},
      {"", false},
  };
  for (const auto& c : cases) {
    // Removing the file first makes its existence depend on this case alone.
    std::filesystem::remove(exchange::FilePath());
    EXPECT_EQ(Serve(WriteKeyRequest("1", c.path)), End::ReadFailed);
    ASSERT_EQ(replies_.size(), kBlockSize);
    // Byte 3 is 1 for every path, so a refused path shows only in the file not being written.
    EXPECT_EQ(replies_[kByte3At], 1) << c.path;
    EXPECT_EQ(std::filesystem::exists(exchange::FilePath()), c.written) << c.path;
    EXPECT_FALSE(std::filesystem::exists(folder / "Other.dat"));
    EXPECT_FALSE(std::filesystem::exists(root_.Path() / "elsewhere/Marvosm.dat"));
  }
}

TEST_F(RequestHandlerTest, AWriteThatDoesNotLandAnswersZero) {
  // The value would add a section and a key of its own to the file.
  const std::string addsLines = "1\n[LM Printer Status]\nTonerLow=1";
  EXPECT_EQ(Serve(WriteKeyRequest(addsLines, exchange::FilePath().string())), End::ReadFailed);
  ASSERT_EQ(replies_.size(), kBlockSize);
  // The value is not written and the answer is 0, unlike the refused paths above, which still
  // answer 1.
  EXPECT_EQ(replies_[kByte3At], 0);
  EXPECT_FALSE(std::filesystem::exists(exchange::FilePath()));
}

}  // namespace
}  // namespace marvo::relay
