// marvo decode: reads a job stream, checks it and lists what it holds; optionally writes its pages.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "base/file_io.h"
#include "command.h"
#include "json.h"
#include "tools/jobstream/records.h"
#include "tools/jobstream/stream_reader.h"

namespace marvo::cli {
namespace {

namespace js = marvo::jobstream;

// Gives the "kind" label of the JSON listing; a value outside the enum falls through to an empty
// string.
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

// Names the job variant for the job-end lines and the JSON "kind"; an unlisted value gives an
// empty string.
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
  // The PBM width is the page's lineWidth, not its width, and the bitmap bytes follow the header
  // unchanged; lineWidth 8 and height 2 give the header "P4\n8 2\n".
  const std::string header = "P4\n" + std::to_string(page.lineWidth) + ' ' + std::to_string(page.height) + '\n';
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), page.bitmap.begin(), page.bitmap.end());
  // A returned reason means the write failed; the reason is kept in `error` for the caller.
  if (const auto why = TryWriteFileAtomically(path, bytes, Durability::Unsynced)) {
    error = "cannot write " + path.string() + ": " + *why;
    return false;
  }
  return true;
}

// Receives elements, pages and job ends from the StreamReader as RunDecode feeds it. In text mode
// it prints each one at once; in JSON mode it collects them into three arrays that PrintJson
// writes once the stream has been read.
class DecodeListing : public js::StreamListener {
 public:
  DecodeListing(bool json, std::optional<std::filesystem::path> pagesDir) : json_(json), pagesDir_(std::move(pagesDir)) {}

