#include "printing/printer_attributes.h"

#include <cstdlib>
#include <string_view>

#include <strings.h>

#include "printing/cups_library.h"

namespace {

// Two sizes of paper are the same when they differ by at most this many hundredths of a
// millimetre: a PPD rounds its sizes to whole points (A4 is 595 x 842 points, 209.9 x 297.04 mm).
constexpr int kSameSize = 50;

int Integer(ipp_t* ipp, const char* name) {
  ipp_attribute_t* attribute = Cups().ippFindAttribute(ipp, name, IPP_TAG_INTEGER);
  return attribute ? Cups().ippGetInteger(attribute, 0) : 0;
}

// The size and margins of a media-col value; none when it gives no fixed size.
std::optional<CupsPaper> PaperOf(ipp_t* col) {
  ipp_attribute_t* size = Cups().ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
  ipp_t* dimensions = size ? Cups().ippGetCollection(size, 0) : nullptr;
  if (!dimensions || !Cups().ippFindAttribute(dimensions, "x-dimension", IPP_TAG_INTEGER) ||
      !Cups().ippFindAttribute(dimensions, "y-dimension", IPP_TAG_INTEGER)) {
    return std::nullopt;
  }
  CupsPaper paper;
  paper.width = Integer(dimensions, "x-dimension");
  paper.length = Integer(dimensions, "y-dimension");
  paper.left = Integer(col, "media-left-margin");
  paper.right = Integer(col, "media-right-margin");
  paper.top = Integer(col, "media-top-margin");
  paper.bottom = Integer(col, "media-bottom-margin");
  return paper;
}

// The first paper in the printer's list of that size, with its margins. The list may come as
// several attributes of that name (split_value_set.h), read in their order.
std::optional<CupsPaper> PaperOfSize(ipp_t* printer, int width, int length) {
  for (ipp_attribute_t* database = Cups().ippFirstAttribute(printer); database;
       database = Cups().ippNextAttribute(printer)) {
    if (!IsPaperList(database)) continue;
    for (int i = 0; i < Cups().ippGetCount(database); ++i) {
      const std::optional<CupsPaper> paper = PaperOf(Cups().ippGetCollection(database, i));
      // In long long: a printer may give any 32-bit size.
      if (paper && std::llabs(static_cast<long long>(paper->width) - width) <= kSameSize &&
          std::llabs(static_cast<long long>(paper->length) - length) <= kSameSize) {
        return paper;
      }
    }
  }
  return std::nullopt;
}

// The paper that the user saved for the printer, when the printer has it. A saved media may name
// it as the queue's driver does ("A4"), by its PWG name ("iso_a4_210x297mm") or by its old name
// ("a4"), and may list a tray or a type after it ("A4,tray-1").
std::optional<CupsPaper> SavedPaper(ipp_t* printer, const std::vector<JobOption>& saved) {
  for (const JobOption& option : saved) {
    if (!IsPaperOption(option)) continue;
    const std::string name = option.value.substr(0, option.value.find(','));
    pwg_media_t* media = Cups().pwgMediaForPWG(name.c_str());
    if (!media) media = Cups().pwgMediaForLegacy(name.c_str());
    if (!media) media = Cups().pwgMediaForPPD(name.c_str());
    if (!media) continue;
    if (std::optional<CupsPaper> paper = PaperOfSize(printer, media->width, media->length)) {
      return paper;
    }
    // A printer that lists no paper at all (a raw queue) takes the saved one as it is.
    if (!Cups().ippFindAttribute(printer, "media-col-database", IPP_TAG_BEGIN_COLLECTION)) {
      return CupsPaper{{}, media->width, media->length, 0, 0, 0, 0};
    }
  }
  return std::nullopt;
}

// The printer's default paper: media-col-default, else the size media-default names.
std::optional<CupsPaper> DefaultPaper(ipp_t* printer) {
  ipp_attribute_t* name = Cups().ippFindAttribute(printer, "media-default", IPP_TAG_ZERO);
  const char* keyword = name ? Cups().ippGetString(name, 0, nullptr) : nullptr;
  ipp_attribute_t* col =
      Cups().ippFindAttribute(printer, "media-col-default", IPP_TAG_BEGIN_COLLECTION);
  std::optional<CupsPaper> paper = col ? PaperOf(Cups().ippGetCollection(col, 0)) : std::nullopt;
  pwg_media_t* media = keyword ? Cups().pwgMediaForPWG(keyword) : nullptr;
  if (!paper && media) {
    paper = PaperOfSize(printer, media->width, media->length);
    if (!paper) paper = CupsPaper{{}, media->width, media->length, 0, 0, 0, 0};
  }
  if (!paper) return std::nullopt;
  if (keyword) {
    paper->media = keyword;
  } else if (pwg_media_t* size = Cups().pwgMediaForSize(paper->width, paper->length)) {
    paper->media = size->pwg;
  }
  return paper;
}

// The kinds of value of a queue's default that libcups makes an option of.
bool IsOptionValue(ipp_tag_t tag) {
  return tag == IPP_TAG_BOOLEAN || tag == IPP_TAG_ENUM || tag == IPP_TAG_INTEGER ||
         tag == IPP_TAG_KEYWORD || tag == IPP_TAG_NAME || tag == IPP_TAG_RANGE;
}

}  // namespace

