// Replays a fuzz target's saved corpus through the same entry point the fuzzer calls, so every
// build runs the inputs the fuzzer found interesting (and any that once crashed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// MARVO_CORPUS_SUITE names the target ("Corpus_jobstream"), so that each replay has its own test name.
TEST(MARVO_CORPUS_SUITE, EveryInputIsHandledWithoutHarm) {
  size_t inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(MARVO_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
    ++inputs;
  }
  EXPECT_GT(inputs, 0u) << "no corpus in " MARVO_CORPUS;
}
