#include "printing/cups_queue.h"

#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "printing/created_jobs.h"
#include "printing/cups_budget.h"
#include "printing/cups_connection.h"
#include "printing/cups_library.h"
#include "printing/cups_request.h"
#include "printing/lp_options.h"
#include "printing/printer_attributes.h"

namespace {

// Options sent with every job, besides the paper the report was laid out for.
// pdftops-renderer: on a PostScript queue, and on "print to PDF" queues that go through
// PostScript, the default pdftops step turns the TrueType subset that Qt embeds into bitmap
// (Type 3) fonts; pdftocairo keeps the glyphs as outlines, so the text stays sharp and readable.
const JobOption kJobOptions[] = {{"pdftops-renderer", "pdftocairo"}};

// Asks the scheduler for its default destination (cupsGetDefault2 would give no reason when it
// fails).
CupsAnswer SchedulersDefault(Connection& connection) {
  CupsRequest request(IPP_OP_CUPS_GET_DEFAULT);
  request.Add(Cups().ippAddString(request.Get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
                                  "requested-attributes", nullptr, "printer-name"));
  ipp_t* made = request.Take();
  if (!made) return CupsAnswer::Of(CupsAnswer::kNotFound);
  const Reply reply = connection.Ask(made, "/");
  ipp_attribute_t* name =
      reply.Succeeded() ? Cups().ippFindAttribute(reply.ipp.get(), "printer-name", IPP_TAG_NAME)
                        : nullptr;
  const char* queue = name ? Cups().ippGetString(name, 0, nullptr) : nullptr;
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
        Cups().cupsAddOption(option.name.c_str(), option.value.c_str(), optionCount, &cupsOptions);
  }
  CupsRequest request(IPP_OP_CREATE_JOB, queue);
  request.Add(
      Cups().ippAddString(request.Get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, ""));
  if (request.Get()) {
    Cups().cupsEncodeOptions2(request.Get(), optionCount, cupsOptions, IPP_TAG_OPERATION);
    Cups().cupsEncodeOptions2(request.Get(), optionCount, cupsOptions, IPP_TAG_JOB);
  }
  Cups().cupsFreeOptions(optionCount, cupsOptions);
  ipp_t* made = request.Take();
  if (!made) {
    failure = CupsAnswer::Of(CupsAnswer::kUnmade);
    return 0;
  }
  const Reply reply = connection.Ask(made, ("/printers/" + queue).c_str());
  ipp_attribute_t* id = reply.Succeeded()
                            ? Cups().ippFindAttribute(reply.ipp.get(), "job-id", IPP_TAG_INTEGER)
                            : nullptr;
  const int job = id ? Cups().ippGetInteger(id, 0) : 0;
  if (job == 0) failure = connection.Failure(reply);
  return job;
}

// Asks for the attributes of one queue; none when the request could not be made.
std::optional<Reply> AskAttributes(Connection& connection, const std::string& queue,
                                   const std::vector<const char*>& names) {
  CupsRequest request(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
  request.Add(Cups().ippAddStrings(request.Get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
                                   "requested-attributes", static_cast<int>(names.size()), nullptr,
                                   names.data()));
  ipp_t* made = request.Take();
  if (!made) return std::nullopt;
  return connection.Ask(made, "/");
}

// What the scheduler says of one queue: its name, type, members, defaults and default paper;
// and its list of papers only when the paper saved for it must be matched there or its default
// paper is named by keyword alone: a printer may list tens of thousands of papers (4 MB), which
// would otherwise be read at every press. None when the request could not be made.
std::optional<Reply> QueueAttributes(Connection& connection, const std::string& queue,
                                     const std::vector<JobOption>& saved) {
  std::optional<Reply> reply =
      AskAttributes(connection, queue,
                    {"printer-name", "printer-type", "member-names", "media-default",
                     "media-col-default", "printer-defaults"});
  if (!reply || !reply->Succeeded() || IsClass(reply->ipp.get()) ||
      !NeedsPaperList(reply->ipp.get(), saved)) {
    return reply;
  }
  std::optional<Reply> papers = AskAttributes(connection, queue, {"media-col-database"});
  if (!papers || !papers->Succeeded()) return papers;
  // The list comes as one attribute for each paper (split_value_set.h).
  ipp_t* answer = papers->ipp.get();
  for (ipp_attribute_t* list = Cups().ippFirstAttribute(answer); list;
       list = Cups().ippNextAttribute(answer)) {
    if (IsPaperList(list)) Cups().ippCopyAttribute(reply->ipp.get(), list, 0);
  }
  return reply;
}

// The paper that a job sent to a class comes out on when it names none, as lp's jobs do: the
// class says nothing of paper, and the member that prints the job takes its own default. The
// report is laid out on that of the first member that names one (a user's saved paper goes with
// the job, and the member prints on it when it has it).
std::optional<CupsPaper> PaperOfClass(Connection& connection, ipp_t* cls,
                                      const std::vector<JobOption>& saved) {
  ipp_attribute_t* members = Cups().ippFindAttribute(cls, "member-names", IPP_TAG_NAME);
  for (int i = 0; i < Cups().ippGetCount(members); ++i) {
    const char* member = Cups().ippGetString(members, i, nullptr);
    if (!member) continue;
    const std::optional<Reply> reply = QueueAttributes(connection, member, saved);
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
      queueName.empty()
          ? std::nullopt
          : QueueAttributes(connection, queueName, lpOptions.SavedOptions(destination));
  if (!reply || !reply->Succeeded()) {
    CupsAnswer failure = reply               ? connection.Failure(*reply)
                         : queueName.empty() ? CupsAnswer::Of(CupsAnswer::kNotFound)
                                             : CupsAnswer::Of(CupsAnswer::kUnmade);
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

CupsAnswer SubmitCupsJob(const std::string& destination, std::string_view document,
                         const std::vector<JobOption>& options, CupsDeadline deadline,
                         CupsProgress* progress, CreatedJobs::Ticket* ticket) {
  const std::string queue = QueueOf(destination);
  Connection connection(deadline, progress);
  if (!connection.Http()) return connection.Unconnected();

  CupsAnswer failure;
  // A program that is ending creates no job; the answer is then never read.
  if (ticket && !ticket->BeginCreating()) return CupsAnswer::Of(CupsAnswer::kTimedOut);
  const CupsJobAddress job{Cups().cupsServer(), Cups().ippPort(), queue,
                           CreateJob(connection, queue, options, failure)};
  failure.queue = destination;
  if (ticket && !ticket->Created(job)) return CupsAnswer::Of(CupsAnswer::kTimedOut);
  if (job.job == 0) return failure;

  CupsRequest request(IPP_OP_SEND_DOCUMENT, queue);
  request.Add(
      Cups().ippAddInteger(request.Get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job.job));
  request.Add(Cups().ippAddString(request.Get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name",
                                  nullptr, ""));
  request.Add(Cups().ippAddString(request.Get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE,
                                  "document-format", nullptr, CUPS_FORMAT_PDF));
  request.Add(Cups().ippAddBoolean(request.Get(), IPP_TAG_OPERATION, "last-document", 1));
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
  // A scheduler that answers confirms the cancel at once; one that does not is left to the
  // ledger, which tries again beside the window, and the user is told the report may print.
  if (CancelCupsJob(job, deadline + kCupsCancelGrace) != CancelOutcome::kUnanswered) {
    if (ticket) ticket->Cancelled();
  } else {
    failure.mayStillPrint = ticket ? ticket->Abandon() : true;
  }
  return failure;
}
