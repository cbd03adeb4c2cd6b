#pragma once
// Serving one client of the relay pipe: reading its request blocks, acting on them and answering.
// Kept apart from sockets so that it can be fed bytes from anywhere (tests, the fuzzer).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/ipc/pipe.h"
#include "platform/ipc/win_types.h"

namespace marvo::relay {

// The byte stream of one connection.
class Stream {
 public:
  virtual ~Stream() = default;
  virtual bool Read(std::span<uint8_t> out) = 0;  // all of it, or false
  virtual bool Write(std::span<const uint8_t> data) = 0;
};

// A connection of the relay's pipe as such a stream.
class PipeStream final : public Stream {
 public:
  explicit PipeStream(platform::PipeConnection& connection) : connection_(connection) {}
  bool Read(std::span<uint8_t> out) override { return connection_.Read(out); }
  bool Write(std::span<const uint8_t> data) override { return connection_.Write(data); }

 private:
  platform::PipeConnection& connection_;
};

// The status monitor program, as requests 14 and 15 reach it.
class StatusMonitor {
 public:
  virtual ~StatusMonitor() = default;
  // Makes sure its window exists, starting the program when it does not; false when it can't.
  virtual bool Ensure() = 0;
  virtual void Post(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Why a connection ended.
enum class End { ClientEnded, ReadFailed, WriteFailed, Malformed, UnknownRequest };
const char* Describe(End end);

// Serves requests one after another until the client ends the connection, a read or write fails, a
// block is malformed or a request code is unknown. `exchangeFile` is the one file requests 16-18 may
// touch; any other path in a request is answered without reading or writing anything.
End ServeConnection(Stream& stream, StatusMonitor& monitor, const std::filesystem::path& exchangeFile);

}  // namespace marvo::relay
