#pragma once
// Images a document can be printed from: PNG, JPEG, PBM (P1, P4) and PGM (P2, P5). PBM gives a
// 1-bit bitmap, PGM and grey PNG or JPEG an 8-bit grey one, colour PNG or JPEG a 24-bit one
// (transparency is laid on white). Sizes are checked against the file and against fixed limits before anything is
// allocated, so a truncated or hostile file gets a clear error instead of a crash.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/gdi/engine.h"

namespace marvo::inputs {

// The largest image accepted: this many pixels a side, and this many bytes in all.
constexpr int64_t kMaxImageSide = 100000;
constexpr int64_t kMaxImageBytes = int64_t{1} << 30;

using Image = std::shared_ptr<gdi::Bitmap>;

// Reads an image file of any of the kinds above, told apart by their first bytes. Null, with
// `error` saying why (naming the file), on failure.
Image LoadImage(const std::filesystem::path& path, std::string* error);

// The decoders, on a file's bytes; `error` says what is wrong with the data.
Image DecodeNetpbm(std::span<const uint8_t> data, std::string* error);
Image DecodePng(std::span<const uint8_t> data, std::string* error);
Image DecodeJpeg(std::span<const uint8_t> data, std::string* error);

// The image turned by `quarterTurns` clockwise quarter turns (a new bitmap of the same format).
// Null, with the last error set, when memory runs out or the format is not one the decoders make.
Image TurnImage(const gdi::Bitmap& image, int quarterTurns);

// True when a bitmap of that size and format stays within the limits; `error` says otherwise.
bool CheckImageSize(int64_t width, int64_t height, ULONG format, std::string* error);

}  // namespace marvo::inputs
