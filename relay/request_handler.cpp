/*
 * Serves one client of the relay pipe. ServeConnection reads a 64-byte request block and, for
 * every code but 14, a body block and up to the code's data size, which it pads with zeros. It
 * then dispatches to one handler per code and writes the reply block, plus a body for request 18.
 * Handlers 16-18 touch the exchange file only when the request's path resolves to it; otherwise 16
 * still answers 1, 17 answers the client's default and 18 sends back the request data unchanged.
 */
#include "relay/request_handler.h"

#include <vector>

#include "base/le.h"
#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_monitor.h"
#include "platform/profile.h"
#include "relay/protocol.h"

namespace marvo::relay {
namespace fs = std::filesystem;

const char* Describe(End end) {
  switch (end) {
    case End::ClientEnded: return "client ended the connection";
    case End::ReadFailed: return "read failed";
    case End::WriteFailed: return "write failed";
    case End::Malformed: return "malformed block";
    case End::UnknownRequest: return "unknown request code";
  }
  // Reached only for a value outside End's five enumerators.
  return "";
}

namespace {

// Whether a request's file path names the exchange file, after resolving "..", "." and symbolic links
// on both sides.
bool IsExchangeFile(const std::string& requested, const fs::path& exchangeFile) {
  if (requested.empty()) return false;
  std::error_code ec1, ec2;
  // A path that does not exist yet still resolves, its missing tail normalized lexically; any
  // error on either side makes the answer false.
  const fs::path a = fs::weakly_canonical(fs::path(requested), ec1);
  const fs::path b = fs::weakly_canonical(exchangeFile, ec2);
  return !ec1 && !ec2 && a == b;
}

struct Reply {
  Block block;
  std::vector<uint8_t> body;  // request 18's reply body (block and data), else empty
};

Reply StartMonitor(StatusMonitor& monitor) { return {MakeBlock(Kind::Reply, monitor.Ensure() ? 0 : 1), {}}; }

Reply PostMessage(StatusMonitor& monitor, const Block& body) {
  if (!monitor.Ensure()) return {MakeBlock(Kind::Reply, 1), {}};
  // Other message numbers are not posted but are still answered with 0.
  const UINT message = le::U32(body, kMessageAt);
  if (message == WM_LM_STATUS || message == WM_LM_JOBEND)
    monitor.Post(message, U64(body, kWParamAt), static_cast<LPARAM>(U64(body, kLParamAt)));
  return {MakeBlock(Kind::Reply, 0), {}};
}

Reply WriteKey(std::span<const uint8_t> data, const fs::path& exchangeFile) {
  using namespace write_key;
  exchange::EnsureFolders();
  bool written = true;
  if (IsExchangeFile(FieldText(data, kFile), exchangeFile)) {
    written = exchange::FileAccess(exchangeFile)
                  .WriteKey(FieldText(data, kSection), FieldText(data, kKey), FieldText(data, kValue));
  }
  // 1 is the usual answer; 0 tells the client that the write to the exchange file failed.
  return {MakeBlock(Kind::Reply, written ? 1 : 0), {}};
}

Reply ReadInt(std::span<const uint8_t> data, const fs::path& exchangeFile) {
  using namespace read_int;
  exchange::EnsureFolders();
  // The value travels back as the reply block's 32-bit value, so a negative number goes as its
  // two's-complement bits, e.g. -1 as 0xFFFFFFFF.
  int32_t value = le::I32(data, kDefault);
  if (IsExchangeFile(FieldText(data, kFile), exchangeFile))
    value = exchange::FileAccess(exchangeFile).ReadInt(FieldText(data, kSection), FieldText(data, kKey), value);
  return {MakeBlock(Kind::Reply, 0, static_cast<uint32_t>(value)), {}};
}

Reply ReadText(std::span<const uint8_t> data, const fs::path& exchangeFile) {
  using namespace read_text;
  exchange::EnsureFolders();
  // The reply data starts as a copy of the whole request, so only the result field can differ from
  // what the client sent.
  std::vector<uint8_t> result(data.begin(), data.end());
  const int32_t size = le::I32(data, kResultSize);
  if (IsExchangeFile(FieldText(data, kFile), exchangeFile) && size > 0) {
    // The result size comes from the client: the result area is never written past its field.
    const auto capped = static_cast<uint32_t>(std::min<int32_t>(size, static_cast<int32_t>(kFieldSize)));
    const std::string text = exchange::FileAccess(exchangeFile)
                                 .ReadText(FieldText(data, kSection), FieldText(data, kKey),
                                           FieldText(data, kDefault), capped);
    PutFieldText(result, kResult, text);
  }
  Reply reply{MakeBlock(Kind::Reply, 1), {}};
  // Byte 1 says data follows and the value 5124 gives its length, the request 18 layout the client
  // sent.
  const Block bodyBlock = MakeBlock(Kind::Body, 1, static_cast<uint32_t>(kSize));
  reply.body.assign(bodyBlock.begin(), bodyBlock.end());
  reply.body.insert(reply.body.end(), result.begin(), result.end());
  return reply;
}

}  // namespace

End ServeConnection(Stream& stream, StatusMonitor& monitor, const fs::path& exchangeFile) {
  for (;;) {
    Block request{};
    if (!stream.Read(request)) return End::ReadFailed;
    if (!IsBlock(request, Kind::Request)) return End::Malformed;
    const uint8_t code = request[kByte3At];
    if (code == kEndConnection) return End::ClientEnded;
    // Code 14 has no data size but is still a valid request.
    if (code != kStartMonitor && !RequestDataSize(code)) return End::UnknownRequest;

    Block body{};
    std::vector<uint8_t> data;
    if (code != kStartMonitor) {
      if (!stream.Read(body)) return End::ReadFailed;
      // Byte 3 of 0 means no data follows the body block.
      if (!IsBlock(body, Kind::Body) || body[kByte3At] > 1) return End::Malformed;
      const size_t expected = *RequestDataSize(code);
      if (body[kByte3At] == 1) {
        const uint32_t length = le::U32(body, kValueAt);
        // E.g. request 17 expects 3076 bytes: a length of 4000 is malformed, while 100 bytes are
        // read and then padded to 3076.
        if (length > expected) return End::Malformed;
        data.resize(length);
        if (!stream.Read(data)) return End::ReadFailed;
      }
      data.resize(expected, 0);  // a short request reads as zero-filled fields
    }

    Reply reply;
    switch (code) {
      case kStartMonitor: reply = StartMonitor(monitor); break;
      case kPostMessage: reply = PostMessage(monitor, body); break;
      case kWriteKey: reply = WriteKey(data, exchangeFile); break;
      case kReadInt: reply = ReadInt(data, exchangeFile); break;
      case kReadText: reply = ReadText(data, exchangeFile); break;
    }
    // Only request 18's reply has a body, so other replies write just the block.
    if (!stream.Write(reply.block) || (!reply.body.empty() && !stream.Write(reply.body))) return End::WriteFailed;
  }
}

}  // namespace marvo::relay
