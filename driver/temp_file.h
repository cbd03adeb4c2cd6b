#pragma once
// A temporary file of the rendering library: made with a unique name in the user's templates
// folder, readable and writable at any offset, and deleted when it is closed or its owner goes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace marvo::driver {

class TempFile {
 public:
  TempFile() = default;
  // A fresh "<prefix>XXXXXX.tmp" made without a race (mkstemp); nothing when it cannot be made.
  static std::optional<TempFile> Create(std::string_view prefix);

  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { Close(); }

  bool IsOpen() const { return fd_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }

  // All of `bytes` at `offset`; false when the file took fewer.
  bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes) const;
  // All of `out` from `offset`; false when the file holds fewer.
  bool ReadAt(uint64_t offset, std::span<uint8_t> out) const;

  // Closes and deletes the file.
  void Close();

 private:
  TempFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace marvo::driver
