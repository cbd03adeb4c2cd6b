#include "tools/inputs/ghostscript.h"

#include <ghostscript/gdevdsp.h>
#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <new>
#include <span>
#include <vector>

#include "platform/gdi/engine.h"

namespace marvo::inputs {

struct Ghostscript::Render {
  Render(const RECTL& wanted, size_t bytes, const StripSink& to, std::span<uint8_t> memory)
      : region(wanted), stripBytes(bytes), sink(to), buffer(memory) {}
  RECTL region;
  size_t stripBytes;
  const StripSink& sink;
  bool started = false;
  bool sinkFailed = false;
  RECTL area{};
  LONG next = 0;    // the first line not yet handed out
  RECTL pending{};  // the strip Ghostscript is rendering, delivered when it asks for the next
  size_t stride = 0;
  LONG lines = 0;
  std::span<uint8_t> buffer;  // whole lines of the page

  // Hands the strip's part of the region to the sink.
  bool Deliver(const RECTL& strip) {
    sinkFailed = !sink(buffer.data() + strip.left, stride, strip);
    return !sinkFailed;
  }
};

namespace {

// 8-bit grey, top line first, one byte a pixel.
constexpr unsigned kDisplayFormat = unsigned{DISPLAY_COLORS_GRAY} | unsigned{DISPLAY_ALPHA_NONE} |
                                    unsigned{DISPLAY_DEPTH_8} | unsigned{DISPLAY_BIGENDIAN} |
                                    unsigned{DISPLAY_TOPFIRST} | unsigned{DISPLAY_CHUNKY};

int Ignore(void*, void*) { return 0; }
int IgnoreSize(void*, void*, int, int, int, unsigned, unsigned char*) { return 0; }
int IgnorePage(void*, void*, int, int) { return 0; }
// Refusing the page bitmap puts the device in rectangle-request mode: it renders only what we ask
// for, into our memory, so a page never needs to exist whole in grey.
void* NoPageBitmap(void*, void*, size_t) { return nullptr; }
int NoFree(void*, void*, void*) { return 0; }

std::weak_ptr<Ghostscript>& SharedSlot() {
  static std::weak_ptr<Ghostscript> slot;
  return slot;
}

// A file name as a PostScript hexadecimal string: no character of the name can end the string.
std::string HexString(const std::string& text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex = "<";
  for (unsigned char c : text) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex + ">";
}

// A file name as a permitted path: Ghostscript reads '*', '?' and '\' in permitted paths as
// patterns and escapes, so they are escaped to stand for themselves.
std::string LiteralPathPattern(const std::string& path) {
  std::string pattern;
  for (char c : path) {
    if (c == '*' || c == '?' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// A line the interpreter printed without its "**** Error:" banner and surrounding blanks.
std::string_view Stripped(std::string_view line) {
  const auto trim = [](std::string_view text, std::string_view blanks) {
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::string_view();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
  };
  line = trim(line, " *\t\r");
  // Its name and version before the message, or a line of its own.
  if (line.starts_with("GPL Ghostscript")) {
    const size_t colon = line.find(':');
    line = colon == std::string_view::npos ? std::string_view() : trim(line.substr(colon + 1), " \t");
  }
  if (line.starts_with("Error:")) line = trim(line.substr(6), " \t");
  return line;
}

// The interpreter's error names in words, for the line that reports an error ("/undefined in ...").
std::string_view ErrorNameWords(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"undefined", "the page uses an operator or resource that does not exist"},
      {"stackoverflow", "the page's content is nested too deeply"},
      {"execstackoverflow", "the page's content is nested too deeply"},
      {"dictstackoverflow", "the page's content is nested too deeply"},
      {"VMerror", "the page needs more memory than there is"},
      {"limitcheck", "the page exceeds a limit of the PDF reader"},
      {"ioerror", "the document could not be read"},
      {"invalidfont", "a font of the page is damaged"},
      {"syntaxerror", "the page's content is damaged"},
      {"typecheck", "the page's content is damaged"},
      {"rangecheck", "the page's content is damaged"},
      {"stackunderflow", "the page's content is damaged"},
      {"undefinedresult", "the page's content is damaged"},
      {"invalidaccess", "the page's content is damaged"},
  };
  for (const auto& [known, words] : kWords)
    if (name == known) return words;
  return {};
}

}  // namespace

std::string InterpreterMessage(const std::string& printed) {
  std::vector<std::string> lines;
  bool inDump = false;
  for (size_t start = 0; start < printed.size();) {
    const size_t end = std::min(printed.find('\n', start), printed.size());
    const std::string_view raw = std::string_view(printed).substr(start, end - start);
    start = end + 1;
    // "Operand stack:", "Execution stack:", "Dictionary stack:" each head indented lines of dump,
    // which ends with a few lines about the interpreter's state.
    const std::string_view bare = Stripped(raw);
    if (bare.ends_with("stack:")) {
      inDump = true;
      continue;
    }
    if (inDump && (raw.starts_with(" ") || raw.starts_with("\t") || bare.starts_with("Current allocation mode") ||
                   bare.starts_with("Current file position") || bare.starts_with("Last OS error"))) {
      continue;
    }
    inDump = false;
    std::string line(bare);
    // "/undefined in --run--": the error's name, and the operator it happened in.
    if (line.starts_with("/")) {
      const std::string_view name = std::string_view(line).substr(1, line.find(' ') - 1);
      if (const std::string_view words = ErrorNameWords(name); !words.empty()) line = std::string(words);
    }
    const bool repeated = std::find(lines.begin(), lines.end(), line) != lines.end();
    // "Unrecoverable error, exit code 1": how the gs program ends after an error, said above.
    if (line.empty() || line == "Output may be incorrect." || line.starts_with("Unrecoverable error") || repeated)
      continue;
    lines.push_back(std::move(line));
  }
  std::string joined;
  for (const std::string& line : lines) (joined += joined.empty() ? "" : "; ") += line;
  return joined;
}

// The display device's and the interpreter's C callbacks; `handle` is the Ghostscript object.
struct Callbacks {
  static int OnCallout(void*, void* handle, const char* deviceName, int id, int size, void* data) {
    if (deviceName == nullptr || std::string_view(deviceName) != "display" || id != DISPLAY_CALLOUT_GET_CALLBACK ||
        size < static_cast<int>(sizeof(gs_display_get_callback_t))) {
      return -1;  // not ours to answer
    }
    auto* answer = static_cast<gs_display_get_callback_t*>(data);
    answer->callback = Display();
    answer->caller_handle = handle;
    return 0;
  }

