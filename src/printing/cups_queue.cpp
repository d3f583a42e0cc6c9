#include "printing/cups_queue.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "printing/lp_options.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait on the scheduler with nothing arriving wakes up to look at the deadline, and
// how often a connection past its deadline is cut again (libcups may have connected anew).
constexpr double kWakeSeconds = 0.2;
constexpr auto kCutAgain = std::chrono::milliseconds(50);
// Time given to cancelling a job that the scheduler took and did not accept.
constexpr auto kCancelTime = std::chrono::seconds(2);
// Two sizes of paper are the same when they differ by at most this many hundredths of a
// millimetre: a PPD rounds its sizes to whole points (A4 is 595 x 842 points, 209.9 x 297.04 mm).
constexpr int kSameSize = 50;

struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// The answer to one request: the scheduler's IPP message, or none, with the HTTP status then.
struct Reply {
  Ipp ipp;
  http_status_t http = HTTP_STATUS_ERROR;

  bool Succeeded() const {
    return ipp && ippGetStatusCode(ipp.get()) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  }
  bool NotFound() const { return ipp && ippGetStatusCode(ipp.get()) == IPP_STATUS_ERROR_NOT_FOUND; }
};

// A connection to the scheduler on which every wait, connecting included, ends at the deadline.
// libcups's own waits have no bound, or one that counts only the time in which nothing arrives:
// a stopped (SIGSTOP) scheduler would keep it waiting for minutes, one that sends a byte now and
// then for ever. At the deadline a watch thread shuts the socket down, which ends any wait on it
// at once; the wait-callback abandons whatever libcups would try next.
class Connection {
 public:
  explicit Connection(CupsDeadline deadline) : deadline_(deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    int cancel = 0;
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         static_cast<int>(std::clamp<long long>(left, 1, 60000)), &cancel);
    if (!http_) return;
    httpSetTimeout(http_, kWakeSeconds, &Connection::KeepWaiting, this);
    watch_ = std::thread([this] { Watch(); });
  }
  ~Connection() {
    if (!http_) return;
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_all();
    watch_.join();
    httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  http_t* Http() const { return http_; }

  /// Sends request (which it frees) to resource and reads the answer.
  Reply Ask(ipp_t* request, const char* resource) {
    Reply reply;
    reply.ipp.reset(cupsDoRequest(http_, request, resource));
    reply.http = httpGetStatus(http_);
    return reply;
  }

  /// Sends request (which it frees) to resource with document after it, and reads the answer.
  Reply Send(ipp_t* request, const char* resource, std::string_view document) {
    constexpr std::size_t kPiece = 65536;
    const Ipp owned(request);
    Reply reply;
    bool sent =
        cupsSendRequest(http_, request, resource, CUPS_LENGTH_VARIABLE) == HTTP_STATUS_CONTINUE;
    for (std::size_t at = 0; sent && at < document.size(); at += kPiece) {
      const std::size_t length = std::min(kPiece, document.size() - at);
      sent = cupsWriteRequestData(http_, document.data() + at, length) == HTTP_STATUS_CONTINUE;
    }
    // Also after a failed send: the scheduler may have said why it stopped taking the document.
    reply.ipp.reset(cupsGetResponse(http_, resource));
    reply.http = httpGetStatus(http_);
    if (!sent && reply.Succeeded()) reply.ipp.reset();
    return reply;
  }

  /// Why the request that gave reply failed, told from that reply alone.
  CupsAnswer Failure(const Reply& reply) const {
    CupsAnswer answer;
    if (cut_ || Clock::now() >= deadline_) {
      answer.outcome = CupsAnswer::kTimedOut;
    } else if (reply.ipp) {
      answer.outcome = reply.NotFound() ? CupsAnswer::kNotFound : CupsAnswer::kRefused;
      const ipp_status_t status = ippGetStatusCode(reply.ipp.get());
      ipp_attribute_t* message = ippFindAttribute(reply.ipp.get(), "status-message", IPP_TAG_TEXT);
      const char* text = message ? ippGetString(message, 0, nullptr) : nullptr;
      answer.error = text ? text : ippErrorString(status);
    } else {
      answer.outcome = CupsAnswer::kUnreadable;
      if (reply.http >= HTTP_STATUS_MULTIPLE_CHOICES) {
        answer.error = std::to_string(reply.http) + " " + httpStatus(reply.http);
      }
    }
    return answer;
  }

 private:
  // Called by libcups each time a wait has had nothing for kWakeSeconds; 0 abandons the request.
  static int KeepWaiting(http_t*, void* data) {
    const auto* self = static_cast<Connection*>(data);
    return !self->cut_ && Clock::now() < self->deadline_;
  }

  void Watch() {
    std::unique_lock lock(mutex_);
    if (wake_.wait_until(lock, deadline_, [this] { return closing_; })) return;
    cut_ = true;
    do {
      // Its result does not matter: a socket already shut down, or none (-1) while libcups
      // connects anew, is simply tried again.
      shutdown(httpGetFd(http_), SHUT_RDWR);
    } while (!wake_.wait_for(lock, kCutAgain, [this] { return closing_; }));
  }

  CupsDeadline deadline_;
  http_t* http_ = nullptr;
  std::thread watch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool closing_ = false;
  std::atomic<bool> cut_ = false;  // the deadline has passed and the socket was shut down
};

