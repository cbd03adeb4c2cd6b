#pragma once
// PostScript and EPS documents. They are printed as PDF: Ghostscript's own program converts a
// document once into a private temporary PDF file, which then prints like any PDF (fitted, by page
// ranges, page by page under the time limit). The conversion runs in a process of its own, with
// no shell, because this process's interpreter (one a process) may hold a document open, and
// because a program that never ends is stopped by killing it.
#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace marvo::inputs {

enum class PostScriptKind {
  kNone,
  kPostScript,  // "%!PS"
  kEps,         // "%!PS-Adobe-N.N EPSF-N.N", or a DOS EPS binary file holding one
};

// What a file's first bytes say it is.
PostScriptKind PostScriptKindOf(std::span<const uint8_t> head);
// What the file's first bytes say it is; kNone when it cannot be read.
PostScriptKind PostScriptKindOf(const std::filesystem::path& file);

// Converts the PostScript or EPS `file` into a PDF file in `folder`, which also takes Ghostscript's
// own temporary files (a program stopped at the time limit leaves them behind): the PDF file's
// path. An EPS file becomes one page of its bounding box's size. Nothing, with `error` saying why
// (naming the file), when Ghostscript cannot run, fails, or takes longer than `limit`.
std::optional<std::filesystem::path> ConvertPostScript(const std::filesystem::path& file, PostScriptKind kind,
                                                       const std::filesystem::path& folder,
                                                       std::chrono::seconds limit, std::string* error);

}  // namespace marvo::inputs
