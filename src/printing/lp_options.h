#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "printing/job_option.h"

/// The printer that the user chose for lp and the options saved for it with lpoptions, found as
/// lp finds them: LPDEST, then PRINTER, then the default in the user's lpoptions file
/// (~/.cups/lpoptions), then the one in the system's (/etc/cups/lpoptions). A user who is not a
/// printer administrator can choose a default printer only this way; the scheduler's own default
/// comes last, and is not known here.
class LpOptions {
 public:
  /// Reads the environment and the two files as they are now.
  static LpOptions Read();

  /// Where the chosen destination was named.
  enum class ChoiceSource { kNone, kLpdest, kPrinter, kUserFile, kSystemFile };

  /// The choice as the environment (LPDEST, PRINTER) and the two files' text give it; the paths
  /// only name the file that chose.
  LpOptions(std::string lpdest, std::string printer, std::string_view systemFile,
            std::string_view userFile, std::string systemPath = {}, std::string userPath = {});

  /// The destination chosen, "QUEUE" or "QUEUE/INSTANCE"; empty when nothing chooses one.
  const std::string& Chosen() const { return chosen_; }

  ChoiceSource ChosenBy() const { return chosenBy_; }

  /// The lpoptions file that chose it, for kUserFile and kSystemFile (such as
  /// "/root/.cups/lpoptions"); else empty.
  const std::string& ChoiceFile() const { return choiceFile_; }

  /// The options saved for destination ("QUEUE" or "QUEUE/INSTANCE"): the system file's, each
  /// overridden by the user's of the same name.
  std::vector<JobOption> SavedOptions(std::string_view destination) const;

 private:
  // One "Dest" or "Default" line of an lpoptions file.
  struct Line {
    std::string destination;
    std::vector<JobOption> options;
  };
  static void Parse(std::string_view file, std::vector<Line>& lines, std::string& chosen);

  std::vector<Line> lines_;  // the system file's first, then the user's
  std::string chosen_;
  ChoiceSource chosenBy_ = ChoiceSource::kNone;
  std::string choiceFile_;
};

/// The queue of a destination "QUEUE/INSTANCE".
std::string QueueOf(std::string_view destination);
