/*
 * Loads device-mode records from files and checks each against its own header. ReadRecord accepts
 * a file only when the header's dmSize plus dmDriverExtra equals the bytes the file holds.
 * ReadCurrentRecord builds on that, further requires the exact current public and private sizes,
 * then copies the bytes into a PrintSettings. Every refusal throws std::runtime_error that starts
 * with the file name.
 */
#include "record_file.h"

#include <cstring>
#include <stdexcept>

#include "base/file_io.h"

namespace marvo::cli {

std::vector<uint8_t> ReadRecord(const std::string& file) {
  std::vector<uint8_t> bytes = ReadFileBytes(file);
  // ReadHeader gives nothing when the bytes are too short to hold a header, which is the case
  // reported here.
  const auto header = ReadHeader(bytes);
  if (!header) {
    throw std::runtime_error(file + ": " + std::to_string(bytes.size()) +
                             " bytes are too few for a settings record (its header alone takes " +
                             std::to_string(kHeaderSize) + ")");
  }
  if (bytes.size() != header->TotalSize()) {
    throw std::runtime_error(file + ": holds " + std::to_string(bytes.size()) + " bytes, but its header describes " +
                             std::to_string(header->TotalSize()) + " (dmSize " + std::to_string(header->size) +
                             " + dmDriverExtra " + std::to_string(header->driverExtra) + ")");
  }
  return bytes;
}

PrintSettings ReadCurrentRecord(const std::string& file) {
  const std::vector<uint8_t> bytes = ReadRecord(file);
  // ReadRecord has already thrown when the header was missing, so the optional holds a value here.
  const DevModeHeader header = *ReadHeader(bytes);
  if (header.size != kPublicSize || header.driverExtra != kPrivateSize) {
    throw std::runtime_error(file + ": is a record of dmSize " + std::to_string(header.size) + " and dmDriverExtra " +
                             std::to_string(header.driverExtra) + ", not a current " + std::to_string(kRecordSize) +
                             "-byte settings record");
  }
  PrintSettings record;
  std::memcpy(&record, bytes.data(), kRecordSize);
  return record;
}

}  // namespace marvo::cli
