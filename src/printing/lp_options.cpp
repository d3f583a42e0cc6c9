#include "printing/lp_options.h"

#include <cups/cups.h>

#include <strings.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The text of a file; empty when it cannot be read, as for lp.
std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// CUPS compares destination names without regard to case.
bool SameDestination(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

LpOptions LpOptions::Read() {
  std::string serverRoot = Environment("CUPS_SERVERROOT");
  if (serverRoot.empty()) serverRoot = "/etc/cups";
  const std::string home = Environment("HOME");
  const std::string systemPath = serverRoot + "/lpoptions";
  const std::string userPath = home.empty() ? std::string() : home + "/.cups/lpoptions";
  return LpOptions(Environment("LPDEST"), Environment("PRINTER"), FileText(systemPath),
                   userPath.empty() ? std::string() : FileText(userPath), systemPath, userPath);
}

LpOptions::LpOptions(std::string lpdest, std::string printer, std::string_view systemFile,
                     std::string_view userFile, std::string systemPath, std::string userPath) {
  std::string systemDefault;
  std::string userDefault;
  Parse(systemFile, lines_, systemDefault);
  Parse(userFile, lines_, userDefault);
  // PRINTER=lp is the old System V name of whatever printer is the default; lp ignores it.
  if (printer == "lp") printer.clear();
  if (!lpdest.empty()) {
    chosen_ = std::move(lpdest);
    chosenBy_ = ChoiceSource::kLpdest;
  } else if (!printer.empty()) {
    chosen_ = std::move(printer);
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

void LpOptions::Parse(std::string_view file, std::vector<Line>& lines, std::string& chosen) {
  std::istringstream text{std::string(file)};
  for (std::string line; std::getline(text, line);) {
    std::istringstream words(line);
    std::string keyword;
    Line parsed;
    words >> keyword >> parsed.destination;
    const bool isDefault = strcasecmp(keyword.c_str(), "Default") == 0;
    if ((!isDefault && strcasecmp(keyword.c_str(), "Dest") != 0) || parsed.destination.empty()) {
      continue;
    }
    std::string rest;
    std::getline(words, rest);
    cups_option_t* options = nullptr;
    const int count = cupsParseOptions(rest.c_str(), 0, &options);
    for (int i = 0; i < count; ++i) parsed.options.push_back({options[i].name, options[i].value});
    cupsFreeOptions(count, options);
    if (isDefault) chosen = parsed.destination;
    lines.push_back(std::move(parsed));
  }
}

std::vector<JobOption> LpOptions::SavedOptions(std::string_view destination) const {
  std::vector<JobOption> saved;
  for (const Line& line : lines_) {
    if (!SameDestination(line.destination, destination)) continue;
    for (const JobOption& option : line.options) {
      bool replaced = false;
      for (JobOption& earlier : saved) {
        if (strcasecmp(earlier.name.c_str(), option.name.c_str()) == 0) {
          earlier.value = option.value;
          replaced = true;
        }
      }
      if (!replaced) saved.push_back(option);
    }
  }
  return saved;
}

std::string QueueOf(std::string_view destination) {
  return std::string(destination.substr(0, destination.find('/')));
}