  static int OnStdout(void* handle, const char* text, int length) {
    static_cast<Ghostscript*>(handle)->out_.append(text, static_cast<size_t>(std::max(0, length)));
    return length;
  }

  static int OnStderr(void* handle, const char* text, int length) {
    static_cast<Ghostscript*>(handle)->err_.append(text, static_cast<size_t>(std::max(0, length)));
    return length;
  }

  static int OnPresize(void* handle, void*, int width, int height, int, unsigned int) {
    static_cast<Ghostscript*>(handle)->pageSize_ = {width, height};
    return 0;
  }

  static int OnRectangleRequest(void* handle, void*, void** memory, int* ox, int* oy, int* raster,
                                int* planeRaster, int* x, int* y, int* w, int* h) {
    auto& gs = *static_cast<Ghostscript*>(handle);
    *w = *h = 0;
    Ghostscript::Render* r = gs.render_;
    if (r == nullptr) return 0;  // a page shown outside a render: nothing of it is wanted
    if (!r->started) {
      r->started = true;
      r->area = gdi::Intersect(r->region, {0, 0, gs.pageSize_.cx, gs.pageSize_.cy});
      r->next = r->area.top;
      if (gdi::IsEmpty(r->area)) return 0;
      // Whole lines are asked for: the device renders its bands across the page's width.
      r->stride = (static_cast<size_t>(gs.pageSize_.cx) + 7) / 8 * 8;
      r->lines = static_cast<LONG>(std::clamp<size_t>(r->stripBytes / r->stride, 1, r->area.bottom - r->area.top));
      if (r->stride * static_cast<size_t>(r->lines) > r->buffer.size()) return gs_error_limitcheck;  // too wide
    } else if (!gdi::IsEmpty(r->pending)) {
      const RECTL done = r->pending;
      r->pending = {};
      if (!r->Deliver(done)) return gs_error_ioerror;
    }
    if (gdi::IsEmpty(r->area) || r->next >= r->area.bottom) return 0;
    const LONG lines = std::min(r->lines, r->area.bottom - r->next);
    r->pending = {r->area.left, r->next, r->area.right, r->next + lines};
    r->next += lines;
    *memory = r->buffer.data();
    *ox = *x = 0;
    *oy = *y = r->pending.top;
    *raster = static_cast<int>(r->stride);
    *planeRaster = 0;
    *w = gs.pageSize_.cx;
    *h = lines;
    return 0;
  }

