#pragma once

// The printer and options that lp would use, read from the environment and the lpoptions files.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printing/job_option.h"

/// The printer that the user chose for lp and the options saved for it with lpoptions, found as
/// lp finds them: LPDEST, then PRINTER, then the default in the user's lpoptions file
/// (~/.cups/lpoptions), then the one in the system's (/etc/cups/lpoptions). A user who is not a
/// printer administrator can choose a default printer only this way; the scheduler's own default
/// comes last, and is not known here. The files are read as libcups reads them, gzip-compressed
/// or not, line by line in pieces of at most kLineLimit bytes.
class LpOptions {
 public:
  /// Reads the environment and the two files as they are now. A file that is not a regular file,
  /// or cannot be read, counts as absent; of a larger one only the first kFileLimit bytes count
  /// (of a compressed one, of the text it holds).
  static LpOptions Read();

  /// Where the chosen destination was named.
  enum class ChoiceSource { kNone, kLpdest, kPrinter, kUserFile, kSystemFile };

  /// The choice as the environment (LPDEST, PRINTER: none when unset) and the two files' text
  /// give it; the paths only name the file that chose.
  LpOptions(std::optional<std::string> lpdest, std::optional<std::string> printer,
            std::string_view systemFile, std::string_view userFile, std::string systemPath = {},
            std::string userPath = {});

  /// The destination chosen, "QUEUE" or "QUEUE/INSTANCE"; empty when nothing chooses one, or when
  /// LPDEST or PRINTER is set but empty (which names no printer that exists).
  const std::string& Chosen() const { return chosen_; }

  ChoiceSource ChosenBy() const { return chosenBy_; }

  /// The lpoptions file that chose it, for kUserFile and kSystemFile (such as
  /// "/root/.cups/lpoptions"); else empty.
  const std::string& ChoiceFile() const { return choiceFile_; }

  /// The options saved for destination ("QUEUE" or "QUEUE/INSTANCE"): those of the first line
  /// that names it in the system file, each overridden by those of the first line that names it
  /// in the user's file. An option keeps the name it was first given: names are compared without
  /// regard to case. In the order of libcups (by name).
  std::vector<JobOption> SavedOptions(std::string_view destination) const;

  /// How much of a line libcups reads as one: its line buffer holds 8192 bytes with the final
  /// NUL; the rest of a longer line is read as the lines that follow.
  static constexpr std::size_t kLineLimit = 8191;

  /// How much of an lpoptions file is read. The lpoptions command writes one line per
  /// destination and instance, of which lp reads at most kLineLimit bytes: 4 MiB holds 512 such
  /// lines at their longest, beyond any real file, and reads in a few milliseconds from a local
  /// disk, while a file that grows without end (or a device) cannot hold the lookup for long.
  static constexpr std::size_t kFileLimit = std::size_t{4} << 20;

 private:
  // A "Dest" or "Default" line of an lpoptions file: the destination it names and the text of
  // its options.
  struct Line {
    std::string destination;
    std::string options;
  };
  static std::vector<Line> DestinationLines(std::string_view file, std::string& firstDefault);

  std::vector<Line> systemLines_;
  std::vector<Line> userLines_;
  std::string chosen_;
  ChoiceSource chosenBy_ = ChoiceSource::kNone;
  std::string choiceFile_;
};

/// The queue of a destination "QUEUE/INSTANCE".
std::string QueueOf(std::string_view destination);