// The saved options, each named as the scheduler names the default of that option when it has
// one ("copies" for a saved "Copies", from copies-default): lp adds the saved options to the
// queue's defaults without regard to case, and the scheduler reads only the names it knows.
std::vector<JobOption> SpelledAsTheScheduler(std::vector<JobOption> saved, ipp_t* queue) {
  constexpr std::string_view kDefault = "-default";
  for (ipp_attribute_t* attribute = Cups().ippFirstAttribute(queue); attribute;
       attribute = Cups().ippNextAttribute(queue)) {
    const char* name = Cups().ippGetName(attribute);
    if (!name || !IsOptionValue(Cups().ippGetValueTag(attribute))) continue;
    const std::string_view full(name);
    // The paper's default comes with the queue's attributes for the paper; lp does not have it
    // among the defaults it names the saved options after (its jobs carry a saved "MEDIA" as it
    // is, checked with Debian 12's scheduler).
    if (full.starts_with("notify-") || full.starts_with("print-quality-") ||
        full == "media-default") {
      continue;
    }
    const std::size_t suffix = full.find(kDefault);
    if (suffix == std::string_view::npos || suffix == 0) continue;
    const std::string_view option = full.substr(0, suffix);
    for (JobOption& each : saved) {
      if (each.name.size() == option.size() &&
          strncasecmp(each.name.data(), option.data(), option.size()) == 0) {
        each.name = option;
      }
    }
  }
  return saved;
}

bool IsPaperList(ipp_attribute_t* attribute) {
  const char* name = Cups().ippGetName(attribute);
  return name && std::string_view(name) == "media-col-database" &&
         Cups().ippGetValueTag(attribute) == IPP_TAG_BEGIN_COLLECTION;
}

bool IsClass(ipp_t* queue) {
  ipp_attribute_t* type = Cups().ippFindAttribute(queue, "printer-type", IPP_TAG_ENUM);
  return type && (Cups().ippGetInteger(type, 0) & CUPS_PRINTER_CLASS);
}

// The paper of a queue: the one the user saved for it when the printer has it, else its default.
std::optional<CupsPaper> PaperOfQueue(ipp_t* queue, const std::vector<JobOption>& saved) {
  std::optional<CupsPaper> paper = SavedPaper(queue, saved);
  return paper ? paper : DefaultPaper(queue);
}

bool NeedsPaperList(ipp_t* printer, const std::vector<JobOption>& saved) {
  for (const JobOption& option : saved) {
    if (IsPaperOption(option)) return true;
  }
  // The default paper is looked up in the list only when the printer names it by keyword alone.
  ipp_attribute_t* col =
      Cups().ippFindAttribute(printer, "media-col-default", IPP_TAG_BEGIN_COLLECTION);
  return !(col && PaperOf(Cups().ippGetCollection(col, 0))) &&
         Cups().ippFindAttribute(printer, "media-default", IPP_TAG_ZERO);
}
