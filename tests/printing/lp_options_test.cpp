// The printer and options that lp would use, worked out from the environment and the two
// lpoptions files' text alone.
#include "printing/lp_options.h"

#include <cups/file.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/table_case.h"

namespace {

using table_case::PrintTo;

struct ChoiceCase {
  const char* name;
  const char* lpdest;
  const char* printer;
  const char* systemFile;
  const char* userFile;
  const char* chosen;
  LpOptions::ChoiceSource chosenBy;
};

using enum LpOptions::ChoiceSource;

class LpChoice : public testing::TestWithParam<ChoiceCase> {};

// An environment variable as getenv gives it: nullptr when unset.
std::optional<std::string> Variable(const char* value) {
  return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST_P(LpChoice, ChoosesAsLpDoes) {
  const ChoiceCase& c = GetParam();
  const LpOptions lp(Variable(c.lpdest), Variable(c.printer), c.systemFile, c.userFile,
                     "/etc/cups/lpoptions", "/home/ann/.cups/lpoptions");
  EXPECT_EQ(lp.Chosen(), c.chosen);
  EXPECT_EQ(lp.ChosenBy(), c.chosenBy);
  const char* file = c.chosenBy == kUserFile     ? "/home/ann/.cups/lpoptions"
                     : c.chosenBy == kSystemFile ? "/etc/cups/lpoptions"
                                                 : "";
  EXPECT_EQ(lp.ChoiceFile(), file);
}

INSTANTIATE_TEST_SUITE_P(
    Lp, LpChoice,
    testing::Values(
        ChoiceCase{"NothingChosen", nullptr, nullptr, "", "", "", kNone},
        ChoiceCase{"NothingButSavedOptions", nullptr, nullptr, "Dest office copies=2\n",
                   "Dest home\n", "", kNone},
        ChoiceCase{"SystemDefault", nullptr, nullptr, "Default office\n", "", "office",
                   kSystemFile},
        ChoiceCase{"SystemDefaultUnderTheUsersOptions", nullptr, nullptr, "Default office\n",
                   "Dest home copies=2\n", "office", kSystemFile},
        ChoiceCase{"UserDefaultOverSystem", nullptr, nullptr, "Default office\n", "Default home\n",
                   "home", kUserFile},
        ChoiceCase{"PrinterOverTheFiles", nullptr, "desk", "Default office\n", "Default home\n",
                   "desk", kPrinter},
        ChoiceCase{"LpdestOverPrinter", "hall", "desk", "", "Default home\n", "hall", kLpdest},
        ChoiceCase{"PrinterLpIsNoChoice", nullptr, "lp", "", "Default home\n", "home", kUserFile},
        ChoiceCase{"AnInstance", nullptr, nullptr, "", "Default home/draft sides=one-sided\n",
                   "home/draft", kUserFile},
        // lp reads the first Default line of a file (as checked with lp on Debian 12).
        ChoiceCase{"TheFirstDefaultOfAFile", nullptr, nullptr, "",
                   "Default home\nDest office\nDefault office copies=3\n", "home", kUserFile},
        ChoiceCase{"AFirstDefaultWithoutQueueHidesTheNext", nullptr, nullptr, "Default office\n",
                   "Default /draft\nDefault home\n", "office", kSystemFile},
        ChoiceCase{"LeadingBlanksAndTabs", nullptr, nullptr, "", " \t Default\thome\tcopies=3\n",
                   "home", kUserFile},
        ChoiceCase{"ACommentAfterTheName", nullptr, nullptr, "", "Default home# office\n", "home",
                   kUserFile},
        ChoiceCase{"CarriageReturnsEndLines", nullptr, nullptr, "",
                   "Dest office\rDefault home\r\nDefault office\n", "home", kUserFile},
        ChoiceCase{"LpdestSetButEmpty", "", "desk", "", "Default home\n", "", kLpdest},
        ChoiceCase{"PrinterSetButEmpty", nullptr, "", "", "Default home\n", "", kPrinter},
        ChoiceCase{"PrinterLpUnderLpdest", "hall", "lp", "", "", "hall", kLpdest},
        ChoiceCase{"KeywordsInAnyCase", nullptr, nullptr, "", "default home\n", "home", kUserFile},
        ChoiceCase{"OtherLinesSkipped", nullptr, nullptr, "",
                   "# Default nothing\nDefault\nDestination x\n\nDefault home\n", "home",
                   kUserFile}),
    table_case::CaseName());

std::string Saved(const LpOptions& lp, const char* destination) {
  std::string text;
  for (const JobOption& option : lp.SavedOptions(destination)) {
    text += option.name + "=" + option.value + ";";
  }
  return text;
}

// The options saved for a destination, each row checked against lp's job on Debian 12's CUPS
// (tests/reports/cups_print_test.cpp compares the program's jobs with lp's on a real scheduler).
struct SavedCase {
  const char* name;
  const char* systemFile;
  const char* userFile;
  const char* destination;
  const char* saved;  // "name=value;" each, in libcups's order (by name)
};

class LpSaved : public testing::TestWithParam<SavedCase> {};

TEST_P(LpSaved, AsLpSendsThem) {
  const SavedCase& c = GetParam();
  EXPECT_EQ(Saved(LpOptions(std::nullopt, std::nullopt, c.systemFile, c.userFile), c.destination),
            c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Lp, LpSaved,
    testing::Values(
        SavedCase{"TheUsersOverrideTheSystemsOneByOne",
                  "Default office copies=2 sides=two-sided-long-edge\nDest home media=A4\n",
                  "Dest office sides=one-sided media=Legal\n", "office",
                  "copies=2;media=Legal;sides=one-sided;"},
        SavedCase{"AnotherDestinationsOnly", "Dest home media=A4\n", "", "office", ""},
        SavedCase{"NamesInAnyCaseKeepTheFirstSpelling", "Default office copies=2\n",
                  "Dest office COPIES=3 number-up=2\n", "office", "copies=3;number-up=2;"},
        SavedCase{"OneLineRepeatsAnOption", "", "Dest office number-up=2 Number-Up=4\n", "office",
                  "number-up=4;"},
        SavedCase{"OnlyTheFirstLineOfADestinationInAFile", "",
                  "Default office sides=two-sided-long-edge\nDest office number-up=2\n", "office",
                  "sides=two-sided-long-edge;"},
        SavedCase{"DestinationsInAnyCase", "", "Dest Office copies=2\n", "OFFICE", "copies=2;"},
        SavedCase{"AnInstanceHasOnlyItsOwn", "",
                  "Dest office copies=2\nDest office/draft number-up=2\n", "office/draft",
                  "number-up=2;"},
        SavedCase{"AnInstanceInAnyCase", "",
                  "Dest OFFICE/DRAFT copies=3\nDefault office/draft number-up=2\n", "office/draft",
                  "copies=3;"},
        SavedCase{"ACommentAfterTheOptions", "", "Dest office copies=2 # number-up=2\n", "office",
                  "copies=2;"},
        SavedCase{"AnEscapedHashIsNoComment", "", "Dest office job-name=a\\#b copies=2 # up=2\n",
                  "office", "#=true;copies=2;job-name=a#b;up=2;"},
        SavedCase{"OnlyTheFirstHashCounts", "", "Dest office copies=2 # x \\# number-up=2\n",
                  "office", "copies=2;"},
        SavedCase{"LeadingBlanksAndTabs", "", "  \t Dest\toffice\tcopies=3\n", "office",
                  "copies=3;"},
        SavedCase{"ACarriageReturnEndsALine", "",
                  "Dest office copies=2\rDest office number-up=2\r\n", "office", "copies=2;"},
        SavedCase{"QuotedValuesKeepTheirBlanks", "",
                  "Dest office job-sheets=none,none page-label='Loan summary'\n", "office",
                  "job-sheets=none,none;page-label=Loan summary;"}),
    table_case::CaseName());

// libcups reads a line in pieces of 8191 bytes, each a line of its own (lp on Debian 12: an
// option that ends at byte 8191 is sent whole, one byte later it is cut).
TEST(LpLongLines, AreReadInPiecesOf8191Bytes) {
  const auto line = [](std::size_t length, const std::string& head, const std::string& tail) {
    return head + std::string(length - head.size() - tail.size(), 'a') + tail;
  };
  const std::string head = "Dest office number-up=2 x=";
  const std::string kept = line(8191, head, " copies=2");
  ASSERT_EQ(kept.size(), LpOptions::kLineLimit);
  EXPECT_EQ(Saved(LpOptions(std::nullopt, std::nullopt, "", kept + "\n"), "office"),
            "copies=2;number-up=2;x=" + std::string(8191 - head.size() - 9, 'a') + ";");
  const std::string cut = line(8192, head, " copies=2");
  EXPECT_EQ(Saved(LpOptions(std::nullopt, std::nullopt, "", cut + "\n"), "office"),
            "copies=;number-up=2;x=" + std::string(8192 - head.size() - 9, 'a') + ";");
  // The rest of a long line is read as a line of its own.
  const std::string twoLines = line(8191, "Dest hall x=", "") + "Default office copies=2\n";
  const LpOptions lp(std::nullopt, std::nullopt, "", twoLines);
  EXPECT_EQ(lp.Chosen(), "office");
  EXPECT_EQ(Saved(lp, "office"), "copies=2;");
}

// The lpoptions of a user who saved 125,000 options for a printer, on a line of 1 MB: only those
// of the first 8191 bytes count, as for lp, and the scheduler can pass them all to its filters.
TEST(LpLongLines, AMegabyteOfOptionsGivesThoseOfTheFirstPiece) {
  // "oXXXX=1 ", eight bytes, XXXX the option's number in base 36.
  const auto option = [](int number) {
    std::string name = "o0000";
    for (int digit = 4; digit > 0; --digit, number /= 36) {
      name[static_cast<std::size_t>(digit)] = "0123456789abcdefghijklmnopqrstuvwxyz"[number % 36];
    }
    return name;
  };
  std::string file = "Default office ";
  for (int i = 0; i < 125000; ++i) file += option(i) + "=1 ";
  ASSERT_EQ(file.size(), 15u + 1000000u);
  const std::vector<JobOption> saved =
      LpOptions(std::nullopt, std::nullopt, "", file).SavedOptions("office");
  // 15 + 1022 * 8 = 8191 bytes: the first 1022 options, whole.
  ASSERT_EQ(saved.size(), 1022u);
  for (int i = 0; i < 1022; ++i) {
    EXPECT_EQ(saved[static_cast<std::size_t>(i)].name, option(i));
    EXPECT_EQ(saved[static_cast<std::size_t>(i)].value, "1");
  }
}

// LpOptions::Read on files of the test's own: HOME and CUPS_SERVERROOT point into a temporary
// folder, LPDEST and PRINTER are unset.
class LpOptionsRead : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/lp_options_test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    ASSERT_EQ(mkdir((folder_ + "/.cups").c_str(), 0700), 0);
    for (const char* name : {"HOME", "CUPS_SERVERROOT", "LPDEST", "PRINTER"}) {
      saved_.emplace_back(name, Variable(std::getenv(name)));
    }
    setenv("HOME", folder_.c_str(), 1);
    setenv("CUPS_SERVERROOT", folder_.c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    Write(SystemFile(), "Default office copies=2\n");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    std::filesystem::remove_all(folder_);
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string SystemFile() const { return folder_ + "/lpoptions"; }
  std::string UserFile() const { return folder_ + "/.cups/lpoptions"; }

  std::string folder_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(LpOptionsRead, TheUsersFileOverTheSystems) {
  Write(UserFile(), "Default home\n");
  const LpOptions lp = LpOptions::Read();
  EXPECT_EQ(lp.Chosen(), "home");
  EXPECT_EQ(lp.ChosenBy(), LpOptions::ChoiceSource::kUserFile);
  EXPECT_EQ(lp.ChoiceFile(), UserFile());
}

// What stands where the user's lpoptions should be, and is not a regular file, counts as absent
// (lp reads a directory as empty; it waits on a FIFO for a writer, which the program must not).
struct NotAFileCase {
  const char* name;
  int (*make)(const char* path);
};

class LpOptionsNotAFile : public LpOptionsRead, public testing::WithParamInterface<NotAFileCase> {};

TEST_P(LpOptionsNotAFile, CountsAsAbsent) {
  ASSERT_EQ(GetParam().make(UserFile().c_str()), 0);
  std::future<LpOptions> read = std::async(std::launch::async, [] { return LpOptions::Read(); });
  const bool done = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!done) {
    // A writer lets a blocked open() return, so that the test ends.
    const int writer = open(UserFile().c_str(), O_WRONLY | O_NONBLOCK);
    close(writer);
  }
  ASSERT_TRUE(done) << "reading the user's lpoptions blocked";
  const LpOptions lp = read.get();
  EXPECT_EQ(lp.Chosen(), "office");
  EXPECT_EQ(lp.ChosenBy(), LpOptions::ChoiceSource::kSystemFile);
  EXPECT_EQ(lp.ChoiceFile(), SystemFile());
}

INSTANTIATE_TEST_SUITE_P(
    Lp, LpOptionsNotAFile,
    testing::Values(NotAFileCase{"Fifo", [](const char* path) { return mkfifo(path, 0600); }},
                    NotAFileCase{"Directory", [](const char* path) { return mkdir(path, 0700); }},
                    NotAFileCase{"Device",
                                 [](const char* path) { return symlink("/dev/zero", path); }}),
    table_case::CaseName());

// Of a file larger than the bound, the lines of its first kFileLimit bytes count.
TEST_F(LpOptionsRead, OnlyTheFirstBytesOfAHugeFile) {
  std::string text = "Dest office copies=3\n";
  text += std::string(LpOptions::kFileLimit - text.size() - 1, '#') + "\nDefault home\n";
  Write(UserFile(), text);
  const LpOptions lp = LpOptions::Read();
  EXPECT_EQ(lp.Chosen(), "office");
  EXPECT_EQ(Saved(lp, "office"), "copies=3;");
}

// A gzip-compressed lpoptions is read as libcups reads it, decompressed (lp prints on its
// default with its options), within the same bounds as a plain file: of its text only the first
// kFileLimit bytes count, however small the file, and of a file cut short the lines before the
// cut.
void WriteCompressed(const std::string& path, const std::string& text) {
  cups_file_t* file = cupsFileOpen(path.c_str(), "w9");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(cupsFileWrite(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ASSERT_EQ(cupsFileClose(file), 0);
}

TEST_F(LpOptionsRead, ACompressedFileIsReadDecompressed) {
  WriteCompressed(UserFile(), "Default home copies=2 sides=two-sided-long-edge\n");
  ASSERT_EQ(std::ifstream(UserFile(), std::ios::binary).get(), 0x1f) << "not gzip";
  const LpOptions lp = LpOptions::Read();
  EXPECT_EQ(lp.Chosen(), "home");
  EXPECT_EQ(lp.ChosenBy(), LpOptions::ChoiceSource::kUserFile);
  EXPECT_EQ(Saved(lp, "home"), "copies=2;sides=two-sided-long-edge;");
}

TEST_F(LpOptionsRead, OnlyTheFirstBytesOfTheTextOfACompressedFile) {
  std::string text = "Dest office copies=3\n";
  text += std::string(LpOptions::kFileLimit - text.size() - 1, '#') + "\nDefault home\n";
  // 64 MB more of it, which take some 64 KB on disk: the reading stops at the bound.
  text += std::string(std::size_t{64} << 20, '#');
  WriteCompressed(UserFile(), text);
  const auto start = std::chrono::steady_clock::now();
  const LpOptions lp = LpOptions::Read();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(lp.Chosen(), "office");
  EXPECT_EQ(Saved(lp, "office"), "copies=3;");
}

TEST_F(LpOptionsRead, OfACompressedFileCutShortTheLinesBeforeTheCut) {
  std::string text = "Dest office copies=3\n";
  for (int i = 0; i < 20000; ++i) text += "Dest printer" + std::to_string(i) + " copies=2\n";
  text += "Default home\n";
  WriteCompressed(UserFile(), text);
  std::filesystem::resize_file(UserFile(), std::filesystem::file_size(UserFile()) / 2);
  const LpOptions lp = LpOptions::Read();
  EXPECT_EQ(lp.Chosen(), "office");
  EXPECT_EQ(Saved(lp, "office"), "copies=3;");
}

// With HOME unset, libcups takes the user's home from the password database (lp reads
// /root/.cups/lpoptions for root). The home is replaced, in a mount namespace of a child
// process's own, by a folder of the test's.
TEST_F(LpOptionsRead, WithoutHomeTheHomeOfThePasswordDatabase) {
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  const std::string home = user->pw_dir;
  Write(UserFile(), "Default home\n");
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount(folder_.c_str(), home.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      _exit(2);
    }
    unsetenv("HOME");
    const LpOptions lp = LpOptions::Read();
    const std::string answer = lp.Chosen() + "\n" + lp.ChoiceFile();
    _exit(write(pipeEnds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size())
              ? 0
              : 1);
  }
  close(pipeEnds[1]);
  std::string answer;
  char bytes[256];
  for (ssize_t got; (got = read(pipeEnds[0], bytes, sizeof bytes)) > 0;) {
    answer.append(bytes, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no mount namespace of the test's own";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(answer, "home\n" + home + "/.cups/lpoptions");
}

TEST(LpDestination, TheQueueOfAnInstance) {
  EXPECT_EQ(QueueOf("office/draft"), "office");
  EXPECT_EQ(QueueOf("office"), "office");
}

}  // namespace
