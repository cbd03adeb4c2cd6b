/*
 * Reads a whole job stream file into memory and feeds it to the stream reader, through a listener
 * that records every page and element in the order they arrive. The test is marked failed when the
 * stream is empty, malformed or cut short.
 */
#pragma once
// A job stream file read back with the stream reader, as the printer would receive it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/jobstream/stream_reader.h"

namespace marvo::test {

struct StreamPages : jobstream::StreamListener {
  std::vector<jobstream::Page> pages;
  std::vector<jobstream::Element> elements;
  bool complete = false;
  void OnPage(const jobstream::Page& page) override { pages.push_back(page); }
  void OnElement(const jobstream::Element& element) override { elements.push_back(element); }
  // True when any recorded element is a frame carrying this command byte.
  bool HasFrame(uint8_t command) const {
    return std::any_of(elements.begin(), elements.end(), [&](const jobstream::Element& e) {
      return e.kind == jobstream::ElementKind::Frame && e.command == command;
    });
  }
};

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline StreamPages ReadStream(const std::filesystem::path& file) {
  StreamPages read;
  jobstream::StreamReader reader(read);
  const auto bytes = FileBytes(file);
  // An empty file counts as incomplete without being fed at all. Finish runs only after a
  // successful Feed, so a stream that is cut short fails there.
  read.complete = !bytes.empty() && reader.Feed(bytes) && reader.Finish();
  EXPECT_TRUE(read.complete) << file << ": " << (reader.Error() ? reader.Error()->Describe() : "empty or cut short");
  return read;
}

}  // namespace marvo::test
