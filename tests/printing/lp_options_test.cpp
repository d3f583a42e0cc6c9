// The printer and options that lp would use, worked out from the environment and the two
// lpoptions files' text alone.
#include "printing/lp_options.h"

#include <gtest/gtest.h>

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

TEST_P(LpChoice, ChoosesAsLpDoes) {
  const ChoiceCase& c = GetParam();
  const LpOptions lp(c.lpdest, c.printer, c.systemFile, c.userFile, "/etc/cups/lpoptions",
                     "/home/ann/.cups/lpoptions");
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
        ChoiceCase{"NothingChosen", "", "", "", "", "", kNone},
        ChoiceCase{"NothingButSavedOptions", "", "", "Dest office copies=2\n", "Dest home\n", "",
                   kNone},
        ChoiceCase{"SystemDefault", "", "", "Default office\n", "", "office", kSystemFile},
        ChoiceCase{"SystemDefaultUnderTheUsersOptions", "", "", "Default office\n",
                   "Dest home copies=2\n", "office", kSystemFile},
        ChoiceCase{"UserDefaultOverSystem", "", "", "Default office\n", "Default home\n", "home",
                   kUserFile},
        ChoiceCase{"PrinterOverTheFiles", "", "desk", "Default office\n", "Default home\n", "desk",
                   kPrinter},
        ChoiceCase{"LpdestOverPrinter", "hall", "desk", "", "Default home\n", "hall", kLpdest},
        ChoiceCase{"PrinterLpIsNoChoice", "", "lp", "", "Default home\n", "home", kUserFile},
        ChoiceCase{"AnInstance", "", "", "", "Default home/draft sides=one-sided\n", "home/draft",
                   kUserFile},
        ChoiceCase{"TheLastDefaultOfAFile", "", "", "",
                   "Default home\nDest office\nDefault office copies=3\n", "office", kUserFile},
        ChoiceCase{"KeywordsInAnyCase", "", "", "", "default home\n", "home", kUserFile},
        ChoiceCase{"OtherLinesSkipped", "", "", "",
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

TEST(LpSavedOptions, TheUsersOverrideTheSystemsOneByOne) {
  const LpOptions lp("", "",
                     "Default office copies=2 sides=two-sided-long-edge\nDest home media=A4\n",
                     "Dest office sides=one-sided media=Legal\n");
  EXPECT_EQ(Saved(lp, "office"), "copies=2;sides=one-sided;media=Legal;");
  EXPECT_EQ(Saved(lp, "home"), "media=A4;");
  EXPECT_EQ(Saved(lp, "hall"), "");
}

TEST(LpSavedOptions, DestinationsMatchInAnyCaseAndInstancesApart) {
  const LpOptions lp("", "", "", "Dest Office copies=2\nDest office/draft print-quality=3\n");
  EXPECT_EQ(Saved(lp, "OFFICE"), "copies=2;");
  EXPECT_EQ(Saved(lp, "office/draft"), "print-quality=3;");
}

TEST(LpSavedOptions, QuotedValuesKeepTheirBlanks) {
  const LpOptions lp("", "", "", "Dest office job-sheets=none,none page-label='Loan summary'\n");
  EXPECT_EQ(Saved(lp, "office"), "job-sheets=none,none;page-label=Loan summary;");
}

TEST(LpDestination, TheQueueOfAnInstance) {
  EXPECT_EQ(QueueOf("office/draft"), "office");
  EXPECT_EQ(QueueOf("office"), "office");
}

}  // namespace
