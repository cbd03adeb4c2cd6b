#pragma once
// The language monitor's client of the relay pipe: one connection per exchange (connect, one request and
// its reply, close), so that clients of several processes take turns at the relay, each waiting for its
// reply. A request that cannot be delivered is dropped (a read counts as 0);
// a broken connection is forgotten and the next request connects anew.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lm/exchange/exchange_file.h"
#include "platform/ipc/pipe.h"
#include "platform/ipc/win_types.h"
#include "relay/protocol.h"

namespace marvo::lm {

class RelayClient {
 public:
  // Request 14: the reply's result byte (0 window there or started, 1 start failed); nothing when the
  // request was not delivered.
  std::optional<uint8_t> StartStatusMonitor();
  // Request 15: posts the message to the status monitor (starting it first).
  std::optional<uint8_t> PostStatusMonitor(UINT message, WPARAM wParam, LPARAM lParam);
  // Request 16: the reply's result byte.
  std::optional<uint8_t> WriteKey(std::string_view section, std::string_view key, std::string_view value,
                                  std::string_view file);
  // Request 17: the value read, the default for a missing key, 0 when the request was not delivered.
  int32_t ReadInt(std::string_view section, std::string_view key, int32_t defaultValue, std::string_view file);
  // Request 17, nothing when the request was not delivered.
  std::optional<int32_t> TryReadInt(std::string_view section, std::string_view key, int32_t defaultValue,
                                    std::string_view file);
  // Request 18: the text read (at most size - 1 bytes), or nothing when not delivered.
  std::optional<std::string> ReadText(std::string_view section, std::string_view key, std::string_view defaultText,
                                      std::string_view file, int32_t size = 1024);
  // Request 20, then closes the connection and forgets it.
  void Close();
  bool Connected() const { return connection_.has_value(); }

 private:
  bool Connect();
  // Sends a request and reads its reply block; `body` is the body block (nothing for 14), `data` what
  // follows it. Nothing when it was not delivered or no reply came.
  std::optional<relay::Block> Request(uint8_t code, const relay::Block* body, std::span<const uint8_t> data,
                                      std::span<uint8_t> replyBody = {});
  // Handles a failed read or write: a broken connection is closed and forgotten.
  void Failed(const char* call);

  std::optional<platform::PipeConnection> connection_;
  std::u16string name_;
};

// The exchange file through the relay (requests 16 and 17), for the relay route.
class RelayExchange final : public exchange::Access {
 public:
  RelayExchange(RelayClient& client, std::string file) : client_(client), file_(std::move(file)) {}
  bool WriteKey(std::string_view section, std::string_view key, std::string_view value) override;
  int32_t ReadInt(std::string_view section, std::string_view key, int32_t defaultValue) override;

 private:
  RelayClient& client_;
  std::string file_;
};

}  // namespace marvo::lm
