#include "printing/lp_options.h"

#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "printing/cups_library.h"

namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The home that libcups takes: HOME, even when empty, else the user's in the password database.
std::optional<std::string> Home() {
  if (std::optional<std::string> home = Environment("HOME")) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  int error = 0;
  while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (std::size_t{1} << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (error != 0 || !found || !found->pw_dir) return std::nullopt;
  return std::string(found->pw_dir);
}

// The text of a regular file, at most LpOptions::kFileLimit bytes of it, read as libcups reads
// it (cupsFileOpen): a gzip-compressed file is read decompressed, and the limit counts the text
// it gives, however small the file; empty when it is not a regular file or cannot be opened, as
// for lp (a directory reads as empty). Opened without blocking: a FIFO in its place would
// otherwise hold open() until a writer comes.
std::string FileText(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {};
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return {};
  }
  // cupsFileOpenFd closes the descriptor with the file, and on failure leaves it open.
  cups_file_t* file = Cups().cupsFileOpenFd(fd, "r");
  if (!file) {
    close(fd);
    return {};
  }
  // In pieces: a file is mostly far smaller than the limit.
  std::string text;
  char piece[65536];
  while (text.size() < LpOptions::kFileLimit) {
    const ssize_t got = Cups().cupsFileRead(
        file, piece, std::min(sizeof piece, LpOptions::kFileLimit - text.size()));
    // Like lp, keep the lines read before an error (a compressed file cut short, say).
    if (got <= 0) break;
    text.append(piece, static_cast<std::size_t>(got));
  }
  Cups().cupsFileClose(file);
  return text;
}

// The white space of libcups's configuration files.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view TrimmedLeft(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.substr(start);
}

std::string_view TrimmedRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Calls line(keyword, value) for each line of the file as libcups's cupsFileGetConf gives it:
// a line ends at CR, LF or CR LF, and is read in pieces of at most kLineLimit bytes, each a line
// of its own; a NUL ends the piece's text; the first "#" starts a comment, along with the blanks
// before it, unless a backslash stands before it, which is then dropped; blank lines are
// skipped; the keyword is the first word, the value the rest without the blanks around it (none
// when nothing follows the keyword).
template <typename Visit>
void ForEachConfLine(std::string_view file, Visit&& line) {
  std::size_t at = 0;
  std::string unquoted;
  while (at < file.size()) {
    std::size_t end = file.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = file.size();
    for (std::size_t piece = at; piece < end; piece += LpOptions::kLineLimit) {
      std::string_view text = file.substr(piece, std::min(LpOptions::kLineLimit, end - piece));
      text = text.substr(0, text.find('\0'));
      if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
        if (hash > 0 && text[hash - 1] == '\\') {
          unquoted.assign(text.substr(0, hash - 1));
          unquoted.append(text.substr(hash));
          text = unquoted;
        } else {
          text = TrimmedRight(text.substr(0, hash));
        }
      }
      text = TrimmedLeft(text);
      if (text.empty()) continue;
      std::size_t keywordEnd = 0;
      while (keywordEnd < text.size() && !IsBlank(text[keywordEnd])) ++keywordEnd;
      const std::string_view value = TrimmedRight(TrimmedLeft(text.substr(keywordEnd)));
      line(text.substr(0, keywordEnd), value.empty() ? std::optional<std::string_view>()
                                                     : std::optional<std::string_view>(value));
    }
    at = end;
    if (at < file.size() && file[at] == '\r') ++at;
    if (at < file.size() && file[at] == '\n') ++at;
  }
}

// libcups keeps a destination name (from the environment or a Default line) in 256 bytes.
constexpr std::size_t kNameLimit = 255;

}  // namespace

LpOptions LpOptions::Read() {
  const std::string serverRoot = Environment("CUPS_SERVERROOT").value_or("/etc/cups");
  const std::string systemPath = serverRoot + "/lpoptions";
  const std::optional<std::string> home = Home();
  const std::string userPath = home ? *home + "/.cups/lpoptions" : std::string();
  return LpOptions(Environment("LPDEST"), Environment("PRINTER"), FileText(systemPath),
                   userPath.empty() ? std::string() : FileText(userPath), systemPath, userPath);
}

LpOptions::LpOptions(std::optional<std::string> lpdest, std::optional<std::string> printer,
                     std::string_view systemFile, std::string_view userFile, std::string systemPath,
                     std::string userPath) {
  std::string systemDefault;
  std::string userDefault;
  systemLines_ = DestinationLines(systemFile, systemDefault);
  userLines_ = DestinationLines(userFile, userDefault);
  // PRINTER=lp is the old System V name of whatever printer is the default; lp ignores it. Set
  // but empty, either names a printer that does not exist, for lp too.
  if (!lpdest && printer == "lp") printer.reset();
  if (lpdest) {
    chosen_ = lpdest->substr(0, kNameLimit);
    chosenBy_ = ChoiceSource::kLpdest;
  } else if (printer) {
    chosen_ = printer->substr(0, kNameLimit);
    chosenBy_ = ChoiceSource::kPrinter;
  } else if (!userDefault.empty()) {
    chosen_ = std::move(userDefault);
    chosenBy_ = ChoiceSource::kUserFile;
    choiceFile_ = std::move(userPath);
  } else if (!systemDefault.empty()) {
    chosen_ = std::move(systemDefault);
    chosenBy_ = ChoiceSource::kSystemFile;
    choiceFile_ = std::move(systemPath);
  }
}

std::vector<LpOptions::Line> LpOptions::DestinationLines(std::string_view file,
                                                         std::string& firstDefault) {
  std::vector<Line> lines;
  bool seenDefault = false;
  ForEachConfLine(file, [&](std::string_view keyword, std::optional<std::string_view> value) {
    const bool isDefault = SameText(keyword, "Default");
    if ((!isDefault && !SameText(keyword, "Dest")) || !value) return;
    // The default is the first Default line's first word, cut at a space or a tab only; a file
    // whose first one names no queue before its "/" gives none.
    if (isDefault && !seenDefault) {
      seenDefault = true;
      std::string_view name = value->substr(0, kNameLimit);
      name = name.substr(0, name.find(' '));
      name = name.substr(0, name.find('\t'));
      if (!QueueOf(name).empty()) firstDefault = name;
    }
    // A destination's options are those after its name, which ends at any blank.
    std::size_t nameEnd = 0;
    while (nameEnd < value->size() && !IsBlank((*value)[nameEnd])) ++nameEnd;
    lines.push_back({std::string(value->substr(0, nameEnd)),
                     std::string(value->substr(std::min(nameEnd + 1, value->size())))});
  });
  return lines;
}

std::vector<JobOption> LpOptions::SavedOptions(std::string_view destination) const {
  // libcups's own parser and merge, which compares names without regard to case and keeps the
  // name first given; each line is at most kLineLimit bytes, so this takes little time.
  cups_option_t* options = nullptr;
  int count = 0;
  for (const std::vector<Line>* file : {&systemLines_, &userLines_}) {
    for (const Line& line : *file) {
      if (!SameText(line.destination, destination)) continue;
      count = Cups().cupsParseOptions(line.options.c_str(), count, &options);
      break;
    }
  }
  std::vector<JobOption> saved;
  saved.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) saved.push_back({options[i].name, options[i].value});
  Cups().cupsFreeOptions(count, options);
  return saved;
}

std::string QueueOf(std::string_view destination) {
  return std::string(destination.substr(0, destination.find('/')));
}
