/*
 * Names the job stream's control frames and unpacks their payloads from one static table that maps
 * each command byte to a label and a list of fields. Each field is given by a byte offset into the
 * whole frame, a width in bytes and a multiplier. Find searches that table, RecordLabel turns its
 * result into text, and DecodeFields reads the listed fields out of a frame.
 */
#include "tools/jobstream/records.h"

#include <cstdio>

#include "common/job_stream_format.h"

namespace marvo::jobstream {

namespace {

struct FieldSpec {
  const char* name;
  uint8_t offset;
  uint8_t width;
  uint8_t scale = 1;  // the unit the field counts in
};

struct RecordSpec {
  uint8_t command;
  const char* label;
  std::vector<FieldSpec> fields;
};

const std::vector<RecordSpec>& Specs() {
  // Built once, on the first call. Offsets count from the frame's first byte, so payload fields
  // start at 3 or later, after the start, length and command bytes.
  static const std::vector<RecordSpec> specs = {
      {kJobStart, "job start record", {{"flags", 4, 1}}},
      {kFixedB6, "job record B6", {{"value", 3, 1}}},
      {kDensity, "density record", {{"density", 3, 1}}},
      {kFixed35, "job record 35", {}},
      {kDate, "date record", {{"year", 3, 2}, {"month", 5, 1}, {"day", 6, 1}}},
      {kPageSetup,
       "page setup record",
       {{"paper", 3, 1},
        {"media", 4, 1},
        {"xdpi", 5, 1, 10},
        {"ydpi", 6, 1, 10},
        {"source", 7, 1},
        {"pageFlags", 8, 1},
        {"copies", 9, 2},
        {"offsetX", 11, 2},
        {"offsetY", 13, 2},
        {"page", 15, 2}}},
      {kCustomSize,
       "custom size record",
       {{"paperWidth", 3, 2}, {"paperHeight", 5, 2}, {"imageWidth", 7, 2}, {"imageHeight", 9, 2}}},
      {kHeaderEnd, "header end record", {}},
      {kDataStart,
       "data start record",
       {{"compression", 4, 1},
        {"width", 5, 2},
        {"height", 7, 2},
        {"lineWidth", 9, 2},
        {"stripeHeight", 11, 2},
        {"dataLength", 13, 4}}},
      {kPageChecksum, "page checksum record", {{"sum", 3, 2}}},
      {kCoverage, "coverage record", {{"coverage", 3, 2}}},
      {kDataEnd, "data end record", {}},
      {kStatusQueryPause, "status-query pause record", {{"value", 3, 1}}},
      {kManualDuplexPause, "manual-duplex pause record", {}},
      {kJobEnd, "job end record", {}},
      {kSleepTime, "sleep time record", {{"minutes", 3, 1}}},
  };
  return specs;
}

// Linear search that returns the first entry for the command. The pointer refers into the static
// table, so it stays valid for the whole run.
const RecordSpec* Find(uint8_t command) {
  for (const auto& entry : Specs()) {
    if (entry.command == command) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string RecordLabel(uint8_t command) {
  if (const RecordSpec* entry = Find(command)) return entry->label;
  char text[16];
  // The 16-byte buffer holds "record 0xFF" and its terminator with room to spare.
  std::snprintf(text, sizeof text, "record 0x%02X", command);
  return text;
}

std::vector<std::pair<std::string, int64_t>> DecodeFields(std::span<const uint8_t> frame) {
  std::vector<std::pair<std::string, int64_t>> fields;
  // Byte 2 is the command, so a frame shorter than 3 bytes, or one with an unlisted command,
  // yields no fields.
  if (frame.size() < 3) return fields;
  const RecordSpec* entry = Find(frame[2]);
  if (!entry) return fields;
  for (const FieldSpec& f : entry->fields) {
    // A field that runs past the frame's end is skipped, so a short frame still yields the fields
    // that fit.
    if (f.offset + f.width > frame.size()) continue;
    int64_t value = 0;
    // Reads from the highest byte down, which gives little-endian order: bytes 34 12 at the
    // field's offset give 0x1234, and an xdpi byte of 60 with scale 10 gives 600.
    for (int i = f.width - 1; i >= 0; --i) value = (value << 8) | frame[f.offset + i];
    fields.emplace_back(f.name, value * f.scale);
  }
  return fields;
}

std::string PrintableText(std::string_view text) {
  std::string out;
  // Only ESC, CR and LF are rewritten; every other byte, including other control bytes, is copied
  // unchanged.
  for (char c : text) {
    if (c == '\x1B') {
      out += "<ESC>";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace marvo::jobstream
