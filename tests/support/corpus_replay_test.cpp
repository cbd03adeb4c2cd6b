// Replays a saved fuzzing corpus through the entry point the fuzzer calls, so that every build runs
// the inputs the fuzzer found interesting. Built once per fuzz target, with MARVO_FUZZ_CORPUS (the
// corpus folder) and MARVO_FUZZ_SUITE (the test suite's name) defined.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(MARVO_FUZZ_SUITE, EveryInputIsHandledWithoutHarm) {
  size_t inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(MARVO_FUZZ_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
    ++inputs;
  }
  EXPECT_GT(inputs, 0u) << "no corpus in " MARVO_FUZZ_CORPUS;
}
