#include "profile.h"

#include <algorithm>
#include <chrono>
#include <variant>

#include "base/file_io.h"
#include "base/last_error.h"
#include "known_folders.h"

namespace marvo::profile {
namespace fs = std::filesystem;
namespace {

// One file in memory: its lines as written, and how to write it back.
struct Document {
  std::vector<std::u16string> lines;
  bool unicode = false;   // UTF-16LE with a byte-order mark
  bool crlf = false;      // lines end with CR LF
  bool exists = false;
  uint32_t refused = 0;   // the error code when the name is there but not a usable file
};

std::u16string_view Trim(std::u16string_view s) {
  const auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Profile files are small; anything larger is not one (a shared name may point at anything).
constexpr uint64_t kMaxProfileBytes = 4 * 1024 * 1024;
// Writers hold the lock for one small read-modify-write; one held longer is held on purpose.
constexpr std::chrono::milliseconds kLockTimeout{2000};

uint32_t ErrorCode(const FileFailure& failure) {
  switch (failure.kind) {
    case FileFailure::Kind::Missing: return ERROR_PATH_NOT_FOUND;
    case FileFailure::Kind::NotRegular: return ERROR_CANT_ACCESS_FILE;
    case FileFailure::Kind::TooLarge: return ERROR_FILE_TOO_LARGE;
    case FileFailure::Kind::Locked: return ERROR_LOCK_VIOLATION;
    case FileFailure::Kind::Failed: break;
  }
  return ERROR_READ_FAULT;
}

// Reads the file as profile text. Profile files may sit in the folder every user can write, so
// the name is never followed through a link and nothing but a regular file of sane size is read;
// a refused file reads as empty, with `refused` set to why.
Document Load(const fs::path& file) {
  Document doc;
  auto read = TryReadFileBytes(file, kMaxProfileBytes, FileOrigin::Shared);
  if (const auto* failure = std::get_if<FileFailure>(&read)) {
    if (failure->kind != FileFailure::Kind::Missing) doc.refused = ErrorCode(*failure);
    return doc;
  }
  doc.exists = true;
  const auto& raw = std::get<std::vector<uint8_t>>(read);
  const std::string bytes(raw.begin(), raw.end());
  std::u16string text;
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
    doc.unicode = true;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
  } else {
    std::string_view view(bytes);
    if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
    text = Utf8ToUtf16(view);
  }
  doc.crlf = text.find(u"\r\n") != std::u16string::npos;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    doc.lines.push_back(std::move(line));
    start = end + 1;
  }
  return doc;
}

// The section named by a line, when the line is a section header.
std::optional<std::u16string_view> SectionOf(std::u16string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != u'[') return std::nullopt;
  const size_t close = line.find(u']');
  return Trim(line.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
}

struct KeyLine {
  std::u16string_view key;
  std::u16string_view value;
};
std::optional<KeyLine> KeyOf(std::u16string_view line) {
  const std::u16string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == u';') return std::nullopt;
  const size_t eq = line.find(u'=');
  if (eq == std::u16string_view::npos) return std::nullopt;
  return KeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

// Index range [first, last) of a section's body lines, or nothing when the section is missing.
struct Range {
  size_t header, first, last;
};
std::optional<Range> FindSection(const Document& doc, std::u16string_view section) {
  section = Trim(section);
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const auto name = SectionOf(doc.lines[i]);
    if (!name || !EqualsNoCase(*name, section)) continue;
    size_t j = i + 1;
    while (j < doc.lines.size() && !SectionOf(doc.lines[j])) ++j;
    return Range{i, i + 1, j};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const Document& doc, const Range& range, std::u16string_view key) {
  key = Trim(key);
  for (size_t i = range.first; i < range.last; ++i) {
    const auto kl = KeyOf(doc.lines[i]);
    if (kl && EqualsNoCase(kl->key, key)) return i;
  }
  return std::nullopt;
}

std::u16string Unquote(std::u16string_view value) {
  if (value.size() >= 2 && ((value.front() == u'"' && value.back() == u'"') ||
                            (value.front() == u'\'' && value.back() == u'\'')))
    value = value.substr(1, value.size() - 2);
  return std::u16string(value);
}

std::string Encode(const Document& doc) {
  std::u16string text;
  const std::u16string_view eol = doc.crlf ? u"\r\n" : u"\n";
  for (const auto& line : doc.lines) {
    text += line;
    text += eol;
  }
  if (!doc.unicode) return Utf16ToUtf8(text);
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + text.size() * 2);
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

bool Save(const fs::path& file, const Document& doc) {
  const std::string bytes = Encode(doc);
  // Profile files carry live state (status, button presses) rewritten key by key: atomic, not synced.
  if (TryWriteFileAtomically(file, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                             Durability::Unsynced)) {
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  return true;
}

// Runs one locked read-modify-write of the file; the change returns false to leave it untouched.
// The folder, not the file, carries the lock because the file itself is replaced by rename on
// every write. A file that is refused for reading is not replaced either: what is there stays.
template <typename Change>
bool Modify(const fs::path& file, Change change) {
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  auto lock = FileLock::Acquire(folder, kLockTimeout);
  if (const auto* failure = std::get_if<FileFailure>(&lock)) {
    SetLastError(ErrorCode(*failure));
    return false;
  }
  Document doc = Load(file);
  if (doc.refused) {
    SetLastError(doc.refused);
    return false;
  }
  if (!change(doc)) return true;
  return Save(file, doc);
}

// Loads the file for a read; a refused file reads as empty and leaves its reason as last error.
Document LoadForRead(const fs::path& file) {
  Document doc = Load(file);
  if (doc.refused) SetLastError(doc.refused);
  return doc;
}

}  // namespace

std::optional<std::u16string> Read(const fs::path& file, std::u16string_view section, std::u16string_view key) {
  const Document doc = LoadForRead(file);
  if (const auto range = FindSection(doc, section))
    if (const auto line = FindKey(doc, *range, key)) return Unquote(KeyOf(doc.lines[*line])->value);
  if (!doc.refused) SetLastError(ERROR_FILE_NOT_FOUND);
  return std::nullopt;
}

std::vector<std::u16string> SectionNames(const fs::path& file) {
  std::vector<std::u16string> names;
  for (const auto& line : LoadForRead(file).lines)
    if (const auto name = SectionOf(line)) names.emplace_back(*name);
  return names;
}

std::vector<std::u16string> KeyNames(const fs::path& file, std::u16string_view section) {
  std::vector<std::u16string> names;
  const Document doc = LoadForRead(file);
  if (const auto range = FindSection(doc, section))
    for (size_t i = range->first; i < range->last; ++i)
      if (const auto kl = KeyOf(doc.lines[i])) names.emplace_back(kl->key);
  return names;
}

bool Write(const fs::path& file, std::u16string_view section, std::u16string_view key,
           std::optional<std::u16string_view> value) {
  section = Trim(section);
  key = Trim(key);
  return Modify(file, [&](Document& doc) {
    const auto range = FindSection(doc, section);
    const std::optional<size_t> line = range ? FindKey(doc, *range, key) : std::nullopt;
    if (!value) {
      if (!line) return false;
      doc.lines.erase(doc.lines.begin() + static_cast<ptrdiff_t>(*line));
      return true;
    }
    std::u16string text = std::u16string(key) + u"=" + std::u16string(*value);
    if (line) {
      doc.lines[*line] = std::move(text);
    } else if (range) {
      // After the section's last key line, before any blank lines that separate it from the next.
      size_t at = range->last;
      while (at > range->first && Trim(doc.lines[at - 1]).empty()) --at;
      doc.lines.insert(doc.lines.begin() + static_cast<ptrdiff_t>(at), std::move(text));
    } else {
      doc.lines.push_back(u"[" + std::u16string(section) + u"]");
      doc.lines.push_back(std::move(text));
    }
    return true;
  });
}

bool DeleteSection(const fs::path& file, std::u16string_view section) {
  return Modify(file, [&](Document& doc) {
    const auto range = FindSection(doc, section);
    if (!range) return false;
    doc.lines.erase(doc.lines.begin() + static_cast<ptrdiff_t>(range->header),
                    doc.lines.begin() + static_cast<ptrdiff_t>(range->last));
    return true;
  });
}

}  // namespace marvo::profile

