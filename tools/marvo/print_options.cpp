#include "print_options.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <utility>

#include "base/file_io.h"
#include "base/le.h"
#include "base/utf16.h"
#include "common/paper_tables.h"
#include "common/settings_conflicts.h"

namespace marvo::cli {
namespace {

using Choices = std::vector<std::pair<std::string, long>>;

const Choices kOrientations = {{"portrait", 1}, {"landscape", 2}};
const Choices kDuplex = {{"none", 0}, {"manual", 5}, {"long", 2}, {"short", 3}};
const Choices kMedia = [] {
  Choices media;
  for (const MediaType& type : kMediaTypes) media.emplace_back(type.name, type.code);
  return media;
}();
const Choices kSources = {{"auto", 7}, {"tray1", 14}};
const Choices kResolutions = {{"300", 300}, {"600", 600}, {"1200", 1200}};
const Choices kPagesPerSheet = {{"1", 1}, {"2", 2}, {"4", 4}, {"9", 9}};
const Choices kOrders = {{"right-down", 1}, {"down-right", 2}, {"left-down", 3}, {"down-left", 4}};
const Choices kBorders = {{"none", 0}, {"solid", 1}, {"dashed", 2}};
const Choices kStyles = {{"normal", 0}, {"bold", 1}, {"italic", 2}, {"bold-italic", 3}};
const Choices kDarkness = {{"20", 20}, {"40", 40}, {"60", 60}, {"80", 80}, {"100", 100}};

// Custom paper sizes the printer feeds, in 0.1 mm.
constexpr long kMinWidth = 750, kMaxWidth = 2180, kMinLength = 1480, kMaxLength = 3600;
// A text watermark's look when only its text is given.
constexpr int16_t kWatermarkDarkness = 60, kWatermarkSize = 72, kWatermarkAngle = 45;
constexpr std::u16string_view kWatermarkFont = u"Arial";

[[noreturn]] void Refuse(const std::string& option, const std::string& value, const std::string& allowed) {
  throw std::runtime_error(option + " '" + value + "' is not allowed: " + option + " takes " + allowed);
}

std::string Listed(const Choices& choices) {
  std::string text;
  for (const auto& [name, value] : choices) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::optional<long> Choice(const Args& args, const std::string& option, const Choices& choices) {
  const auto text = args.Value(option);
  if (!text) return std::nullopt;
  for (const auto& [name, value] : choices) {
    if (name == *text) return value;
  }
  Refuse(option, *text, "one of " + Listed(choices));
}

std::optional<long> Number(const std::string& text) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<long> Ranged(const Args& args, const std::string& option, long min, long max) {
  const auto text = args.Value(option);
  if (!text) return std::nullopt;
  const auto value = Number(*text);
  if (!value || *value < min || *value > max) {
    Refuse(option, *text, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
  }
  return value;
}

// Text for a fixed field of `Size` UTF-16 units (one kept for the terminating zero).
template <size_t Size>
void SetText(const Args& args, const std::string& option, LeText<Size>& field) {
  const auto text = args.Value(option);
  if (!text) return;
  const std::u16string wide = Utf8ToUtf16(*text);
  if (wide.empty() || wide.size() >= Size) {
    Refuse(option, *text, "a text of 1 to " + std::to_string(Size - 1) + " characters");
  }
  field.Set(wide);
}

// Finds a paper of the printer's list by its name (without case) or its code.
const PaperEntry& FindPaper(const std::string& text, const std::vector<PaperEntry>& papers) {
  const auto code = Number(text);
  for (const PaperEntry& paper : papers) {
    if (code ? paper.code == static_cast<uint32_t>(*code) : EqualsNoCase(paper.name, Utf8ToUtf16(text))) return paper;
  }
  std::string names;
  for (const PaperEntry& paper : papers) {
    names += (names.empty() ? "" : ", ") + (paper.name.empty() ? "" : Utf16ToUtf8(paper.name) + " ") + "(" +
             std::to_string(paper.code) + ")";
  }
  Refuse("--paper", text, "a paper of the printer by name or code: " + names);
}

void SetPaper(const Args& args, const std::vector<PaperEntry>& papers, DevMode& dm) {
  if (const auto text = args.Value("--paper")) {
    if (args.Has("--width") || args.Has("--length")) {
      throw std::runtime_error("--paper and --width/--length exclude each other: give a paper or a custom size");
    }
    const PaperEntry& paper = FindPaper(*text, papers);
    dm.dmPaperSize = static_cast<int16_t>(paper.code);
    dm.dmPaperWidth = static_cast<int16_t>(paper.width / 100);
    dm.dmPaperLength = static_cast<int16_t>(paper.length / 100);
    dm.dmFormName.Set(paper.name);
    dm.dmFields = (dm.dmFields | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME);
    return;
  }
  const auto width = Ranged(args, "--width", kMinWidth, kMaxWidth);
  const auto length = Ranged(args, "--length", kMinLength, kMaxLength);
  if (!width && !length) return;
  if (!width || !length) throw std::runtime_error("a custom paper needs both --width and --length (0.1 mm)");
  dm.dmPaperSize = static_cast<int16_t>(kPaperUser);
  dm.dmPaperWidth = static_cast<int16_t>(*width);
  dm.dmPaperLength = static_cast<int16_t>(*length);
  dm.dmFormName.Set(u"");
  dm.dmFields = (dm.dmFields | kPaperSizeFields) & ~DM_FORMNAME;
}

void SetPublic(const Args& args, DevMode& dm) {
  if (const auto v = Choice(args, "--orientation", kOrientations)) dm.dmOrientation = static_cast<int16_t>(*v);
  if (const auto v = Choice(args, "--resolution", kResolutions)) {
    dm.dmPrintQuality = static_cast<int16_t>(*v);
    dm.dmYResolution = static_cast<int16_t>(*v);
  }
  if (const auto v = Ranged(args, "--copies", 1, 999)) dm.dmCopies = static_cast<int16_t>(*v);
  if (args.Has("--collate")) dm.dmCollate = 1;
  if (const auto v = Choice(args, "--duplex", kDuplex)) dm.dmDuplex = static_cast<int16_t>(*v);
  if (const auto v = Choice(args, "--media", kMedia)) dm.dmMediaType = static_cast<uint32_t>(*v);
  if (const auto v = Choice(args, "--source", kSources)) dm.dmDefaultSource = static_cast<int16_t>(*v);
  if (const auto v = Ranged(args, "--scale", 25, 400)) dm.dmScale = static_cast<int16_t>(*v);
}

void SetLayout(const Args& args, PrivateSettings& p) {
  if (args.Has("--reverse")) p.reverseOrder = 1;
  if (const auto v = Ranged(args, "--density", 0, 4)) p.density = static_cast<int32_t>(*v);
  if (args.Has("--toner-save")) p.tonerSave = 1;
  if (args.Has("--negative")) p.negative = 1;
  if (args.Has("--mirror")) p.mirror = 1;
  if (args.Has("--rotate180")) p.rotate180 = 1;
  if (args.Has("--poster")) p.poster = 1;
  if (const auto v = Choice(args, "--nup", kPagesPerSheet)) p.pagesPerSheet = static_cast<uint32_t>(*v);
  if (const auto v = Choice(args, "--order", kOrders)) p.pageOrder = static_cast<uint32_t>(*v);
  if (const auto v = Choice(args, "--border", kBorders)) p.borderStyle = static_cast<uint32_t>(*v);
}

void SetWatermarkPlace(const Args& args, PrivateSettings& p) {
  const auto at = args.Value("--watermark-at");
  if (!at) return;
  const size_t comma = at->find(',');
  const auto x = Number(at->substr(0, comma));
  const auto y = comma == std::string::npos ? std::nullopt : Number(at->substr(comma + 1));
  if (!x || !y || *x < 0 || *x > 100 || *y < 0 || *y > 100) {
    Refuse("--watermark-at", *at, "X,Y: two whole numbers from 0 to 100 (percent of the page)");
  }
  p.watermarkPlacement = 1;
  p.watermarkX = static_cast<int32_t>(*x);
  p.watermarkY = static_cast<int32_t>(*y);
}

void SetWatermark(const Args& args, PrivateSettings& p) {
  if (args.Has("--watermark-text") && args.Has("--watermark-bitmap")) {
    throw std::runtime_error("--watermark-text and --watermark-bitmap exclude each other: a page has one watermark");
  }
  TextWatermark& mark = p.textWatermark;
  if (const auto text = args.Value("--watermark-text")) {
    SetText(args, "--watermark-text", mark.text);
    SetText(args, "--watermark-text", mark.name);
    mark.faceName.Set(kWatermarkFont);
    mark.fontSize = kWatermarkSize;
    mark.angle = kWatermarkAngle;
    mark.density = kWatermarkDarkness;
    mark.style = 0;
    p.watermarkKind = 0;
  }
  if (const auto file = args.Value("--watermark-bitmap")) {
    std::error_code error;
    const auto path = std::filesystem::absolute(*file, error);
    if (error || !std::filesystem::is_regular_file(path, error)) {
      Refuse("--watermark-bitmap", *file, "the path of an existing bitmap file");
    }
    const std::u16string wide = Utf8ToUtf16(path.string());
    if (wide.size() >= 260) Refuse("--watermark-bitmap", *file, "a path of at most 259 characters");
    p.bitmapWatermarkPath.Set(wide);
    p.watermarkKind = 1;
  }
  SetText(args, "--watermark-font", mark.faceName);
  if (const auto v = Ranged(args, "--watermark-size", 6, 500)) mark.fontSize = static_cast<int16_t>(*v);
  if (const auto v = Ranged(args, "--watermark-angle", -360, 360)) mark.angle = static_cast<int16_t>(*v);
  if (const auto v = Choice(args, "--watermark-darkness", kDarkness)) mark.density = static_cast<int16_t>(*v);
  if (const auto v = Choice(args, "--watermark-style", kStyles)) mark.style = static_cast<int16_t>(*v);
  if (args.Has("--watermark-first-page")) p.watermarkPages = 2;
  SetWatermarkPlace(args, p);
}

}  // namespace

const std::set<std::string>& SettingsValueOptions() {
  static const std::set<std::string> options = {
      "--settings",         "--paper",          "--width",          "--length",          "--orientation",
      "--resolution",       "--copies",         "--duplex",         "--media",           "--source",
      "--scale",            "--density",        "--nup",            "--order",           "--border",
      "--watermark-text",   "--watermark-bitmap", "--watermark-at", "--watermark-font",  "--watermark-size",
      "--watermark-angle",  "--watermark-darkness", "--watermark-style"};
  return options;
}

const std::set<std::string>& SettingsFlagOptions() {
  static const std::set<std::string> flags = {"--collate", "--reverse",   "--toner-save", "--negative",
                                              "--mirror",  "--rotate180", "--poster",     "--watermark-first-page"};
  return flags;
}

PrintSettings BuildSettings(Args& args, std::u16string_view driverName, std::span<const uint8_t> printerDefault,
                            const std::vector<PaperEntry>& papers) {
  PrintSettings record;
  InitDefaults(record, driverName);
  if (!printerDefault.empty()) MergeSettings(record, printerDefault);
  if (const auto file = args.Value("--settings")) {
    const std::vector<uint8_t> bytes = ReadFileBytes(*file);
    const auto header = ReadHeader(bytes);
    if (!header || header->TotalSize() != bytes.size()) {
      throw std::runtime_error("--settings " + *file + ": is not a settings record (its size does not match its header)");
    }
    if (!MergeSettings(record, std::span<const uint8_t>(bytes))) {
      throw std::runtime_error("--settings " + *file + ": the record's device-mode version is unknown");
    }
  }
  SetPaper(args, papers, record.dm);
  SetPublic(args, record.dm);
  SetLayout(args, record.priv);
  SetWatermark(args, record.priv);
  // The settings pages never let these combinations through; neither does the command line.
  if (const auto conflict = FindConflict(record)) throw std::runtime_error(std::string(ConflictText(*conflict)));
  return record;
}

}  // namespace marvo::cli
