// Feeds arbitrary bytes to the relay's request handling, as a client on the pipe would send them.
// The status monitor is a stand-in that never starts anything; the exchange file lives in a private
// temporary root.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>

#include "fuzz/private_folder.h"
#include "lm/exchange/exchange_file.h"
#include "relay/request_handler.h"

namespace {

class BytesStream final : public marvo::relay::Stream {
 public:
  explicit BytesStream(std::span<const uint8_t> in) : in_(in) {}
  bool Read(std::span<uint8_t> out) override {
    if (in_.size() < out.size()) return false;
    if (!out.empty()) std::memcpy(out.data(), in_.data(), out.size());
    in_ = in_.subspan(out.size());
    return true;
  }
  bool Write(std::span<const uint8_t>) override { return true; }

 private:
  std::span<const uint8_t> in_;
};

class NoMonitor final : public marvo::relay::StatusMonitor {
 public:
  bool Ensure() override { return true; }
  void Post(UINT, WPARAM, LPARAM) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A root folder of our own for the whole run.
  static const marvo::fuzz::PrivateFolder root;
  static const bool rooted = setenv("MARVO_ROOT", root.Path().c_str(), 1) == 0;
  (void)rooted;
  BytesStream stream({data, size});
  NoMonitor monitor;
  marvo::relay::ServeConnection(stream, monitor, marvo::exchange::FilePath());
  return 0;
}
