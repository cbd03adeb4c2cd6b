// A CUPS job's options become marvo print options: the queue's defaults, the job's own choices over
// them, CUPS's standard options where the driver carries them out, and clear refusals.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/cups/job_options.h"

namespace marvo::cups {
namespace {

// Whether the words hold these words one after the other.
bool Has(const std::vector<std::string>& words, const std::vector<std::string>& run) {
  // The run must appear contiguously. An empty run always matches.
  return std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
}

TEST(JobOptions, JobChoicesGoOverQueueDefaultsAndStandardOptionsMapOntoTheDriver) {
  struct Case {
    const char* options;
    std::map<std::string, std::string> defaults;
    int copies;
    std::vector<std::string> expected;
  };
  // The job's choice beats the queue default (9 over 2), and PagesPerSheet beats number-up when
  // both are given. Option names match in any case (pagesize, outputorder). A Custom. value drops
  // that prefix and unescapes the space. ScalePercent also takes the {Percent=N} form.
  const std::vector<Case> cases = {
      {"", {}, 1, {"--paper", "9"}},
      {"", {{"PagesPerSheet", "2"}}, 1, {"--nup", "2"}},
      {"PagesPerSheet=9", {{"PagesPerSheet", "2"}}, 1, {"--nup", "9"}},
      {"number-up=4", {}, 1, {"--nup", "4"}},
      {"number-up=4 PagesPerSheet=2", {}, 1, {"--nup", "2"}},
      {"number-up-layout=tbrl", {}, 1, {"--order", "down-left"}},
      {"page-border=single", {}, 1, {"--border", "solid"}},
      {"sides=two-sided-long-edge", {}, 1, {"--duplex", "manual"}},
      {"pagesize=a5", {}, 1, {"--paper", "11"}},
      {"TonerSave", {}, 1, {"--toner-save"}},
      {"Negative=yes", {}, 1, {"--negative"}},
      {"WatermarkText=Draft", {}, 1, {"--watermark-text", "Draft"}},
      {"WatermarkText=Custom.Top\\ Secret", {}, 1, {"--watermark-text", "Top Secret"}},
      {"ScalePercent=130", {}, 1, {"--scale", "130"}},
      {"ScalePercent={Percent=75}", {}, 1, {"--scale", "75"}},
      {"Collate=True", {}, 3, {"--copies", "3", "--collate"}},
      {"outputorder=reverse", {}, 1, {"--reverse"}},
  };
  for (const Case& c : cases) {
    const JobChoices job = ReadJobOptions(c.options, c.defaults, c.copies);
    // Only the presence of the expected run is checked, so other settings such as the paper may
    // also be there.
    EXPECT_TRUE(Has(job.settings, c.expected)) << c.options;
  }
  // Without a sides option there is no manual duplex.
  EXPECT_FALSE(Has(ReadJobOptions("", {}, 1).settings, {"--duplex", "manual"}));
}

TEST(JobOptions, ValuesThePrinterDoesNotHaveAreRefusedByName) {
  for (const char* options : {"PagesPerSheet=3", "number-up=6", "Resolution=720dpi", "ScalePercent=500",
                              "ScalePercent=many", "WatermarkText=ThisTextIsLongerThanThirtyOneCharacters",
                              "page-ranges=3-1", "page-ranges=a", "page-ranges=1,,2", "print-scaling=stretch",
                              "fit-to-page=maybe", "orientation-requested=9"}) {
    try {
      ReadJobOptions(options, {}, 1);
      ADD_FAILURE() << options << " was taken";
    } catch (const std::runtime_error& e) {
      // Every refused option here contains '=', so the name is the text before it.
      const std::string name(options, std::string_view(options).find('='));
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

// Scaling and orientation: how PDF pages meet the sheet, and the sheet's orientation, which pages
// then keep.
TEST(JobOptions, ScalingAndOrientationChooseHowPagesMeetTheSheet) {
  using inputs::Scaling;
  struct Case {
    const char* options;
    Scaling scaling;
    const char* orientation;  // the settings' word; null: none chosen and pages turn to the sheet
    bool warned;
  };
  // The default and both auto forms shrink. print-scaling wins over fit-to-page whichever way they
  // disagree. Orientations 5 and reverse-portrait fall back to landscape and portrait with a
  // warning, and 7 chooses none. An explicit orientation-requested overrides landscape.
  const Case cases[] = {
      {"", Scaling::Shrink, nullptr, false},
      {"print-scaling=auto", Scaling::Shrink, nullptr, false},
      {"print-scaling=auto-fit", Scaling::Shrink, nullptr, false},
      {"print-scaling=fit", Scaling::Fit, nullptr, false},
      {"print-scaling=fill", Scaling::Fill, nullptr, false},
      {"print-scaling=none", Scaling::None, nullptr, false},
      {"fit-to-page", Scaling::Fit, nullptr, false},
      {"fit-to-page=false", Scaling::None, nullptr, false},
      {"print-scaling=none fit-to-page=true", Scaling::None, nullptr, false},
      {"orientation-requested=3", Scaling::Shrink, "portrait", false},
      {"orientation-requested=4", Scaling::Shrink, "landscape", false},
      {"orientation-requested=5", Scaling::Shrink, "landscape", true},
      {"orientation-requested=reverse-portrait", Scaling::Shrink, "portrait", true},
      {"orientation-requested=7", Scaling::Shrink, nullptr, false},
      {"landscape", Scaling::Shrink, "landscape", false},
      {"nolandscape", Scaling::Shrink, nullptr, false},
      {"landscape orientation-requested=3", Scaling::Shrink, "portrait", false},
  };
  for (const Case& c : cases) {
    const JobChoices job = ReadJobOptions(c.options, {}, 1);
    EXPECT_EQ(job.fitting.scaling, c.scaling) << c.options;
    // Pages turn to the sheet exactly when no orientation was chosen.
    EXPECT_EQ(job.fitting.turn, c.orientation == nullptr) << c.options;
    EXPECT_EQ(Has(job.settings, {"--orientation"}), c.orientation != nullptr) << c.options;
    if (c.orientation) EXPECT_TRUE(Has(job.settings, {"--orientation", c.orientation})) << c.options;
    // A warned case gives exactly one warning. Any other case gives none.
    EXPECT_EQ(job.warnings.size(), c.warned ? 1u : 0u) << c.options;
  }
}

TEST(JobOptions, PageRangesPickPagesAndAnOpenEndRunsToTheLast) {
  // The open range 10- reaches any later page, as 500 shows.
  const PageRanges pages = ReadJobOptions("page-ranges=1-3,7,10-", {}, 1).pages;
  for (int page : {1, 2, 3, 7, 10, 500}) EXPECT_TRUE(pages.Wanted(page)) << page;
  for (int page : {4, 6, 8, 9}) EXPECT_FALSE(pages.Wanted(page)) << page;
  // With no ranges, every page is wanted.
  EXPECT_TRUE(ReadJobOptions("", {}, 1).pages.Wanted(42));
}

TEST(JobOptions, QueueDefaultsAreReadFromThePpd) {
  // Only the two *Default lines count. The keyword loses its Default prefix, and the value loses
  // its surrounding spaces and the trailing CR, while the other lines are ignored.
  std::istringstream ppd("*PPD-Adobe: \"4.3\"\n*DefaultPageSize: A5\n*DefaultResolution:  300dpi \r\n*PageSize A5: \"\"\n");
  const auto defaults = PpdDefaults(ppd);
  EXPECT_EQ(defaults.at("PageSize"), "A5");
  EXPECT_EQ(defaults.at("Resolution"), "300dpi");
  EXPECT_EQ(defaults.size(), 2u);
}

}  // namespace
}  // namespace marvo::cups
