#include "tools/inputs/postscript.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/ipc/process.h"
#include "tools/inputs/ghostscript.h"

namespace marvo::inputs {

PostScriptKind PostScriptKindOf(std::span<const uint8_t> head) {
  static constexpr uint8_t kDosEps[] = {0xC5, 0xD0, 0xD3, 0xC6};
  if (head.size() >= 4 && std::equal(std::begin(kDosEps), std::end(kDosEps), head.begin())) return PostScriptKind::kEps;
  const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  if (!text.starts_with("%!PS")) return PostScriptKind::kNone;
  // The first line names the EPS conventions: "%!PS-Adobe-3.0 EPSF-3.0".
  const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  return line.find(" EPSF-") != std::string_view::npos ? PostScriptKind::kEps : PostScriptKind::kPostScript;
}

PostScriptKind PostScriptKindOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> head(256);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return PostScriptKindOf(head);
}

std::optional<std::filesystem::path> ConvertPostScript(const std::filesystem::path& file, PostScriptKind kind,
                                                       const std::filesystem::path& folder,
                                                       std::chrono::seconds limit, std::string* error) {
  const std::filesystem::path pdf = folder / "document.pdf";
  // env sets Ghostscript's folder for temporary files; no shell reads any of the words.
  std::vector<std::string> argv = {"env",       "TMPDIR=" + folder.string(), "gs",         "-q",
                                   "-dSAFER",   "-dBATCH",                   "-dNOPAUSE",  "-dNOPROMPT",
                                   "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf.string()};
  // An EPS file's page is its bounding box; a DOS EPS binary file is read for its PostScript part.
  if (kind == PostScriptKind::kEps) argv.push_back("-dEPSCrop");
  // "-f" ends the options: the file's name is a name, whatever it starts with.
  argv.insert(argv.end(), {"-f", file.string()});
  const platform::CommandResult run = platform::RunAndWait(argv, limit);
  if (run.timedOut) {
    *error = file.string() + ": converting the PostScript document was stopped: it took longer than the time limit of " +
             std::to_string(limit.count()) + " s (MARVO_PAGE_TIME_LIMIT)";
    return std::nullopt;
  }
  if (run.exitCode == 127) {
    *error = file.string() + ": PostScript needs Ghostscript's program gs, which is not installed (Debian: ghostscript)";
    return std::nullopt;
  }
  if (run.exitCode != 0) {
    const std::string said = InterpreterMessage(run.output);
    *error = file.string() + ": not a readable PostScript document" + (said.empty() ? "" : " (" + said + ")");
    return std::nullopt;
  }
  return pdf;
}

}  // namespace marvo::inputs
