#include "printing/cups_queue.h"

#include <cups/cups.h>

#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>

#include "printing/cups_budget.h"
#include "printing/cups_connection.h"
#include "printing/lp_options.h"

namespace {

// Two sizes of paper are the same when they differ by at most this many hundredths of a
// millimetre: a PPD rounds its sizes to whole points (A4 is 595 x 842 points, 209.9 x 297.04 mm).
constexpr int kSameSize = 50;

// Options sent with every job, besides the paper the report was laid out for.
// pdftops-renderer: on a PostScript queue, and on "print to PDF" queues that go through
// PostScript, the default pdftops step turns the TrueType subset that Qt embeds into bitmap
// (Type 3) fonts; pdftocairo keeps the glyphs as outlines, so the text stays sharp and readable.
const JobOption kJobOptions[] = {{"pdftops-renderer", "pdftocairo"}};

// A request as the scheduler's own clients make it, about the queue when one is named. Each part
// added is checked: Take() gives the request only when every part of it could be made.
class Request {
 public:
  explicit Request(ipp_op_t operation, const std::string& queue = {})
      : ipp_(ippNewRequest(operation)) {
    if (!queue.empty()) {
      char uri[HTTP_MAX_URI];
      // A name too long for an address names no queue.
      complete_ =
          httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                           ippPort(), "/printers/%s", queue.c_str()) == HTTP_URI_STATUS_OK;
      Add(ippAddString(Get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri));
    }
    Add(ippAddString(Get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                     cupsUser()));
  }

  ipp_t* Get() const { return ipp_.get(); }
  void Add(const ipp_attribute_t* added) { complete_ = complete_ && added; }
  /// The request, to be freed by the taker; null when a part of it could not be made.
  ipp_t* Take() { return complete_ ? ipp_.release() : nullptr; }

 private:
  Ipp ipp_;
  bool complete_ = true;
};

int Integer(ipp_t* ipp, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(ipp, name, IPP_TAG_INTEGER);
  return attribute ? ippGetInteger(attribute, 0) : 0;
}

