/*
 * Speaks the relay protocol for the language monitor. Each public request fills a fixed-size data
 * area with text fields and a body block giving that area's size. Request then connects, writes
 * the request block, body and data, reads the reply block (and a reply body when asked), and ends
 * the connection. Connect derives the pipe name from the active session. Failed drops a broken
 * connection so the next request starts over. RelayExchange binds the client to one exchange file
 * path.
 */
#include "lm/pipe/relay_client.h"

#include <cstdio>
#include <vector>

#include "base/last_error.h"
#include "base/le.h"
#include "platform/ipc/session.h"

// Prints the last error code, the failed call's name and the line of the macro's use.
#define TRACE_ERROR(call) \
  std::printf("%s: Error %d from %s     on line %d\n", "relay client", static_cast<int>(GetLastError()), call, __LINE__)

namespace marvo::lm {
using namespace relay;

namespace {
// The pipe's default time-out: how long to wait for the pipe, and for a reply.
constexpr std::chrono::milliseconds kPipeTimeout{60000};
}  // namespace

bool RelayClient::Connect() {
  const std::u16string name = platform::SessionPipeName(kPipeBaseName, platform::ActiveSession().id);
  // When the active session changed, the old session's relay connection is ended before the name
  // is replaced.
  if (!name_.empty() && name != name_) Close();
  name_ = name;
  if (connection_) return true;
  auto connection = platform::ConnectPipe(name, kPipeTimeout);
  // A busy pipe gets one more connect attempt, again waiting up to the time-out.
  if (!connection && GetLastError() == ERROR_PIPE_BUSY) connection = platform::ConnectPipe(name, kPipeTimeout);
  if (!connection) return false;
  // Without a read time-out, a relay that never replies would block the job.
  connection->SetReadTimeout(kPipeTimeout);
  connection_ = std::move(connection);
  return true;
}

void RelayClient::Failed(const char* call) {
  TRACE_ERROR(call);
  // Whatever broke - the relay gone, its reading end closed, a reply that never came - the stream is
  // no longer in step, so the connection is dropped and the next request connects anew.
  std::printf("\n* pipe broken, closing...");
  // Reset without sending the end request, since the stream can no longer be trusted to be in
  // step.
  connection_.reset();
}

std::optional<Block> RelayClient::Request(uint8_t code, const Block* body, std::span<const uint8_t> data,
                                          std::span<uint8_t> replyBody) {
  if (!Connect()) return std::nullopt;
  const auto broken = [this](const char* call) -> std::optional<Block> {
    Failed(call);
    return std::nullopt;
  };
  if (!connection_->Write(MakeBlock(Kind::Request, code))) return broken("WriteFile");
  // Requests with a body send the body block and then its data; request 14 sends neither.
  if (body && (!connection_->Write(*body) || !connection_->Write(data))) return broken("WriteFile");
  Block reply{};
  if (!connection_->Read(reply)) return broken("ReadFile");
  // Only ReadText asks for a reply body, read right after the reply block.
  if (!replyBody.empty() && !connection_->Read(replyBody)) return broken("ReadFile");
  // The relay serves one client at a time: the connection ends with the exchange, so a job that is
  // printing never keeps another process's requests waiting for its whole length.
  Close();
  return reply;
}

std::optional<uint8_t> RelayClient::StartStatusMonitor() {
  const auto reply = Request(kStartMonitor, nullptr, {});
  // The relay's result byte sits at kByte3At of the reply block.
  return reply ? std::optional((*reply)[kByte3At]) : std::nullopt;
}

std::optional<uint8_t> RelayClient::PostStatusMonitor(UINT message, WPARAM wParam, LPARAM lParam) {
  Block body = MakeBlock(Kind::Body, 0);
  PutU64(body, kWParamAt, wParam);
  // wParam and lParam travel as 64-bit fields; a negative lParam is sign-extended by the cast.
  PutU64(body, kLParamAt, static_cast<uint64_t>(lParam));
  le::PutU32(body, kMessageAt, message);
  const auto reply = Request(kPostMessage, &body, {});
  return reply ? std::optional((*reply)[kByte3At]) : std::nullopt;
}

std::optional<uint8_t> RelayClient::WriteKey(std::string_view section, std::string_view key, std::string_view value,
                                             std::string_view file) {
  std::vector<uint8_t> data(write_key::kSize);
  PutFieldText(data, write_key::kSection, section);
  PutFieldText(data, write_key::kKey, key);
  PutFieldText(data, write_key::kValue, value);
  PutFieldText(data, write_key::kFile, file);
  // The body block carries the data's byte count so the relay knows how much follows.
  const Block body = MakeBlock(Kind::Body, 1, static_cast<uint32_t>(data.size()));
  const auto reply = Request(kWriteKey, &body, data);
  return reply ? std::optional((*reply)[kByte3At]) : std::nullopt;
}

int32_t RelayClient::ReadInt(std::string_view section, std::string_view key, int32_t defaultValue,
                             std::string_view file) {
  // An undelivered request reads as 0, not as defaultValue.
  return TryReadInt(section, key, defaultValue, file).value_or(0);
}

std::optional<int32_t> RelayClient::TryReadInt(std::string_view section, std::string_view key, int32_t defaultValue,
                                               std::string_view file) {
  std::vector<uint8_t> data(read_int::kSize);
  PutFieldText(data, read_int::kSection, section);
  PutFieldText(data, read_int::kKey, key);
  le::PutI32(data, read_int::kDefault, defaultValue);
  PutFieldText(data, read_int::kFile, file);
  const Block body = MakeBlock(Kind::Body, 1, static_cast<uint32_t>(data.size()));
  const auto reply = Request(kReadInt, &body, data);
  return reply ? std::optional(le::I32(*reply, kValueAt)) : std::nullopt;
}

std::optional<std::string> RelayClient::ReadText(std::string_view section, std::string_view key,
                                                 std::string_view defaultText, std::string_view file, int32_t size) {
  std::vector<uint8_t> data(read_text::kSize);
  PutFieldText(data, read_text::kSection, section);
  PutFieldText(data, read_text::kKey, key);
  PutFieldText(data, read_text::kDefault, defaultText);
  le::PutI32(data, read_text::kResultSize, size);
  PutFieldText(data, read_text::kFile, file);
  const Block body = MakeBlock(Kind::Body, 1, static_cast<uint32_t>(data.size()));
  // The reply body is a block followed by a read_text area; the result text is taken past its
  // first kBlockSize bytes.
  std::vector<uint8_t> replyBody(kBlockSize + read_text::kSize);
  if (!Request(kReadText, &body, data, replyBody)) return std::nullopt;
  return FieldText(std::span<const uint8_t>(replyBody).subspan(kBlockSize), read_text::kResult);
}

void RelayClient::Close() {
  if (!connection_) return;
  // The end request's write result is ignored; the connection is forgotten either way.
  connection_->Write(MakeBlock(Kind::Request, kEndConnection));
  connection_.reset();
}

bool RelayExchange::WriteKey(std::string_view section, std::string_view key, std::string_view value) {
  // Only a delivered reply with result byte 1 counts as written.
  return client_.WriteKey(section, key, value, file_) == 1;
}

int32_t RelayExchange::ReadInt(std::string_view section, std::string_view key, int32_t defaultValue) {
  // Returns 0 when the request was not delivered.
  return client_.ReadInt(section, key, defaultValue, file_);
}

}  // namespace marvo::lm
