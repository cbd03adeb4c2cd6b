// Feeds arbitrary bytes to the job stream reader, as `marvo decode` and the printer simulator read
// a stream, in chunks whose sizes the input chooses, with the pages decoded.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tools/jobstream/stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  marvo::jobstream::StreamListener listener;
  marvo::jobstream::StreamReader reader(listener);
  // The first byte picks the chunk size, so element and record boundaries fall anywhere.
  const size_t chunk = 1 + data[0] % 64;
  std::span<const uint8_t> rest(data + 1, size - 1);
  while (!rest.empty()) {
    const size_t n = std::min(chunk, rest.size());
    if (!reader.Feed(rest.first(n))) return 0;
    rest = rest.subspan(n);
  }
  reader.Finish();
  return 0;
}