// The size and margins of a media-col value; none when it gives no fixed size.
std::optional<CupsPaper> PaperOf(ipp_t* col) {
  ipp_attribute_t* size = ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
  ipp_t* dimensions = size ? ippGetCollection(size, 0) : nullptr;
  if (!dimensions || !ippFindAttribute(dimensions, "x-dimension", IPP_TAG_INTEGER) ||
      !ippFindAttribute(dimensions, "y-dimension", IPP_TAG_INTEGER)) {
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

// The first paper in the printer's list of that size, with its margins.
std::optional<CupsPaper> PaperOfSize(ipp_t* printer, int width, int length) {
  ipp_attribute_t* database =
      ippFindAttribute(printer, "media-col-database", IPP_TAG_BEGIN_COLLECTION);
  for (int i = 0; i < ippGetCount(database); ++i) {
    const std::optional<CupsPaper> paper = PaperOf(ippGetCollection(database, i));
    if (paper && std::abs(paper->width - width) <= kSameSize &&
        std::abs(paper->length - length) <= kSameSize) {
      return paper;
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
    pwg_media_t* media = pwgMediaForPWG(name.c_str());
    if (!media) media = pwgMediaForLegacy(name.c_str());
    if (!media) media = pwgMediaForPPD(name.c_str());
    if (!media) continue;
    if (std::optional<CupsPaper> paper = PaperOfSize(printer, media->width, media->length)) {
      return paper;
    }
    // A printer that lists no paper at all (a raw queue) takes the saved one as it is.
    if (!ippFindAttribute(printer, "media-col-database", IPP_TAG_BEGIN_COLLECTION)) {
      return CupsPaper{{}, media->width, media->length, 0, 0, 0, 0};
    }
  }
  return std::nullopt;
}

// The printer's default paper: media-col-default, else the size media-default names.
std::optional<CupsPaper> DefaultPaper(ipp_t* printer) {
  ipp_attribute_t* name = ippFindAttribute(printer, "media-default", IPP_TAG_ZERO);
  const char* keyword = name ? ippGetString(name, 0, nullptr) : nullptr;
  ipp_attribute_t* col = ippFindAttribute(printer, "media-col-default", IPP_TAG_BEGIN_COLLECTION);
  std::optional<CupsPaper> paper = col ? PaperOf(ippGetCollection(col, 0)) : std::nullopt;
  pwg_media_t* media = keyword ? pwgMediaForPWG(keyword) : nullptr;
  if (!paper && media) {
    paper = PaperOfSize(printer, media->width, media->length);
    if (!paper) paper = CupsPaper{{}, media->width, media->length, 0, 0, 0, 0};
  }
  if (!paper) return std::nullopt;
  if (keyword) {
    paper->media = keyword;
  } else if (pwg_media_t* size = pwgMediaForSize(paper->width, paper->length)) {
    paper->media = size->pwg;
  }
  return paper;
}

// Asks the scheduler for its default destination (cupsGetDefault2 would give no reason when it
// fails).
CupsAnswer SchedulersDefault(Connection& connection) {
  Request request(IPP_OP_CUPS_GET_DEFAULT);
  request.Add(ippAddString(request.Get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
                           "requested-attributes", nullptr, "printer-name"));
  ipp_t* made = request.Take();
  if (!made) return CupsAnswer::Of(CupsAnswer::kNotFound);
  const Reply reply = connection.Ask(made, "/");
  ipp_attribute_t* name =
      reply.Succeeded() ? ippFindAttribute(reply.ipp.get(), "printer-name", IPP_TAG_NAME) : nullptr;
  const char* queue = name ? ippGetString(name, 0, nullptr) : nullptr;
  if (!queue || !*queue) {
    // Answered, without a printer: there is no default.
    return reply.Succeeded() ? CupsAnswer::Of(CupsAnswer::kNotFound) : connection.Failure(reply);
  }
  CupsAnswer found;
  found.queue = queue;
  return found;
}

// Creates a job on the queue with an empty title and the options; 0, with the failure, when the
// scheduler did not take it. (cupsCreateJob looks the queue up first, and on failure falls back
// on a connection of its own without a bound.)
int CreateJob(Connection& connection, const std::string& queue,
              const std::vector<JobOption>& options, CupsAnswer& failure) {
  cups_option_t* cupsOptions = nullptr;
  int optionCount = 0;
  for (const JobOption& option : options) {
    optionCount =
        cupsAddOption(option.name.c_str(), option.value.c_str(), optionCount, &cupsOptions);
  }
  Request request(IPP_OP_CREATE_JOB, queue);
  request.Add(
      ippAddString(request.Get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, ""));
  if (request.Get()) {
    cupsEncodeOptions2(request.Get(), optionCount, cupsOptions, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request.Get(), optionCount, cupsOptions, IPP_TAG_JOB);
  }
  cupsFreeOptions(optionCount, cupsOptions);
  ipp_t* made = request.Take();
  if (!made) {
    failure = CupsAnswer::Of(CupsAnswer::kUnmade);
    return 0;
  }
  const Reply reply = connection.Ask(made, ("/printers/" + queue).c_str());
  ipp_attribute_t* id =
      reply.Succeeded() ? ippFindAttribute(reply.ipp.get(), "job-id", IPP_TAG_INTEGER) : nullptr;
  const int job = id ? ippGetInteger(id, 0) : 0;
  if (job == 0) failure = connection.Failure(reply);
  return job;
}

// Cancels a job that was taken and not accepted; false when the scheduler did not say it did
// by the deadline.
bool CancelJob(const std::string& queue, int job, CupsDeadline deadline) {
  Connection connection(deadline, nullptr);
  if (!connection.Http()) return false;
  Request request(IPP_OP_CANCEL_JOB, queue);
  request.Add(ippAddInteger(request.Get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job));
  ipp_t* made = request.Take();
  return made && connection.Ask(made, ("/printers/" + queue).c_str()).Succeeded();
}

// What the scheduler says of one queue: its name, type, members and paper. None when the
// request could not be made: a name too long for an address names no queue.
std::optional<Reply> QueueAttributes(Connection& connection, const std::string& queue) {
  Request request(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
  static const char* const kAttributes[] = {
      "printer-name",      "printer-type",       "member-names",    "media-default",
      "media-col-default", "media-col-database", "printer-defaults"};
  request.Add(ippAddStrings(request.Get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
                            "requested-attributes", std::size(kAttributes), nullptr, kAttributes));
  ipp_t* made = request.Take();
  if (!made) return std::nullopt;
  return connection.Ask(made, "/");
}

// The kinds of value of a queue's default that libcups makes an option of.
bool IsOptionValue(ipp_tag_t tag) {
  return tag == IPP_TAG_BOOLEAN || tag == IPP_TAG_ENUM || tag == IPP_TAG_INTEGER ||
         tag == IPP_TAG_KEYWORD || tag == IPP_TAG_NAME || tag == IPP_TAG_RANGE;
}

// The saved options, each named as the scheduler names the default of that option when it has
// one ("copies" for a saved "Copies", from copies-default): lp adds the saved options to the
// queue's defaults without regard to case, and the scheduler reads only the names it knows.
std::vector<JobOption> SpelledAsTheScheduler(std::vector<JobOption> saved, ipp_t* queue) {
  constexpr std::string_view kDefault = "-default";
  for (ipp_attribute_t* attribute = ippFirstAttribute(queue); attribute;
       attribute = ippNextAttribute(queue)) {
    const char* name = ippGetName(attribute);
    if (!name || !IsOptionValue(ippGetValueTag(attribute))) continue;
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

bool IsClass(ipp_t* queue) {
  ipp_attribute_t* type = ippFindAttribute(queue, "printer-type", IPP_TAG_ENUM);
  return type && (ippGetInteger(type, 0) & CUPS_PRINTER_CLASS);
}

// The paper of a queue: the one the user saved for it when the printer has it, else its default.
std::optional<CupsPaper> PaperOfQueue(ipp_t* queue, const std::vector<JobOption>& saved) {
  std::optional<CupsPaper> paper = SavedPaper(queue, saved);
  return paper ? paper : DefaultPaper(queue);
}

// The paper that a job sent to a class comes out on when it names none, as lp's jobs do: the
// class says nothing of paper, and the member that prints the job takes its own default. The
// report is laid out on that of the first member that names one (a user's saved paper goes with
// the job, and the member prints on it when it has it).
std::optional<CupsPaper> PaperOfClass(Connection& connection, ipp_t* cls,
                                      const std::vector<JobOption>& saved) {
  ipp_attribute_t* members = ippFindAttribute(cls, "member-names", IPP_TAG_NAME);
  for (int i = 0; i < ippGetCount(members); ++i) {
    const char* member = ippGetString(members, i, nullptr);
    if (!member) continue;
    const std::optional<Reply> reply = QueueAttributes(connection, member);
    if (!reply || !reply->Succeeded()) continue;
    if (std::optional<CupsPaper> paper = PaperOfQueue(reply->ipp.get(), saved)) return paper;
  }
  return std::nullopt;
}

// The options a job to the destination found carries, as lp merges them: the options the user
// saved for it go with the job, and the job names the paper the report was laid out for. The
// saved paper option does when the printer has that paper, else the paper is asked for by name.
// The program's own options come last and win.
std::vector<JobOption> JobOptions(const CupsAnswer& found) {
  const std::string media = found.paper ? found.paper->media : std::string();
  std::vector<JobOption> options;
  for (const JobOption& option : found.savedOptions) {
    if (!IsPaperOption(option) || media.empty()) options.push_back(option);
  }
  options.insert(options.end(), std::begin(kJobOptions), std::end(kJobOptions));
  if (!media.empty()) options.push_back({"media", media});
  return options;
}

CupsAnswer FindQueue(const std::string& queue, CupsDeadline deadline, CupsProgress* progress,
                     const std::optional<CupsPaper>& fallback) {
  const LpOptions lpOptions = LpOptions::Read();
  const bool usersChoice = queue.empty() && lpOptions.ChosenBy() != LpOptions::ChoiceSource::kNone;
  std::string destination = queue.empty() ? lpOptions.Chosen() : queue;
  Connection connection(deadline, progress);
  if (!connection.Http()) return connection.Unconnected();
  if (!usersChoice && destination.empty()) {
    // Nothing of the user's chooses one: the scheduler's default.
    CupsAnswer fallback = SchedulersDefault(connection);
    if (fallback.outcome != CupsAnswer::kDone) return fallback;
    destination = fallback.queue;
  }
  // Asked by hand: cupsGetNamedDest falls back on a connection of its own, without a bound, when
  // its request fails.
  // A name without a queue (LPDEST or PRINTER set but empty) names none that exists, as for lp.
  const std::string queueName = QueueOf(destination);
  const std::optional<Reply> reply =
      queueName.empty() ? std::nullopt : QueueAttributes(connection, queueName);
  if (!reply || !reply->Succeeded()) {
    CupsAnswer failure = reply ? connection.Failure(*reply) : CupsAnswer::Of(CupsAnswer::kNotFound);
    failure.queue = destination;
    if (usersChoice) {
      failure.chosenBy = lpOptions.ChosenBy();
      failure.choiceFile = lpOptions.ChoiceFile();
    }
    return failure;
  }

  CupsAnswer found;
  found.queue = destination;
  ipp_t* attributes = reply->ipp.get();
  found.savedOptions = SpelledAsTheScheduler(lpOptions.SavedOptions(destination), attributes);
  found.isClass = IsClass(attributes);
  found.paper = found.isClass ? PaperOfClass(connection, attributes, found.savedOptions)
                              : PaperOfQueue(attributes, found.savedOptions);
  if (!found.paper) found.paper = fallback;
  // A job sent to a class names no paper the user did not save: its member takes its own.
  if (found.paper && found.isClass) found.paper->media.clear();
  found.jobOptions = JobOptions(found);
  return found;
}

}  // namespace

CupsAnswer FindCupsQueue(const std::string& queue, CupsDeadline deadline, CupsProgress* progress,
                         const std::optional<CupsPaper>& fallback) {
  CupsAnswer answer = FindQueue(queue, deadline, progress, fallback);
  answer.keptQueue = !queue.empty();
  return answer;
}

bool CupsJobTicket::BeginCreating() {
  const std::lock_guard lock(mutex_);
  creating_ = !ending_;
  return creating_;
}

bool CupsJobTicket::Created(const std::string& queue, int job) {
  {
    const std::lock_guard lock(mutex_);
    creating_ = false;
    queue_ = queue;
    job_ = job;
  }
  created_.notify_all();
  const std::lock_guard lock(mutex_);
  return !ending_;
}

void CupsJobTicket::Accepted() {
  const std::lock_guard lock(mutex_);
  accepted_ = true;
}

void CupsJobTicket::CancelAtExit(std::chrono::steady_clock::duration bound) {
  const CupsDeadline deadline = std::chrono::steady_clock::now() + bound;
  std::unique_lock lock(mutex_);
  ending_ = true;
  // A job asked for and not answered yet may be created any moment: its number is waited for.
  created_.wait_until(lock, deadline, [this] { return !creating_; });
  if (job_ == 0 || accepted_) return;
  const std::string queue = queue_;
  const int job = job_;
  lock.unlock();
  CancelJob(queue, job, deadline);
}

CupsAnswer SubmitCupsJob(const std::string& destination, std::string_view document,
                         const std::vector<JobOption>& options, CupsDeadline deadline,
                         CupsProgress* progress, CupsJobTicket* ticket) {
  const std::string queue = QueueOf(destination);
  Connection connection(deadline, progress);
  if (!connection.Http()) return connection.Unconnected();

  CupsAnswer failure;
  // A program that is ending creates no job; the answer is then never read.
  if (ticket && !ticket->BeginCreating()) return CupsAnswer::Of(CupsAnswer::kTimedOut);
  const int job = CreateJob(connection, queue, options, failure);
  failure.queue = destination;
  if (ticket && !ticket->Created(queue, job)) return CupsAnswer::Of(CupsAnswer::kTimedOut);
  if (job == 0) return failure;

  Request request(IPP_OP_SEND_DOCUMENT, queue);
  request.Add(ippAddInteger(request.Get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job));
  request.Add(
      ippAddString(request.Get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, ""));
  request.Add(ippAddString(request.Get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format",
                           nullptr, CUPS_FORMAT_PDF));
  request.Add(ippAddBoolean(request.Get(), IPP_TAG_OPERATION, "last-document", 1));
  ipp_t* made = request.Take();
  const Reply reply =
      made ? connection.Send(made, ("/printers/" + queue).c_str(), document) : Reply{};
  if (reply.Succeeded()) {
    if (ticket) ticket->Accepted();
    CupsAnswer done;
    done.queue = destination;
    return done;
  }
  failure = made ? connection.Failure(reply) : CupsAnswer::Of(CupsAnswer::kUnmade);
  failure.queue = destination;
  failure.mayStillPrint = !CancelJob(queue, job, deadline + kCupsCancelTime);
  return failure;
}
