// marvo decode: reads a job stream, checks it and lists what it holds; optionally writes its pages.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "args.h"
#include "base/file_io.h"
#include "command.h"
#include "json.h"
#include "tools/jobstream/records.h"
#include "tools/jobstream/stream_reader.h"

namespace marvo::cli {
namespace {

namespace js = marvo::jobstream;
using marvo::cli::JsonString;

const char* KindName(js::ElementKind kind) {
  switch (kind) {
    case js::ElementKind::Firmware: return "firmware";
    case js::ElementKind::Text: return "text";
    case js::ElementKind::Frame: return "record";
    case js::ElementKind::RasterData: return "raster data";
    case js::ElementKind::RasterEnd: return "raster end";
  }
  return "";
}

const char* VariantName(js::HeaderVariant v) {
  switch (v) {
    case js::HeaderVariant::Normal: return "print";
    case js::HeaderVariant::Query: return "query";
    case js::HeaderVariant::SleepTime: return "sleep time";
  }
  return "";
}

// Writes a page as a binary PBM (1 = black), whole or not at all: through a temporary file that is
// created exclusively under an unguessable name, so a link planted in the folder is never written
// through.
bool WritePbm(const std::filesystem::path& path, const js::Page& page, std::string& error) {
  const std::string header = "P4\n" + std::to_string(page.lineWidth) + ' ' + std::to_string(page.height) + '\n';
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), page.bitmap.begin(), page.bitmap.end());
  if (const auto why = TryWriteFileAtomically(path, bytes, Durability::Unsynced)) {
    error = "cannot write " + path.string() + ": " + *why;
    return false;
  }
  return true;
}

class DecodeListing : public js::StreamListener {
 public:
  DecodeListing(bool json, std::optional<std::filesystem::path> pagesDir) : json_(json), pagesDir_(std::move(pagesDir)) {}

  void OnElement(const js::Element& e) override {
    if (json_) {
      std::ostringstream o;
      o << "{\"offset\": " << e.offset << ", \"kind\": " << JsonString(KindName(e.kind)) << ", \"length\": " << e.length;
      if (e.kind == js::ElementKind::Frame) o << ", \"command\": " << int{e.command};
      o << ", \"label\": " << JsonString(e.label);
      if (!e.text.empty()) o << ", \"text\": " << JsonString(e.text);
      for (const auto& [name, value] : e.fields) o << ", " << JsonString(name) << ": " << value;
      o << '}';
      elements_.push_back(o.str());
      return;
    }
    std::cout << "byte " << e.offset << ": ";
    if (e.kind == js::ElementKind::Text) {
      std::cout << "text \"" << js::PrintableText(e.text) << "\"";
    } else if (e.kind == js::ElementKind::Frame) {
      std::cout << e.label;
      for (const auto& [name, value] : e.fields) std::cout << ' ' << name << '=' << value;
    } else {
      std::cout << e.label << ", " << e.length << " bytes";
    }
    std::cout << '\n';
  }

