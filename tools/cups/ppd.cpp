#include "tools/cups/ppd.h"

#include <sstream>

#include "common/paper_tables.h"
#include "tools/cups/ppd_options.h"

namespace marvo::cups {
namespace {

// The filter's MIME type for the printer's job stream, and what the filter takes: PDF as it comes
// (the driver does copies, N-up and the rest itself, and the pages print as `marvo print` prints
// them), and raster pages from CUPS's image converters or from IPP clients. PDF costs more so that
// images take the raster road, where CUPS scales them to the page.
constexpr char kStreamType[] = "application/vnd.olvane-marvo";
constexpr struct {
  const char* type;
  int cost;
} kInputs[] = {{"application/pdf", 50},
               {"application/vnd.cups-pdf", 50},
               {"application/vnd.cups-raster", 0},
               {"image/pwg-raster", 0}};

void Header(std::ostream& out) {
  out << "*PPD-Adobe: \"4.3\"\n"
         "*FormatVersion: \"4.3\"\n"
         "*FileVersion: \"" MARVO_VERSION "\"\n"
         "*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n"
         "*PCFileName: \"MARVO.PPD\"\n"
         "*Manufacturer: \"Olvane\"\n"
         "*Product: \"(Marvo)\"\n"
         "*ModelName: \"Olvane Marvo\"\n"
         "*ShortNickName: \"Olvane Marvo\"\n"
         "*NickName: \"Olvane Marvo, Marvo " MARVO_VERSION "\"\n"
         "*1284DeviceID: \""
      << kPrinterDeviceId
      << "\"\n"
         "*PSVersion: \"(3010.000) 0\"\n"
         "*LanguageLevel: \"3\"\n"
         "*ColorDevice: False\n"
         "*DefaultColorSpace: Gray\n"
         "*FileSystem: False\n"
         "*Throughput: \"16\"\n"
         "*LandscapeOrientation: Plus90\n"
         "*TTRasterizer: Type42\n"
         "*cupsVersion: 2.4\n"
         "*cupsManualCopies: False\n";
  for (const auto& input : kInputs) {
    out << "*cupsFilter2: \"" << input.type << ' ' << kStreamType << ' ' << input.cost << ' ' << kFilterName << "\"\n";
  }
}

void UiOption(std::ostream& out, const PpdOption& option, int order, const std::string& keyword,
              const std::string& text) {
  out << "*OpenUI *" << keyword << '/' << text << ": " << (option.boolean ? "Boolean" : "PickOne") << '\n'
      << "*OrderDependency: " << order << " AnySetup *" << keyword << '\n'
      << "*Default" << keyword << ": " << option.defaultChoice << '\n';
  for (const PpdChoice& choice : option.choices) {
    out << '*' << keyword << ' ' << choice.keyword << '/' << choice.text << ": \"" << choice.code << "\"\n";
  }
  out << "*CloseUI: *" << keyword << '\n';
}

// What CUPS needs beside the paper option: the same choices as the page region, and each paper's
// printable area and size in points.
void PaperGeometry(std::ostream& out, const PpdOption& pageSize, int order) {
  UiOption(out, pageSize, order, "PageRegion", "Media Size");
  out << "*DefaultImageableArea: " << pageSize.defaultChoice << '\n';
  for (const BuiltInPaper& paper : kBuiltInPapers) {
    const PaperMargins m = MarginsOf(paper.code);
    out << "*ImageableArea " << PaperKeyword(paper.code) << ": \"" << Points(m.x / 2.0) << ' ' << Points(m.y / 2.0)
        << ' ' << Points(paper.width - m.x / 2.0) << ' ' << Points(paper.length - m.y / 2.0) << "\"\n";
  }
  out << "*DefaultPaperDimension: " << pageSize.defaultChoice << '\n';
  for (const BuiltInPaper& paper : kBuiltInPapers) {
    out << "*PaperDimension " << PaperKeyword(paper.code) << ": \"" << Points(paper.width) << ' '
        << Points(paper.length) << "\"\n";
  }
}

void Custom(std::ostream& out, const PpdOption& option) {
  const PpdCustom& c = *option.custom;
  out << "*Custom" << option.keyword << " True/Custom: \"\"\n"
      << "*ParamCustom" << option.keyword << ' ' << c.param << '/' << c.param << ": 1 "
      << (c.text ? "string" : "int") << ' ' << c.min << ' ' << c.max << '\n';
}

}  // namespace

std::string GeneratePpd() {
  std::ostringstream out;
  Header(out);
  // CUPS's raster filters draw 8-bit grey pages for the printer's own half-toning.
  out << "*OpenUI *ColorModel/Color Mode: PickOne\n"
         "*OrderDependency: 5 AnySetup *ColorModel\n"
         "*DefaultColorModel: Gray\n"
         "*ColorModel Gray/Grayscale: \"<</cupsColorOrder 0/cupsColorSpace 0/cupsBitsPerColor 8>>setpagedevice\"\n"
         "*CloseUI: *ColorModel\n";
  std::string group;
  int order = 10;
  for (const PpdOption& option : PrinterOptions()) {
    if (option.group != group) {
      if (!group.empty()) out << "*CloseGroup: " << group << '\n';
      group = option.group;
      out << "*OpenGroup: " << group << '/' << group << '\n';
    }
    UiOption(out, option, order, option.keyword, option.text);
    if (option.keyword == "PageSize") PaperGeometry(out, option, order);
    if (option.custom) Custom(out, option);
    order += 5;
  }
  if (!group.empty()) out << "*CloseGroup: " << group << '\n';
  out << "*DefaultFont: Courier\n";
  return out.str();
}

}  // namespace marvo::cups