namespace {
namespace fs = std::filesystem;
using marvo::Utf16ToUtf8;
using marvo::Utf8ToUtf16;

// A bare file name means a file in the Windows directory, as on the platform.
fs::path ProfilePath(std::u16string_view file) {
  fs::path path(Utf16ToUtf8(file));
  if (!path.has_parent_path()) return marvo::platform::KnownFolder(marvo::platform::Folder::Windows) / path;
  return path;
}

// Copies a list of names as zero-separated, double-zero-terminated text, cut to fit.
uint32_t CopyList(const std::vector<std::u16string>& names, char16_t* out, uint32_t size) {
  if (size < 2) {
    if (size == 1) out[0] = 0;
    return 0;
  }
  uint32_t at = 0;
  for (const auto& name : names) {
    for (char16_t c : name) {
      if (at + 2 >= size) break;
      out[at++] = c;
    }
    if (at + 2 >= size) break;
    out[at++] = 0;
  }
  out[at] = 0;
  out[at + 1] = 0;
  return at;
}

uint32_t CopyText(std::u16string_view text, char16_t* out, uint32_t size) {
  if (size == 0 || out == nullptr) return 0;
  const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(text.size()), size - 1);
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
  return n;
}

// The decimal number at the start of a value; a value that does not start with one reads as 0.
uint32_t ParseLeadingInt(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return 0;
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
  return negative ? static_cast<uint32_t>(-static_cast<int64_t>(value)) : value;
}