  void OnPage(const js::Page& page) override {
    std::string file;
    if (pagesDir_ && page.hasRaster) {
      char name[32];
      std::snprintf(name, sizeof name, "page-%03u.pbm", page.index);
      if (!WritePbm(*pagesDir_ / name, page, writeError_)) return;
      file = (*pagesDir_ / name).string();
    }
    const auto dpi = page.setup ? std::to_string(page.setup->xDpi) + " x " + std::to_string(page.setup->yDpi) : "";
    if (json_) {
      std::ostringstream o;
      o << "{\"page\": " << page.index << ", \"offset\": " << page.offset << ", \"raster\": " << (page.hasRaster ? "true" : "false")
        << ", \"blank\": " << (page.blank ? "true" : "false") << ", \"width\": " << page.width
        << ", \"height\": " << page.height << ", \"lineWidth\": " << page.lineWidth << ", \"dataBytes\": " << page.dataLength
        << ", \"checksum\": " << page.checksum << ", \"coverage\": " << page.coverage
        << ", \"blackPixels\": " << page.BlackPixels();
      if (page.setup) {
        o << ", \"xdpi\": " << page.setup->xDpi << ", \"ydpi\": " << page.setup->yDpi << ", \"copies\": " << page.setup->copies
          << ", \"paper\": " << int{page.setup->paperCode} << ", \"pageNumber\": " << page.setup->pageNumber;
      }
      if (!file.empty()) o << ", \"file\": " << JsonString(file);
      o << '}';
      pages_.push_back(o.str());
      return;
    }
    std::cout << "page " << page.index << ": ";
    if (page.hasRaster) {
      std::cout << page.width << " x " << page.height << " pixels (lines of " << page.lineWidth << ")";
    } else {
      std::cout << "no raster";
    }
    if (page.setup) {
      std::cout << ", " << dpi << " dpi, " << page.setup->copies << (page.setup->copies == 1 ? " copy" : " copies")
                << ", paper " << int{page.setup->paperCode} << ", page number " << page.setup->pageNumber;
    }
    std::cout << ", coverage " << page.coverage << (page.blank ? ", blank" : "");
    if (!file.empty()) std::cout << " -> " << file;
    std::cout << '\n';
  }

  void OnJobEnd(const js::Job& job) override {
    if (json_) {
      std::ostringstream o;
      o << "{\"offset\": " << job.offset << ", \"kind\": " << JsonString(VariantName(job.variant))
        << ", \"firmwareBytes\": " << job.firmwareBytes << ", \"pages\": " << job.pages << '}';
      jobs_.push_back(o.str());
      return;
    }
    std::cout << "job end: " << VariantName(job.variant) << " job, " << job.pages << (job.pages == 1 ? " page" : " pages")
              << '\n';
  }

  void PrintJson() const {
    const auto list = [](const std::vector<std::string>& items) {
      std::string out = "[";
      for (size_t i = 0; i < items.size(); ++i) out += (i ? ",\n    " : "\n    ") + items[i];
      return out + (items.empty() ? "]" : "\n  ]");
    };
    std::cout << "{\n  \"jobs\": " << list(jobs_) << ",\n  \"pages\": " << list(pages_) << ",\n  \"elements\": "
              << list(elements_) << "\n}\n";
  }

  const std::string& WriteError() const { return writeError_; }

 private:
  bool json_;
  std::optional<std::filesystem::path> pagesDir_;
  std::vector<std::string> elements_;
  std::vector<std::string> pages_;
  std::vector<std::string> jobs_;
  std::string writeError_;
};

constexpr std::string_view kUsage = "decode FILE [--pages DIR] [--json]";

int RunDecode(std::span<const std::string> words) {
  Args args(words, {"--pages"}, {"--json"});
  if (!args.Error().empty()) return Fail(args.Error());
  if (args.Positional().size() != 1) return Usage(kUsage);
  const std::string& file = args.Positional()[0];
  if (const auto failure = CheckRegularFile(file)) return Fail(file + ": " + failure->reason);
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail("cannot open " + file);

  std::optional<std::filesystem::path> pagesDir;
  if (auto dir = args.Value("--pages")) {
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec || !std::filesystem::is_directory(*dir)) return Fail("cannot create the folder " + *dir);
    pagesDir = *dir;
  }

  DecodeListing listing(args.Has("--json"), pagesDir);
  js::StreamReader reader(listing);
  std::vector<char> chunk(1 << 16);
  bool ok = true;
  while (ok && in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    ok = reader.Feed(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk.data()), got)) &&
         listing.WriteError().empty();
  }
  if (in.bad()) return Fail("cannot read " + file);
  if (ok) ok = reader.Finish();
  if (!listing.WriteError().empty()) return Fail(listing.WriteError());
  if (args.Has("--json")) listing.PrintJson();
  if (!ok) return Fail(file + ": " + reader.Error()->Describe());
  if (reader.JobsCompleted() == 0) return Fail(file + ": the stream holds no job");
  return 0;
}

Registrar reg({"decode", kUsage,
               "checks a job stream and lists its records and pages; --pages writes each page as PBM", &RunDecode});

}  // namespace
}  // namespace marvo::cli
