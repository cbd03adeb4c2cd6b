// Writes the files of the installation medium that the programs' own tables define, so that they
// always match the built-in texts: the English text tables of the installer ("setup.dat"), the
// uninstaller ("unsetup.dat") and the settings pages ("Marvoui.dat"), and the uninstaller's icon;
// and the guides of the "Document" folder, set as PDF from the language's guide texts.
//   write_medium_files LANGUAGE_FOLDER [GUIDES_FOLDER]
#include <cairo-pdf.h>
#include <cairo.h>

#include <fstream>
#include <sstream>
#include <iostream>
#include <span>

#include "base/utf16.h"
#include "common/text_table.h"
#include "platform/dialog/image.h"
#include "setup/setup_texts.h"
#include "ui/ui_text.h"
#include "unsetup/removal.h"

namespace {

namespace fs = std::filesystem;

bool WriteTable(const fs::path& file, std::string_view section, std::span<const marvo::text::TextDefault> texts) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::trunc);
  out << "; Generated from the program's built-in texts; a translation replaces the values.\n";
  out << '[' << section << "]\n";
  for (const auto& t : texts) {
    // A line break in a text is written as the two characters the lookup turns back into one.
    std::string text = marvo::Utf16ToUtf8(t.text);
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\n");
    out << marvo::Utf16ToUtf8(t.key) << '=' << text << '\n';
  }
  return static_cast<bool>(out.flush());
}

// A printer with a red cross: the uninstaller's icon, as an icon file holding one PNG picture.
bool WriteIcon(const fs::path& file) {
  using marvo::dialog::Image;
  Image image({32, 32}, 0x00000000);
  for (int y = 10; y < 24; ++y) {
    for (int x = 3; x < 29; ++x) image.At(x, y) = 0xFF5A6270;
  }
  for (int y = 4; y < 10; ++y) {
    for (int x = 8; x < 24; ++x) image.At(x, y) = 0xFFF4F4F4;
  }
  for (int i = 0; i < 12; ++i) {
    for (int w = 0; w < 2; ++w) {  // two pixels wide
      image.At(18 + i, 18 + i + w) = 0xFFD32F2F;
      image.At(29 - i, 18 + i + w) = 0xFFD32F2F;
    }
  }
  const std::vector<uint8_t> png = marvo::dialog::EncodePng(image);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  auto u16 = [&](uint16_t v) { out.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(static_cast<uint16_t>(v & 0xFFFF)); u16(static_cast<uint16_t>(v >> 16)); };
  u16(0), u16(1), u16(1);                                    // icon file, one picture
  out.put(32).put(32).put(0).put(0);                         // 32 x 32, no palette
  u16(1), u16(32), u32(static_cast<uint32_t>(png.size())), u32(6 + 16);  // planes, bits, size, offset
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out.flush());
}

// A guide as an A4 PDF: the text file's first line as the title, then its paragraphs (separated by
// empty lines), wrapped at the page's width and continued on further pages.
bool WriteGuide(const fs::path& text, const fs::path& pdf) {
  std::ifstream in(text);
  std::string title;
  if (!std::getline(in, title)) return false;
  std::vector<std::string> paragraphs;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    paragraphs.push_back(line);
  }
  constexpr double kWidth = 595, kHeight = 842, kMargin = 64, kSize = 11, kLine = 16;
  cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 18);
  cairo_move_to(cr, kMargin, kMargin + 18);
  cairo_show_text(cr, title.c_str());
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kSize);
  double y = kMargin + 18 + 2 * kLine;
  const auto put = [&](const std::string& line) {
    if (y > kHeight - kMargin) {
      cairo_show_page(cr);
      y = kMargin + kSize;
    }
    cairo_move_to(cr, kMargin, y);
    cairo_show_text(cr, line.c_str());
    y += kLine;
  };
  for (const std::string& paragraph : paragraphs) {
    std::istringstream words(paragraph);
    std::string line;
    for (std::string word; words >> word;) {
      const std::string longer = line.empty() ? word : line + ' ' + word;
      cairo_text_extents_t extents;
      cairo_text_extents(cr, longer.c_str(), &extents);
      if (!line.empty() && extents.x_advance > kWidth - 2 * kMargin) {
        put(line);
        line = word;
      } else {
        line = longer;
      }
    }
    if (!line.empty()) put(line);
    y += kLine / 2;
  }
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: write_medium_files LANGUAGE_FOLDER [GUIDES_FOLDER]\n";
    return 2;
  }
  const fs::path folder = argv[1];
  bool guides = true;
  if (argc == 3) {
    fs::create_directories(folder / "Document");
    for (const char* guide : {"QuickSetupGuide", "UserGuide"}) {
      guides = WriteGuide(fs::path(argv[2]) / (std::string(guide) + ".txt"), folder / "Document" / (std::string(guide) + ".pdf")) && guides;
    }
  }
  const bool ok = guides && WriteTable(folder / "SetupData/setup.dat", "StringName", marvo::setup::SetupTextDefaults()) &&
                  WriteTable(folder / "UnSetupData/unsetup.dat", "StringName", marvo::unsetup::UnsetupTextDefaults()) &&
                  WriteTable(folder / "UIData/Marvoui.dat", "STRING", marvo::ui::UiTextDefaults()) &&
                  WriteIcon(folder / "UnSetupData/uninstall.ico");
  if (!ok) std::cerr << "write_medium_files: cannot write below " << folder.string() << '\n';
  return ok ? 0 : 1;
}