CupsAnswer Answer(CupsAnswer::Outcome outcome) {
  CupsAnswer answer;
  answer.outcome = outcome;
  return answer;
}

// A job's request that could not be made (no memory for it, or a queue name too long for an
// address).
CupsAnswer Unmade() {
  CupsAnswer answer = Answer(CupsAnswer::kRefused);
  answer.error = "the request to the printing system (CUPS) could not be made";
  return answer;
}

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
  if (!made) return Answer(CupsAnswer::kNotFound);
  const Reply reply = connection.Ask(made, "/");
  ipp_attribute_t* name =
      reply.Succeeded() ? ippFindAttribute(reply.ipp.get(), "printer-name", IPP_TAG_NAME) : nullptr;
  const char* queue = name ? ippGetString(name, 0, nullptr) : nullptr;
  if (!queue || !*queue) {
    // Answered, without a printer: there is no default.
    return reply.Succeeded() ? Answer(CupsAnswer::kNotFound) : connection.Failure(reply);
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
    failure = Unmade();
    return 0;
  }
  const Reply reply = connection.Ask(made, ("/printers/" + queue).c_str());
  ipp_attribute_t* id =
      reply.Succeeded() ? ippFindAttribute(reply.ipp.get(), "job-id", IPP_TAG_INTEGER) : nullptr;
  const int job = id ? ippGetInteger(id, 0) : 0;
  if (job == 0) failure = connection.Failure(reply);
  return job;
}

// Cancels a job that was taken and not accepted; false when the scheduler did not say it did.
bool CancelJob(const std::string& queue, int job) {
  Connection connection(Clock::now() + kCancelTime);
  if (!connection.Http()) return false;
  Request request(IPP_OP_CANCEL_JOB, queue);
  request.Add(ippAddInteger(request.Get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job));
  ipp_t* made = request.Take();
  return made && connection.Ask(made, ("/printers/" + queue).c_str()).Succeeded();
}

}  // namespace

CupsAnswer FindCupsQueue(const std::string& queue, CupsDeadline deadline) {
  const LpOptions lpOptions = LpOptions::Read();
  std::string destination = queue.empty() ? lpOptions.Chosen() : queue;
  Connection connection(deadline);
  if (!connection.Http()) return Answer(CupsAnswer::kUnreachable);
  if (destination.empty()) {
    // Nothing of the user's chooses one: the scheduler's default.
    CupsAnswer fallback = SchedulersDefault(connection);
    if (fallback.outcome != CupsAnswer::kDone) return fallback;
    destination = fallback.queue;
  }
  // Asked by hand: cupsGetNamedDest falls back on a connection of its own, without a bound, when
  // its request fails.
  Request request(IPP_OP_GET_PRINTER_ATTRIBUTES, QueueOf(destination));
  static const char* const kAttributes[] = {"printer-name", "media-default", "media-col-default",
                                            "media-col-database"};
  request.Add(ippAddStrings(request.Get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
                            "requested-attributes", std::size(kAttributes), nullptr, kAttributes));
  ipp_t* made = request.Take();
  if (!made) return Answer(CupsAnswer::kNotFound);
  const Reply reply = connection.Ask(made, "/");
  if (!reply.Succeeded()) return connection.Failure(reply);

  CupsAnswer found;
  found.queue = destination;
  found.savedOptions = lpOptions.SavedOptions(destination);
  found.paper = SavedPaper(reply.ipp.get(), found.savedOptions);
  if (!found.paper) found.paper = DefaultPaper(reply.ipp.get());
  return found;
}

CupsAnswer SubmitCupsJob(const std::string& destination, std::string_view document,
                         const std::vector<JobOption>& options, CupsDeadline deadline) {
  const std::string queue = QueueOf(destination);
  Connection connection(deadline);
  if (!connection.Http()) return Answer(CupsAnswer::kUnreachable);

  CupsAnswer failure;
  const int job = CreateJob(connection, queue, options, failure);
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
    CupsAnswer done;
    done.queue = destination;
    return done;
  }
  failure = made ? connection.Failure(reply) : Unmade();
  failure.mayStillPrint = !CancelJob(queue, job);
  return failure;
}
