/*
 * Turns the settings options of the command line into a print-settings record. AddSettingsOptions
 * declares the options with their checks, so most bad values are refused while parsing.
 * BuildSettings then layers the record: driver defaults, the system's paper, the printer's
 * default, a --settings file, and last the options, each later layer overriding what the earlier
 * ones set. The Set helpers read options back by name and rely on the parse-time checks; values
 * that depend on the printer or the file system are checked here and refused as usage errors
 * through Refuse. A record the conflict rules reject is never returned.
 */
#include "print_options.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>

#include "base/file_io.h"
#include "base/le.h"
#include "base/utf16.h"
#include "command.h"
#include "common/paper_tables.h"
#include "common/settings_conflicts.h"
#include "options.h"
#include "system_paper.h"

namespace marvo::cli {
namespace {

const Choices kOrientations = {{"portrait", 1}, {"landscape", 2}};
const Choices kDuplex = {{"none", 0}, {"manual", 5}, {"long", 2}, {"short", 3}};
// Built once at start-up from the media table, so --media accepts exactly the names that table
// lists.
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

// UsageError is what main turns into a message with a --help hint; [[noreturn]] lets FindPaper end
// without a return.
[[noreturn]] void Refuse(const std::string& option, const std::string& value, const std::string& allowed) {
  throw UsageError(option + ": '" + value + "' is not allowed: it takes " + allowed);
}

// "X,Y", two whole numbers from 0 to 100 (percent of the page).
std::optional<std::pair<long, long>> WatermarkPlace(const std::string& text) {
  // Splits at the first comma: "50,50" gives (50, 50); "50" has no comma, and "50,50,1" fails
  // because "50,1" is not one number.
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const auto x = ParseNumber(text.substr(0, comma));
  const auto y = ParseNumber(text.substr(comma + 1));
  if (!x || !y || *x < 0 || *x > 100 || *y < 0 || *y > 100) return std::nullopt;
  return std::pair(*x, *y);
}

// Checks that a text fits a fixed field of `size` UTF-16 units (one kept for the terminating zero).
CLI::Validator TextOfAtMost(size_t size) {
  return CLI::Validator(
      [size](std::string& text) -> std::string {
        const size_t units = Utf8ToUtf16(text).size();
        // Counts UTF-16 units, not characters: with size 32, 31 units fit, and a character outside
        // the basic plane takes two of them; an empty text is refused too.
        if (units > 0 && units < size) return {};
        return "'" + text + "' is not allowed: it takes a text of 1 to " + std::to_string(size - 1) + " characters";
      },
      "");
}

// Text for a fixed field of `Size` UTF-16 units (one kept for the terminating zero).
template <size_t Size>
void SetText(const CLI::App& args, const std::string& option, LeText<Size>& field) {
  // Left unchanged when the option was not given, so the value from earlier layers stays.
  const auto text = Value(args, option);
  if (!text) return;
  field.Set(Utf8ToUtf16(*text));  // its length was checked by TextOfAtMost
}

// Finds a paper of the printer's list by its name (without case) or its code.
const PaperEntry& FindPaper(const std::string& text, const std::vector<PaperEntry>& papers) {
  // Text that parses as a number is matched only against codes, any other text only against names,
  // without case: "9" looks for code 9, "a4" for a paper named A4.
  const auto code = ParseNumber(text);
  for (const PaperEntry& paper : papers) {
    if (code ? paper.code == static_cast<uint32_t>(*code) : EqualsNoCase(paper.name, Utf8ToUtf16(text))) return paper;
  }
  // No match: the refusal lists every paper as "Name (code)", or "(code)" alone when a paper has
  // no name.
  std::string names;
  for (const PaperEntry& paper : papers) {
    names += (names.empty() ? "" : ", ") + (paper.name.empty() ? "" : Utf16ToUtf8(paper.name) + " ") + "(" +
             std::to_string(paper.code) + ")";
  }
  Refuse("--paper", text, "a paper of the printer by name or code: " + names);
}

void PutPaper(const PaperEntry& paper, DevMode& dm) {
  dm.dmPaperSize = static_cast<int16_t>(paper.code);
  // Sizes are divided by 100 into the record's 0.1 mm units, so a width of 210000 becomes 2100,
  // that is 210 mm.
  dm.dmPaperWidth = static_cast<int16_t>(paper.width / 100);
  dm.dmPaperLength = static_cast<int16_t>(paper.length / 100);
  dm.dmFormName.Set(paper.name);
  // A listed paper is named by its code: the size flag is set and the width, length and form-name
  // flags cleared, so a custom size from an earlier layer stops counting.
  dm.dmFields = (dm.dmFields | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME);
}

// The factory default's paper is the system's (libpaper) when the printer has a built-in paper of
// that size (within 1 mm); otherwise it stays the one of the locale rule.
void SetSystemPaper(const std::vector<PaperEntry>& papers, DevMode& dm) {
  const auto size = SystemPaperSize();
  if (!size) return;
  // 1000 units is the 1 mm of the rule above: a width of 209500 matches 210000, while 211500 does
  // not.
  const auto near = [](uint32_t a, uint32_t b) { return (a > b ? a - b : b - a) <= 1000; };
  for (const PaperEntry& paper : papers) {
    // Only built-in papers (codes below the first custom code) qualify, and the first one in the
    // list that matches wins.
    if (paper.code < kFirstCustomPaperCode && near(paper.width, size->width) && near(paper.length, size->length)) {
      PutPaper(paper, dm);
      return;
    }
  }
}

void SetPaper(const CLI::App& args, const std::vector<PaperEntry>& papers, DevMode& dm) {
  // --paper comes first; --width and --length exclude it, so at most one of the two ways is given.
  if (const auto text = Value(args, "--paper")) {
    PutPaper(FindPaper(*text, papers), dm);
    return;
  }
  const auto width = NumberValue(args, "--width");
  const auto length = NumberValue(args, "--length");
  // --width and --length need each other, so past this line both are set and the dereferences
  // below hold.
  if (!width && !length) return;
  dm.dmPaperSize = static_cast<int16_t>(kPaperUser);
  dm.dmPaperWidth = static_cast<int16_t>(*width);
  dm.dmPaperLength = static_cast<int16_t>(*length);
  dm.dmFormName.Set(u"");
  // For a custom size the kPaperSizeFields are set, and the form name is emptied with its flag
  // cleared.
  dm.dmFields = (dm.dmFields | kPaperSizeFields) & ~DM_FORMNAME;
}

void SetPublic(const CLI::App& args, DevMode& dm) {
  if (const auto v = ChoiceValue(args, "--orientation", kOrientations)) dm.dmOrientation = static_cast<int16_t>(*v);
  // The one resolution value goes to both the print quality and the vertical resolution, so the
  // two stay equal.
  if (const auto v = ChoiceValue(args, "--resolution", kResolutions)) {
    dm.dmPrintQuality = static_cast<int16_t>(*v);
    dm.dmYResolution = static_cast<int16_t>(*v);
  }
  if (const auto v = NumberValue(args, "--copies")) dm.dmCopies = static_cast<int16_t>(*v);
  // Flags can only turn a setting on: leaving one out keeps what earlier layers chose, including a
  // 1 from the --settings file.
  if (Has(args, "--collate")) dm.dmCollate = 1;
  if (const auto v = ChoiceValue(args, "--duplex", kDuplex)) dm.dmDuplex = static_cast<int16_t>(*v);
  if (const auto v = ChoiceValue(args, "--media", kMedia)) dm.dmMediaType = static_cast<uint32_t>(*v);
  if (const auto v = ChoiceValue(args, "--source", kSources)) dm.dmDefaultSource = static_cast<int16_t>(*v);
  if (const auto v = NumberValue(args, "--scale")) dm.dmScale = static_cast<int16_t>(*v);
}

void SetLayout(const CLI::App& args, PrivateSettings& p) {
  if (Has(args, "--reverse")) p.reverseOrder = 1;
  if (const auto v = NumberValue(args, "--density")) p.density = static_cast<int32_t>(*v);
  if (Has(args, "--toner-save")) p.tonerSave = 1;
  if (Has(args, "--negative")) p.negative = 1;
  if (Has(args, "--mirror")) p.mirror = 1;
  if (Has(args, "--rotate180")) p.rotate180 = 1;
  if (Has(args, "--poster")) p.poster = 1;
  if (const auto v = ChoiceValue(args, "--nup", kPagesPerSheet)) p.pagesPerSheet = static_cast<uint32_t>(*v);
  if (const auto v = ChoiceValue(args, "--order", kOrders)) p.pageOrder = static_cast<uint32_t>(*v);
  if (const auto v = ChoiceValue(args, "--border", kBorders)) p.borderStyle = static_cast<uint32_t>(*v);
}

void SetWatermarkPlace(const CLI::App& args, PrivateSettings& p) {
  const auto at = Value(args, "--watermark-at");
  if (!at) return;
  // The place validator already accepted this text while parsing, so WatermarkPlace yields a value
  // here.
  const auto [x, y] = *WatermarkPlace(*at);
  p.watermarkPlacement = 1;
  p.watermarkX = static_cast<int32_t>(x);
  p.watermarkY = static_cast<int32_t>(y);
}

void SetWatermark(const CLI::App& args, PrivateSettings& p) {
  TextWatermark& mark = p.textWatermark;
  // A text watermark starts from fixed defaults (Arial, 72 points, 45 degrees, 60 percent
  // darkness, normal style), which the font, size, angle, darkness and style options below then
  // override; the text also becomes its name.
  if (const auto text = Value(args, "--watermark-text")) {
    SetText(args, "--watermark-text", mark.text);
    SetText(args, "--watermark-text", mark.name);
    mark.faceName.Set(kWatermarkFont);
    mark.fontSize = kWatermarkSize;
    mark.angle = kWatermarkAngle;
    mark.density = kWatermarkDarkness;
    mark.style = 0;
    p.watermarkKind = 0;
  }
  if (const auto file = Value(args, "--watermark-bitmap")) {
    std::error_code error;
    const auto path = std::filesystem::absolute(*file, error);
    // Made absolute so the stored path does not depend on the current directory; is_regular_file
    // refuses directories and missing files.
    if (error || !std::filesystem::is_regular_file(path, error)) {
      Refuse("--watermark-bitmap", *file, "the path of an existing bitmap file");
    }
    const std::u16string wide = Utf8ToUtf16(path.string());
    // Refused at 260 UTF-16 units and beyond, so 259 is the longest path accepted.
    if (wide.size() >= 260) Refuse("--watermark-bitmap", *file, "a path of at most 259 characters");
    p.bitmapWatermarkPath.Set(wide);
    p.watermarkKind = 1;
  }
  // These apply with or without --watermark-text, so they can also adjust a text watermark that
  // came from --settings.
  SetText(args, "--watermark-font", mark.faceName);
  if (const auto v = NumberValue(args, "--watermark-size")) mark.fontSize = static_cast<int16_t>(*v);
  if (const auto v = NumberValue(args, "--watermark-angle")) mark.angle = static_cast<int16_t>(*v);
  if (const auto v = ChoiceValue(args, "--watermark-darkness", kDarkness)) mark.density = static_cast<int16_t>(*v);
  if (const auto v = ChoiceValue(args, "--watermark-style", kStyles)) mark.style = static_cast<int16_t>(*v);
  if (Has(args, "--watermark-first-page")) p.watermarkPages = 2;
  SetWatermarkPlace(args, p);
}

}  // namespace

void AddSettingsOptions(CLI::App& command) {
  // Each helper puts its option in the Settings group of the help; add returns the option so
  // callers can chain checks onto it.
  const auto add = [&](const char* name, const char* type, const char* help) {
    return command.add_option(name)->type_name(type)->description(help)->group("Settings");
  };
  const auto flag = [&](const char* name, const char* help) {
    command.add_flag(name)->description(help)->group("Settings");
  };
  const auto choice = [&](const char* name, const Choices& choices, const char* help) {
    AddChoice(command, name, choices, help)->group("Settings");
  };
  const auto number = [&](const char* name, long min, long max, const char* help) {
    AddNumber(command, name, min, max, help)->group("Settings");
  };
  // WatermarkPlace is both this check and the reader in SetWatermarkPlace, so any text the check
  // accepts can be read later.
  const CLI::Validator place(
      [](std::string& text) -> std::string {
        if (WatermarkPlace(text)) return {};
        return "'" + text + "' is not allowed: it takes X,Y: two whole numbers from 0 to 100 (percent of the page)";
      },
      "");

  add("--settings", "FILE", "start from a settings record file (marvo settings defaults|merge|convert)");
  CLI::Option* paper = add("--paper", "NAME|CODE", "a paper of the printer by name or code (default: the printer's)");
  number("--width", kMinWidth, kMaxWidth, "a custom paper's width in 0.1 mm (with --length)");
  number("--length", kMinLength, kMaxLength, "a custom paper's length in 0.1 mm (with --width)");
  // The number helper does not return its option, so the two are looked up by name to tie them
  // together.
  CLI::Option* width = command.get_option("--width");
  CLI::Option* length = command.get_option("--length");
  // --width and --length must be given together and neither with --paper, which SetPaper relies
  // on.
  width->needs(length)->excludes(paper);
  length->needs(width)->excludes(paper);
  choice("--orientation", kOrientations, "the page's orientation");
  choice("--resolution", kResolutions, "dots per inch");
  number("--copies", 1, 999, "copies of the document");
  flag("--collate", "print the copies one whole document after another");
  flag("--reverse", "print the last page first");
  choice("--duplex", kDuplex, "print on both sides: manual turns the pages over by hand");
  choice("--media", kMedia, "the kind of paper");
  choice("--source", kSources, "the paper source");
  number("--scale", 25, 400, "scale the pages, in percent");
  number("--density", 0, 4, "print density, light to dark");
  flag("--toner-save", "save toner");
  flag("--negative", "print white on black");
  flag("--mirror", "mirror the pages");
  flag("--rotate180", "turn the pages by 180 degrees");
  flag("--poster", "print each page as a 2 x 2 poster");
  choice("--nup", kPagesPerSheet, "pages on each sheet");
  choice("--order", kOrders, "the order of the pages on a sheet");
  choice("--border", kBorders, "the border around each page on a sheet");
  // 32 allows 31 UTF-16 units; the font name's check with 34 allows 33.
  CLI::Option* text = add("--watermark-text", "TEXT", "print a text watermark")->check(TextOfAtMost(32));
  CLI::Option* bitmap =
      add("--watermark-bitmap", "FILE", "print a bitmap watermark")->check(CLI::ExistingFile);
  // One watermark kind per command line, since SetWatermark sets watermarkKind from each of the
  // two options.
  text->excludes(bitmap);
  flag("--watermark-first-page", "the watermark on the first page only");
  add("--watermark-at", "X,Y", "the watermark's centre, in percent of the page")->check(place);
  add("--watermark-font", "NAME", "the watermark's font")->check(TextOfAtMost(34));
  number("--watermark-size", 6, 500, "the watermark's size in points");
  number("--watermark-angle", -360, 360, "the watermark's angle in degrees");
  choice("--watermark-darkness", kDarkness, "the watermark's darkness in percent");
  choice("--watermark-style", kStyles, "the watermark's style");
}

PrintSettings BuildSettings(const CLI::App& args, std::u16string_view driverName, std::span<const uint8_t> printerDefault,
                            const std::vector<PaperEntry>& papers) {
  PrintSettings record;
  InitDefaults(record, driverName);
  // The system paper goes in before the printer's default, so a printer default that names a paper
  // wins over it.
  SetSystemPaper(papers, record.dm);
  if (!printerDefault.empty()) MergeSettings(record, printerDefault);
  if (const auto file = Value(args, "--settings")) {
    const std::vector<uint8_t> bytes = ReadFileBytes(*file);
    const auto header = ReadHeader(bytes);
    // The header's total size must equal the file's: a truncated or padded file, or one that is no
    // record at all, is refused before merging.
    if (!header || header->TotalSize() != bytes.size()) {
      throw std::runtime_error("--settings " + *file + ": is not a settings record (its size does not match its header)");
    }
    if (!MergeSettings(record, std::span<const uint8_t>(bytes))) {
      throw std::runtime_error("--settings " + *file + ": the record's device-mode version is unknown");
    }
    // Without this driver's private part only the public fields count: say so, or a damaged record
    // would silently print with the defaults.
    if (header->driverExtra < 4 || le::U32(bytes, header->size) != kPrivateSignature) {
      std::cerr << "marvo: warning: --settings " << *file
                << ": the record holds no settings of this driver (no \"PRIV\" part); only its paper, copies "
                   "and other public fields are used\n";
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

PrintSettings BuildSettings(const std::vector<std::string>& words, std::u16string_view driverName,
                            std::span<const uint8_t> printerDefault, const std::vector<PaperEntry>& papers) {
  // A separate CLI::App holding only the settings options, so words for any other option are
  // refused.
  CLI::App options("the job's settings");
  AddSettingsOptions(options);
  std::vector<std::string> reversed(words.rbegin(), words.rend());  // CLI11 takes them last first
  try {
    options.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // A bad word here is raised as std::runtime_error, not as a usage error of the command line.
    throw std::runtime_error(e.what());
  }
  return BuildSettings(options, driverName, printerDefault, papers);
}

}  // namespace marvo::cli