std::u16string_view View(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

}  // namespace

uint32_t GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* defaultText,
                                  char16_t* out, uint32_t size, const char16_t* file) {
  if (file == nullptr || out == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const fs::path path = ProfilePath(file);
  if (section == nullptr) return CopyList(marvo::profile::SectionNames(path), out, size);
  if (key == nullptr) return CopyList(marvo::profile::KeyNames(path, section), out, size);
  const auto value = marvo::profile::Read(path, section, key);
  return CopyText(value ? std::u16string_view(*value) : View(defaultText), out, size);
}

uint32_t GetPrivateProfileIntW(const char16_t* section, const char16_t* key, int32_t defaultValue,
                               const char16_t* file) {
  if (section == nullptr || key == nullptr || file == nullptr) return static_cast<uint32_t>(defaultValue);
  const auto value = marvo::profile::Read(ProfilePath(file), section, key);
  return value ? ParseLeadingInt(*value) : static_cast<uint32_t>(defaultValue);
}

bool WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                const char16_t* file) {
  if (section == nullptr || file == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const fs::path path = ProfilePath(file);
  if (key == nullptr) return marvo::profile::DeleteSection(path, section);
  return marvo::profile::Write(path, section, key,
                               value ? std::optional<std::u16string_view>(value) : std::nullopt);
}

uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultText, char* out,
                                  uint32_t size, const char* file) {
  if (file == nullptr || out == nullptr || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string wsection = section ? Utf8ToUtf16(section) : u"";
  const std::u16string wkey = key ? Utf8ToUtf16(key) : u"";
  const std::u16string wdefault = defaultText ? Utf8ToUtf16(defaultText) : u"";
  const std::u16string wfile = Utf8ToUtf16(file);
  // Ask for the whole value: the cut happens on the ANSI bytes, as the caller sized its buffer.
  std::vector<char16_t> whole(64 * 1024);
  const uint32_t n = GetPrivateProfileStringW(section ? wsection.c_str() : nullptr, key ? wkey.c_str() : nullptr,
                                              wdefault.c_str(), whole.data(), static_cast<uint32_t>(whole.size()),
                                              wfile.c_str());
  const bool list = section == nullptr || key == nullptr;
  std::string bytes = Utf16ToUtf8(std::u16string_view(whole.data(), n + (list ? 1 : 0)));
  if (list) {
    const uint32_t room = size >= 2 ? size - 2 : 0;
    if (bytes.size() > room) bytes.resize(room);
    std::copy(bytes.begin(), bytes.end(), out);
    out[bytes.size()] = 0;
    if (size >= 2) out[bytes.size() + 1] = 0;
    return static_cast<uint32_t>(bytes.size());
  }
  if (bytes.size() > size - 1) bytes.resize(size - 1);
  std::copy(bytes.begin(), bytes.end(), out);
  out[bytes.size()] = 0;
  return static_cast<uint32_t>(bytes.size());
}

uint32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue, const char* file) {
  if (section == nullptr || key == nullptr || file == nullptr) return static_cast<uint32_t>(defaultValue);
  return GetPrivateProfileIntW(Utf8ToUtf16(section).c_str(), Utf8ToUtf16(key).c_str(), defaultValue,
                               Utf8ToUtf16(file).c_str());
}

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file) {
  if (section == nullptr || file == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const std::u16string wkey = key ? Utf8ToUtf16(key) : u"";
  const std::u16string wvalue = value ? Utf8ToUtf16(value) : u"";
  return WritePrivateProfileStringW(Utf8ToUtf16(section).c_str(), key ? wkey.c_str() : nullptr,
                                    value ? wvalue.c_str() : nullptr, Utf8ToUtf16(file).c_str());
}