  static display_callback* Display() {
    static display_callback callbacks = [] {
      display_callback c{};
      c.size = sizeof(display_callback);
      c.version_major = DISPLAY_VERSION_MAJOR;
      c.version_minor = DISPLAY_VERSION_MINOR;
      c.display_open = Ignore;
      c.display_preclose = Ignore;
      c.display_close = Ignore;
      c.display_presize = OnPresize;
      c.display_size = IgnoreSize;
      c.display_sync = Ignore;
      c.display_page = IgnorePage;
      c.display_memalloc = NoPageBitmap;
      c.display_memfree = NoFree;
      c.display_rectangle_request = OnRectangleRequest;
      return c;
    }();
    return &callbacks;
  }
};

std::shared_ptr<Ghostscript> Ghostscript::Shared(std::string* error) {
  if (auto existing = SharedSlot().lock()) return existing;
  std::shared_ptr<Ghostscript> gs(new Ghostscript());
  if (!gs->Start(error)) return nullptr;
  SharedSlot() = gs;
  return gs;
}

Ghostscript::~Ghostscript() { Stop(); }

bool Ghostscript::Start(std::string* error) {
  if (gsapi_new_instance(&instance_, this) < 0) {
    instance_ = nullptr;
    *error = "cannot start Ghostscript (is another interpreter running in this process?)";
    return false;
  }
  gsapi_set_stdio_with_handle(instance_, nullptr, Callbacks::OnStdout, Callbacks::OnStderr, this);
  gsapi_register_callout(instance_, Callbacks::OnCallout, this);
  gsapi_set_arg_encoding(instance_, GS_ARG_ENCODING_UTF8);
  const std::string format = "-dDisplayFormat=" + std::to_string(kDisplayFormat);
  // Crisp edges: the device's screen, not anti-aliasing, makes the greys. Pages are shown as
  // their crop box shows them, as viewers do.
  const char* args[] = {"marvo", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOPROMPT", "-sDEVICE=display",
                        format.c_str(), "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1", "-dUseCropBox"};
  out_.clear();
  err_.clear();
  const int code = gsapi_init_with_args(instance_, static_cast<int>(std::size(args)), const_cast<char**>(args));
  if (code < 0 && code != gs_error_Quit) {
    *error = "cannot start Ghostscript: " + (err_.empty() ? "error " + std::to_string(code) : InterpreterMessage(err_));
    Stop();
    return false;
  }
  dpiX_ = dpiY_ = 0;  // the render child sets each page's
  return true;
}

void Ghostscript::Stop() {
  pages_.Stop();
  if (!instance_) return;
  gsapi_exit(instance_);
  gsapi_delete_instance(instance_);
  instance_ = nullptr;
  openFile_.clear();
}

bool Ghostscript::Run(const std::string& code, std::string* error) {
  pages_.Stop();  // the page child started from the interpreter as it stood before this
  if (!instance_ && !Start(error)) return false;
  out_.clear();
  err_.clear();
  int exitCode = 0;
  const int result = gsapi_run_string(instance_, code.c_str(), 0, &exitCode);
  if (result >= 0) return true;
  const std::string said = InterpreterMessage(err_ + out_);
  *error = said.empty() ? "Ghostscript error " + std::to_string(result) : said;
  // The interpreter's state after an error is not worth trusting: the next use starts afresh.
  Stop();
  return false;
}

bool Ghostscript::Open(const std::string& file, std::string* error) {
  const std::string path = std::filesystem::absolute(file).string();
  if (instance_ && openFile_ == path) return true;
  if (instance_ && !openFile_.empty()) {
    openFile_.clear();
    if (!Run("runpdfend", error)) return false;
  }
  if (!instance_ && !Start(error)) return false;
  gsapi_add_control_path(instance_, GS_PERMIT_FILE_READING, LiteralPathPattern(path).c_str());
  std::string why;
  if (!Run(HexString(path) + " (r) file runpdfbegin", &why)) {
    *error = file + ": not a readable PDF document (" + why + ")";
    return false;
  }
  openFile_ = path;
  dpiX_ = dpiY_ = 0;  // opening a document restores the page device's default resolution
  return true;
}

int Ghostscript::PageCount(const std::string& file, std::string* error) {
  if (!Open(file, error)) return -1;
  const std::string problems = InterpreterMessage(err_ + out_);  // what reading the document's structure said
  std::string why;
  if (!Run("pdfpagecount = flush", &why)) {
    *error = file + ": not a readable PDF document (" + why + ")";
    return -1;
  }
  int count = 0;
  std::string text = out_;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (std::from_chars(text.data(), text.data() + text.size(), count).ec != std::errc() || count <= 0) {
    if (problems.empty()) {
      *error = file + ": the PDF document has no pages";
    } else if (problems.find("password") != std::string::npos) {
      *error = file + ": the PDF document is protected by a password";
    } else {
      *error = file + ": not a readable PDF document (" + problems + ")";
    }
    return -1;
  }
  return count;
}

std::vector<PageSize> Ghostscript::PageSizes(const std::string& file) {
  std::string why;
  if (!Open(file, &why)) return {};
  // For each page a line "page= WIDTH HEIGHT QUADRANT": the box the interpreter shows (the crop
  // box within the media box, as it chooses it where it can say), times its user unit, and its
  // /Rotate in quarter turns. A page it cannot read gives a line of zeros.
  static constexpr char kSizes[] =
      "1 1 pdfpagecount { pdfgetpage dup null eq { pop (page= 0 0 0) = } {"
      "  /newpdf_get_any_box where { pop dup newpdf_get_any_box exch pop } {"
      "    dup /CropBox .knownget not { dup /MediaBox .knownget not { [0 0 0 0] } if } if } ifelse"
      "  aload pop 3 -1 roll sub abs 3 1 roll exch sub abs exch"
      "  2 index /UserUnit .knownget { dup 3 1 roll mul 3 1 roll mul exch } if"
      "  (page= ) print exch =only ( ) print =only ( ) print"
      "  /Rotate .knownget not { 0 } if cvi 90 idiv 4 mod 4 add 4 mod =  } ifelse } for flush";
  if (!Run(kSizes, &why)) return {};
  std::vector<PageSize> sizes;
  for (size_t start = 0; start < out_.size();) {
    const size_t end = std::min(out_.find('\n', start), out_.size());
    const std::string_view line = std::string_view(out_).substr(start, end - start);
    start = end + 1;
    if (!line.starts_with("page= ")) continue;  // what the interpreter warned of on the way
    double width = 0, height = 0;
    int quadrant = 0;
    if (std::sscanf(std::string(line.substr(6)).c_str(), "%lf %lf %d", &width, &height, &quadrant) != 3) return {};
    if (quadrant % 2 != 0) std::swap(width, height);
    sizes.push_back({width, height});
  }
  return sizes;
}

ChildRender Ghostscript::RenderInChild(const PageRequest& request, std::span<uint8_t> memory,
                                      const StripChannel& channel) {
  const StripSink send = [&](const uint8_t*, size_t stride, const RECTL& area) { return channel.Send(area, stride); };
  Render r(request.region, request.stripBytes, send, memory);
  render_ = &r;
  out_.clear();
  err_.clear();
  int exitCode = 0;
  std::string code;
  // The resolution stays with the page device from page to page; pages set only their size.
  if (request.dpiX != dpiX_ || request.dpiY != dpiY_) {
    code = "<< /HWResolution [" + std::to_string(request.dpiX) + " " + std::to_string(request.dpiY) +
           "] >> setpagedevice ";
    dpiX_ = request.dpiX;
    dpiY_ = request.dpiY;
  }
  code += std::to_string(request.page) + " pdfgetpage ";
  // The interpreter sets the page up from its /Rotate: a turn of our own adds to it.
  if (request.quarterTurns != 0)
    code += "dup /Rotate 2 copy .knownget not { 0 } if " + std::to_string(request.quarterTurns * 90) + " add put ";
  code += "pdfshowpage";
  const bool ran = gsapi_run_string(instance_, code.c_str(), 0, &exitCode) >= 0;
  render_ = nullptr;
  // Ghostscript says a strip is done by asking for the next one; should it stop without asking,
  // the last strip is complete all the same.
  const bool delivered = !ran || r.sinkFailed || gdi::IsEmpty(r.pending) || r.Deliver(r.pending);
  return {ran && r.started && !r.sinkFailed && delivered, InterpreterMessage(err_ + out_)};
}

bool Ghostscript::RenderPage(const std::string& file, int page, const FittedPage& how, const RECTL& region,
                             size_t stripBytes, std::chrono::seconds limit, const StripSink& sink,
                             std::string* message) {
  message->clear();
  if (!Open(file, message)) return false;
  const auto take = [&](std::span<const uint8_t> memory, const RECTL& area, size_t stride) {
    const size_t lines = static_cast<size_t>(area.bottom - area.top);
    if (area.left < 0 || area.right < area.left || stride * lines > memory.size()) return false;
    return sink(memory.data() + area.left, stride, area);
  };
  // Strips of at most `stripBytes`, or of one line however wide the page.
  const size_t memoryBytes = stripBytes + (size_t{1} << 24);
  const PageResult result = pages_.Render({page, how.quarterTurns, how.dpiX, how.dpiY, region, stripBytes}, memoryBytes, limit, take);
  const std::string where = "page " + std::to_string(page);
  const std::string& said = result.message;
  switch (result.outcome) {
    case PageOutcome::kRendered:
      if (!said.empty()) *message = where + " may be incomplete: " + said;
      return true;
    case PageOutcome::kFailed:
    case PageOutcome::kCrashed:
      *message = where + " cannot be rendered" + (said.empty() ? "" : " (" + said + ")");
      return false;
    case PageOutcome::kSinkFailed:
      return false;  // the sink said why
    case PageOutcome::kTimedOut:
      *message = where + " was stopped: it took longer than the time limit of " + std::to_string(limit.count()) +
                 " s a page (MARVO_PAGE_TIME_LIMIT)";
      return false;
  }
  return false;
}

}  // namespace marvo::inputs