  void OnElement(const js::Element& e) override {
    if (json_) {
      Json element = {{"offset", e.offset}, {"kind", KindName(e.kind)}, {"length", e.length}};
      // Only records carry a command number, so the key is absent for text, firmware and raster
      // elements.
      if (e.kind == js::ElementKind::Frame) element["command"] = int{e.command};
      element["label"] = e.label;
      if (!e.text.empty()) element["text"] = e.text;
      for (const auto& [name, value] : e.fields) element[name] = value;
      elements_.push_back(std::move(element));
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

  // The page file is written before the page is listed so that the listing can name it; a failed
  // write returns without listing the page and leaves its reason in writeError_, which RunDecode
  // checks after each Feed.
  void OnPage(const js::Page& page) override {
    std::string file;
    if (pagesDir_ && page.hasRaster) {
      char name[32];
      // %03u pads to three digits, so index 1 gives page-001.pbm and index 1234 gives
      // page-1234.pbm; 32 bytes hold any 32-bit index.
      std::snprintf(name, sizeof name, "page-%03u.pbm", page.index);
      if (!WritePbm(*pagesDir_ / name, page, writeError_)) return;
      file = (*pagesDir_ / name).string();
    }
    // Empty when the page has no setup record; it is used only by the text output, which also
    // checks setup.
    const auto dpi = page.setup ? std::to_string(page.setup->xDpi) + " x " + std::to_string(page.setup->yDpi) : "";
    if (json_) {
      Json entry = {{"page", page.index},         {"offset", page.offset},       {"raster", page.hasRaster},
                    {"blank", page.blank},         {"width", page.width},         {"height", page.height},
                    {"lineWidth", page.lineWidth}, {"dataBytes", page.dataLength}, {"checksum", page.checksum},
                    {"coverage", page.coverage},   {"blackPixels", page.BlackPixels()}};
      if (page.setup) {
        entry["xdpi"] = page.setup->xDpi;
        entry["ydpi"] = page.setup->yDpi;
        entry["copies"] = page.setup->copies;
        entry["paper"] = int{page.setup->paperCode};
        entry["pageNumber"] = page.setup->pageNumber;
      }
      if (!file.empty()) entry["file"] = file;
      pages_.push_back(std::move(entry));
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

  // One entry or line for each job the reader completes, with its variant and page count.
  void OnJobEnd(const js::Job& job) override {
    if (json_) {
      jobs_.push_back({{"offset", job.offset},
                       {"kind", VariantName(job.variant)},
                       {"firmwareBytes", job.firmwareBytes},
                       {"pages", job.pages}});
      return;
    }
    std::cout << "job end: " << VariantName(job.variant) << " job, " << job.pages << (job.pages == 1 ? " page" : " pages")
              << '\n';
  }

  // Called once at the end, so the JSON is a single document holding all jobs, pages and elements.
  void PrintJson() const { WriteJson(std::cout, {{"jobs", jobs_}, {"pages", pages_}, {"elements", elements_}}); }

  const std::string& WriteError() const { return writeError_; }

 private:
  // json_ chooses between collecting and printing at once; pagesDir_ is set only with --pages.
  bool json_;
  std::optional<std::filesystem::path> pagesDir_;
  Json elements_ = Json::array();
  Json pages_ = Json::array();
  Json jobs_ = Json::array();
  // Set by a failed page write; RunDecode stops feeding the reader once it is not empty.
  std::string writeError_;
};

struct Options {
  std::string file;
  std::string pages;
  bool json = false;
};

int RunDecode(const Options& o) {
  const std::string& file = o.file;
  // The path is checked before opening, so that something other than a regular file is refused
  // with its reason.
  if (const auto failure = CheckRegularFile(file)) return Fail(file + ": " + failure->reason);
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail("cannot open " + file + ": " + std::strerror(errno));

  std::optional<std::filesystem::path> pagesDir;
  if (!o.pages.empty()) {
    std::error_code ec;
    // create_directories accepts a folder that is already there; the is_directory check then fails
    // when the path names an existing file.
    std::filesystem::create_directories(o.pages, ec);
    if (ec || !std::filesystem::is_directory(o.pages)) {
      return Fail("cannot create the folder " + o.pages + (ec ? ": " + ec.message() : ""));
    }
    pagesDir = o.pages;
  }

  DecodeListing listing(o.json, pagesDir);
  js::StreamReader reader(listing);
  // Reading in 64 KiB chunks keeps memory use flat for a file of any size, and the reader gets
  // each chunk in order.
  std::vector<char> chunk(1 << 16);
  bool ok = true;
  while (ok && in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<size_t>(in.gcount());
    // A read that gets no bytes means the end of the file.
    if (got == 0) break;
    // Feeding stops on the first stream error or page write failure.
    ok = reader.Feed(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk.data()), got)) &&
         listing.WriteError().empty();
  }
  // bad() reports a real read error; the short read at the end of the file only sets eof and fail.
  if (in.bad()) return Fail("cannot read " + file);
  // The stream's end is checked only when every chunk was accepted.
  if (ok) ok = reader.Finish();
  // A write error is reported before any JSON is printed, so no listing appears for a run whose
  // pages were not all written.
  if (!listing.WriteError().empty()) return Fail(listing.WriteError());
  // The JSON listing is printed even for a stream with an error, showing everything read before
  // the error is reported.
  if (o.json) listing.PrintJson();
  if (!ok) return Fail(file + ": " + reader.Error()->Describe());
  // A stream that reads without error but completes no job still fails.
  if (reader.JobsCompleted() == 0) return Fail(file + ": the stream holds no job");
  return 0;
}

Action Define(CLI::App& command) {
  auto o = std::make_shared<Options>();
  command.add_option("FILE", o->file, "the job stream to read")->required();
  command.add_option("--pages", o->pages, "write each page as a PBM image (page-001.pbm, ...) into DIR")
      ->type_name("DIR");
  command.add_flag("--json", o->json, "list the jobs, pages and records as JSON");
  return [o] { return RunDecode(*o); };
}

Registrar reg({"decode", "check a job stream and list its records and pages; --pages writes each page as PBM",
               &Define});

}  // namespace
}  // namespace marvo::cli
