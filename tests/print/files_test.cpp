// Where marvo print reads and writes: "-" for standard input and output, an output name that leads
// to a link, a FIFO or a device, lp habits that are not file names, and --pages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

#include "support/jpeg_writer.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FilesTest : public RootTest {
 protected:
  void SetUp() override { std::ofstream(Path("dot.pbm"), std::ios::binary) << "P4\n1 1\n\x80"; }
  fs::path Path(const std::string& name) const { return root_.Path() / name; }

  // Prints the one-dot image into `output`; the exit code.
  int PrintDot(const std::string& output) {
    const auto printed =
        RunProgram("marvo", {"print", "--resolution", "300", Path("dot.pbm").string(), "-o", output});
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    return printed.exitCode;
  }

  // The pages a job stream decodes into, as PBM files' contents; empty when it does not decode.
  std::vector<std::string> Pages(const fs::path& stream, const std::string& folder) {
    const auto decoded = RunProgram("marvo", {"decode", stream.string(), "--pages", Path(folder).string()});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    std::vector<std::string> pages;
    for (int i = 1; fs::exists(Path(folder) / ("page-00" + std::to_string(i) + ".pbm")); ++i) {
      pages.push_back(Contents(Path(folder) / ("page-00" + std::to_string(i) + ".pbm")));
    }
    return pages;
  }

  // No partial file is left beside the outputs.
  void ExpectNoPartialFiles() {
    for (const auto& entry : fs::directory_iterator(root_.Path())) {
      EXPECT_FALSE(entry.path().filename().string().ends_with(".part")) << entry.path();
    }
  }

  // Starts `marvo ARGS` in the background, its standard error going to err.txt; its pid.
  pid_t StartMarvo(const std::vector<std::string>& marvoArgs) {
    std::vector<std::string> args = {BinPath("marvo")};
    args.insert(args.end(), marvoArgs.begin(), marvoArgs.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string err = Path("err.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // The queue of the default printer as `marvo jobs --json` lists it.
  nlohmann::json Jobs() {
    const auto listed = RunProgram("marvo", {"jobs", "--json"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    const auto parsed = nlohmann::json::parse(listed.out, nullptr, false);
    return parsed.is_object() ? parsed.value("jobs", nlohmann::json::array()) : nlohmann::json::array();
  }
};

TEST_F(FilesTest, OutputThroughALinkReplacesItsTargetAndKeepsTheLink) {
  std::ofstream(Path("real.prn")) << "an older job";
  fs::create_symlink("real.prn", Path("link.prn"));
  ASSERT_EQ(PrintDot(Path("link.prn").string()), 0);
  EXPECT_TRUE(fs::is_symlink(Path("link.prn")));
  EXPECT_EQ(Pages(Path("real.prn"), "pages").size(), 1u);
  // A dangling link makes the file it points to.
  fs::create_symlink("later.prn", Path("ahead.prn"));
  ASSERT_EQ(PrintDot(Path("ahead.prn").string()), 0);
  EXPECT_TRUE(fs::is_symlink(Path("ahead.prn")));
  EXPECT_TRUE(fs::is_regular_file(Path("later.prn")));
  ExpectNoPartialFiles();
}

TEST_F(FilesTest, OutputIntoAFifoIsWrittenInPlace) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = Contents(Path("fifo")); });
  const int printed = PrintDot(Path("fifo").string());
  reader.join();
  ASSERT_EQ(printed, 0);
  struct stat after {};
  ASSERT_EQ(lstat(Path("fifo").c_str(), &after), 0);
  EXPECT_TRUE(S_ISFIFO(after.st_mode));
  std::ofstream(Path("received.prn"), std::ios::binary) << received;
  EXPECT_EQ(Pages(Path("received.prn"), "pages").size(), 1u);
  ExpectNoPartialFiles();
}

TEST_F(FilesTest, OutputIntoADeviceIsWrittenInPlace) {
  // A private node of the null device, so that a fault cannot replace the machine's /dev/null.
  if (mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device node";
  ASSERT_EQ(PrintDot(Path("null").string()), 0);
  struct stat after {};
  ASSERT_EQ(lstat(Path("null").c_str(), &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  ExpectNoPartialFiles();
}

TEST_F(FilesTest, DashWritesTheJobToStandardOutputAndReadsTheDocumentFromStandardInput) {
  const auto printed = RunProgram("marvo", {"print", "--resolution", "300", "-", "-o", "-"}, MARVO_SAMPLE_PDF);
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  EXPECT_NE(printed.err.find("marvo: wrote standard output"), std::string::npos) << printed.err;
  EXPECT_NE(printed.err.find("marvo: standard input: page 4 of 4 rendered"), std::string::npos) << printed.err;
  std::ofstream(Path("from-stdin.prn"), std::ios::binary) << printed.out;
  const auto fromStdin = Pages(Path("from-stdin.prn"), "stdin");

  ASSERT_EQ(RunProgram("marvo", {"print", "--resolution", "300", MARVO_SAMPLE_PDF, "-o", Path("file.prn")}).exitCode,
            0);
  const auto fromFile = Pages(Path("file.prn"), "file");
  ASSERT_EQ(fromFile.size(), 4u);
  EXPECT_TRUE(fromStdin == fromFile) << "the pages read from standard input differ";
}

TEST_F(FilesTest, PagesPrintsTheRangesOfTheJob) {
  ASSERT_EQ(RunProgram("marvo", {"print", "--resolution", "300", MARVO_SAMPLE_PDF, "-o", Path("all.prn")}).exitCode,
            0);
  const auto all = Pages(Path("all.prn"), "all");
  ASSERT_EQ(all.size(), 4u);
  // Pages count through the whole job: the image after the sample is page 5.
  const auto ranged = RunProgram("marvo", {"print", "--resolution", "300", "--pages", "2-3,5", MARVO_SAMPLE_PDF,
                                           Path("dot.pbm").string(), "-o", Path("some.prn")});
  ASSERT_EQ(ranged.exitCode, 0) << ranged.err;
  const auto some = Pages(Path("some.prn"), "some");
  ASSERT_EQ(some.size(), 3u);
  EXPECT_TRUE(some[0] == all[1] && some[1] == all[2]) << "not the sample's pages 2 and 3";
  EXPECT_NE(ranged.err.find("dot.pbm: page 1 of 1 rendered"), std::string::npos) << ranged.err;

  const auto none = RunProgram("marvo", {"print", "--pages", "9-", MARVO_SAMPLE_PDF, "-o", Path("none.prn")});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("--pages 9- selects none of the job's 4 pages"), std::string::npos) << none.err;
  EXPECT_FALSE(fs::exists(Path("none.prn")));
}

TEST_F(FilesTest, AJpegPrintsAsTheSameGreyImageDoes) {
  // A black square with a white band: flat areas keep their values through the lossy code.
  std::vector<uint8_t> grey(64 * 64, 0);
  std::fill(grey.begin() + 64 * 40, grey.begin() + 64 * 48, 255);
  const auto jpeg = MakeJpeg(64, 64, false, grey);
  std::ofstream(Path("square.jpg"), std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
  std::ofstream(Path("square.pgm"), std::ios::binary) << "P5\n64 64\n255\n"
                                                      << std::string(grey.begin(), grey.end());
  for (const char* name : {"square.jpg", "square.pgm"}) {
    const auto printed = RunProgram("marvo", {"print", "--resolution", "300", Path(name).string(), "-o",
                                              Path(std::string(name) + ".prn").string()});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
  }
  const auto fromJpeg = Pages(Path("square.jpg.prn"), "jpg");
  ASSERT_EQ(fromJpeg.size(), 1u);
  EXPECT_TRUE(fromJpeg == Pages(Path("square.pgm.prn"), "pgm")) << "the JPEG prints another page";
}

// Ctrl-C once the first page is rendered: no output, no partial file and no job are left.
TEST_F(FilesTest, AnInterruptLeavesNoFileAndNoJob) {
  for (const bool toFile : {true, false}) {
    SCOPED_TRACE(toFile ? "into a file" : "into the queue");
    std::vector<std::string> args = {"print", "--resolution", "1200", MARVO_SAMPLE_PDF};
    if (toFile) args.insert(args.end(), {"-o", Path("job.prn").string()});
    const std::string err = Path("err.txt").string();
    const pid_t pid = StartMarvo(args);
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 600 && Contents(err).find("page 1 of 4 rendered") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << Contents(err);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT) << Contents(err);
    EXPECT_NE(Contents(err).find("interrupted; nothing was printed"), std::string::npos) << Contents(err);
    EXPECT_FALSE(fs::exists(Path("job.prn")));
    ExpectNoPartialFiles();
    const auto jobs = RunProgram("marvo", {"jobs", "--json"});
    EXPECT_NE(jobs.out.find("\"jobs\": []"), std::string::npos) << jobs.out;
  }
}

// marvo print -o killed outright (no chance to clean up) leaves its job "spooling" and, for a
// regular file, a hidden partial file beside it. Whatever looks next (cancel, jobs, despool, or the
// next print into the same file) sees that nobody writes it any more and takes both away.
TEST_F(FilesTest, AJobIntoAFileWhoseWriterWasKilledIsCleanedUpByWhatComesNext) {
  struct Case {
    std::string output;
    std::string next;  // what runs after the kill
  };
  const Case cases[] = {
      {"job.prn", "cancel"}, {"job.prn", "jobs"}, {"job.prn", "despool"}, {"job.prn", "print"},
      {"/dev/null", "jobs"},  // written in place: no partial file, only the job
  };
  ASSERT_EQ(PrintDot(Path("first.prn").string()), 0);  // adds the printer
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + ", then " + c.next);
    const std::string output = c.output.starts_with("/") ? c.output : Path(c.output).string();
    const pid_t pid = StartMarvo(
        {"print", "--resolution", "1200", "--copies", "50", "--collate", MARVO_SAMPLE_PDF, "-o", output});
    ASSERT_GT(pid, 0);
    nlohmann::json jobs;
    for (int i = 0; i < 600 && (jobs = Jobs()).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(jobs.size(), 1u) << "the job never showed: " << Contents(Path("err.txt"));
    const std::string id = std::to_string(jobs[0].at("id").get<int>());
    if (&c == &cases[0]) {
      // While it is written, the job is the file's, not the printer's: despool says so at once.
      const auto despooled = RunProgram("marvo", {"despool", id});
      EXPECT_EQ(despooled.exitCode, 1);
      EXPECT_NE(despooled.err.find("job " + id + " is written into " + output + ", not sent to a printer"),
                std::string::npos)
          << despooled.err;
    }
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
    if (c.output == "job.prn") {
      bool partial = false;
      for (const auto& entry : fs::directory_iterator(root_.Path())) {
        partial |= entry.path().filename().string().ends_with(".part");
      }
      ASSERT_TRUE(partial) << "killed before it could clean up, yet no partial file";
    }

    ProgramResult next;
    if (c.next == "cancel") next = RunProgram("marvo", {"cancel", id});
    if (c.next == "jobs") next = RunProgram("marvo", {"jobs"});
    if (c.next == "despool") next = RunProgram("marvo", {"despool", id});
    if (c.next == "print") {
      next = RunProgram("marvo", {"print", "--resolution", "300", Path("dot.pbm").string(), "-o", output});
    }
    const bool fails = c.next == "despool";
    EXPECT_EQ(next.exitCode, fails ? 1 : 0) << next.err;
    if (c.next == "jobs") {
      EXPECT_NE(next.err.find("job " + id + " \"sample.pdf\" removed: the program writing it ended"),
                std::string::npos)
          << next.err;
      EXPECT_NE(next.out.find("no jobs"), std::string::npos) << next.out;
    }
    if (fails) EXPECT_NE(next.err.find("job " + id + " was never finished"), std::string::npos) << next.err;
    EXPECT_TRUE(Jobs().empty()) << Jobs().dump();
    ExpectNoPartialFiles();
    EXPECT_EQ(fs::exists(Path("job.prn")), c.next == "print");
    fs::remove(Path("job.prn"));
  }
}

TEST_F(FilesTest, WhatIsNotAFileNameOrAFileIsRefusedWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string said;
  };
  const Case cases[] = {
      // `lp -o media=A4` habit: not a file to write.
      {{"-o", "media=A4", Path("dot.pbm").string()}, 2, "'media=A4' looks like an lp option"},
      {{"--pages", "3-1", Path("dot.pbm").string()}, 2, "--pages: '3-1' is not allowed"},
      {{"--pages", "0", Path("dot.pbm").string()}, 2, "--pages: '0' is not allowed"},
      {{"-", "-", "-o", Path("x.prn").string()}, 2, "standard input (-) can be read only once"},
      {{Path("missing.pdf").string(), "-o", Path("x.prn").string()}, 1, "missing.pdf: No such file or directory"},
      {{root_.Path().string(), "-o", Path("x.prn").string()}, 1, "Is a directory"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "print");
    const auto result = RunProgram("marvo", args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.said << ": " << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
  EXPECT_FALSE(fs::exists("media=A4"));
  EXPECT_FALSE(fs::exists(Path("x.prn")));
}

// Without --paper a job takes the system's paper (libpaper: $PAPERSIZE, else the file $PAPERCONF
// names) when the printer has it, else the paper of the locale rule; --paper still decides.
TEST_F(FilesTest, TheDefaultPaperIsTheSystems) {
  const auto pageWidth = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"print", "--resolution", "300", Path("dot.pbm").string(), "-o",
                                     Path("p.prn").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(RunProgram("marvo", args).exitCode, 0);
    const auto decoded = nlohmann::json::parse(RunProgram("marvo", {"decode", "--json", Path("p.prn").string()}).out);
    return decoded.at("pages").at(0).at("width").get<int>();
  };
  const int a4 = pageWidth({"--paper", "A4"}), letter = pageWidth({"--paper", "Letter"}),
            a5 = pageWidth({"--paper", "A5"});
  ASSERT_NE(a4, letter);
  setenv("LC_ALL", "C", 1);  // the locale rule's paper: Letter
  setenv("PAPERSIZE", "a4", 1);
  EXPECT_EQ(pageWidth({}), a4);
  EXPECT_EQ(pageWidth({"--paper", "Letter"}), letter);
  unsetenv("PAPERSIZE");
  std::ofstream(Path("papersize")) << "a5\n";
  setenv("PAPERCONF", Path("papersize").c_str(), 1);
  EXPECT_EQ(pageWidth({}), a5);
  std::ofstream(Path("papersize")) << "tabloid\n";  // a paper the printer does not feed
  EXPECT_EQ(pageWidth({}), letter);
  unsetenv("PAPERCONF");
  unsetenv("LC_ALL");
}

}  // namespace
}  // namespace marvo::test
