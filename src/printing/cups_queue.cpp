#include "printing/cups_queue.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstddef>

#include "printing/lp_options.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait on the scheduler wakes up to look at the deadline.
constexpr double kWakeSeconds = 0.2;
// Time given to cancelling a job that was begun but not accepted.
constexpr auto kCancelTime = std::chrono::seconds(1);

// A connection to the scheduler on which every wait, connecting included, ends at the deadline.
// libcups's own connection has no bound: a stopped (SIGSTOP) scheduler keeps it waiting for
// minutes.
class Connection {
 public:
  explicit Connection(CupsDeadline deadline) : deadline_(deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    int cancel = 0;
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         static_cast<int>(std::clamp<long long>(left, 1, 60000)), &cancel);
    if (http_) httpSetTimeout(http_, kWakeSeconds, &Connection::KeepWaiting, this);
  }
  ~Connection() {
    if (http_) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  http_t* Http() const { return http_; }

  /// The answer for a request that failed on this connection.
  CupsAnswer Failure() const {
    if (timedOut_ || Clock::now() >= deadline_) return {CupsAnswer::kTimedOut, {}, {}, {}};
    return {CupsAnswer::kRefused, {}, cupsLastErrorString(), {}};
  }

 private:
  // Called by libcups each time a wait has lasted kWakeSeconds; 0 abandons the request.
  static int KeepWaiting(http_t*, void* data) {
    auto* self = static_cast<Connection*>(data);
    if (Clock::now() < self->deadline_) return 1;
    self->timedOut_ = true;
    return 0;
  }

  CupsDeadline deadline_;
  http_t* http_ = nullptr;
  bool timedOut_ = false;
};

CupsAnswer Unreachable() {
  return {CupsAnswer::kUnreachable, {}, cupsLastErrorString(), {}};
}

bool Succeeded(ipp_status_t status) {
  return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// A request about the queue, as the scheduler's own clients address it.
ipp_t* QueueRequest(ipp_op_t operation, const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", queue.c_str());
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

// Creates a job on the queue with an empty title and the options; 0 when the scheduler did not
// take it. (cupsCreateJob looks the queue up first, and on failure falls back on a connection
// of its own without a bound.)
int CreateJob(http_t* http, const std::string& queue, const std::vector<JobOption>& options) {
  cups_option_t* cupsOptions = nullptr;
  int optionCount = 0;
  for (const JobOption& option : options) {
    optionCount =
        cupsAddOption(option.name.c_str(), option.value.c_str(), optionCount, &cupsOptions);
  }
  ipp_t* request = QueueRequest(IPP_OP_CREATE_JOB, queue);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "");
  cupsEncodeOptions2(request, optionCount, cupsOptions, IPP_TAG_OPERATION);
  cupsEncodeOptions2(request, optionCount, cupsOptions, IPP_TAG_JOB);
  cupsFreeOptions(optionCount, cupsOptions);
  ipp_t* response = cupsDoRequest(http, request, ("/printers/" + queue).c_str());
  ipp_attribute_t* id =
      Succeeded(cupsLastError()) ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
  const int job = id ? ippGetInteger(id, 0) : 0;
  ippDelete(response);
  return job;
}

// A refusal because there is no such queue (or no default) is told apart from other refusals.
CupsAnswer NotFoundOr(CupsAnswer failure) {
  if (failure.outcome == CupsAnswer::kRefused &&
      (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND ||
       cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)) {
    failure.outcome = CupsAnswer::kNotFound;
  }
  return failure;
}

void CancelJob(const std::string& queue, int job) {
  Connection cancel(Clock::now() + kCancelTime);
  if (cancel.Http()) cupsCancelJob2(cancel.Http(), queue.c_str(), job, 0);
}

// Sends the document, begun on http, in pieces; false when the scheduler does not take one.
bool SendDocument(http_t* http, std::string_view document) {
  constexpr std::size_t kPiece = 65536;
  for (std::size_t at = 0; at < document.size(); at += kPiece) {
    const std::size_t length = std::min(kPiece, document.size() - at);
    if (cupsWriteRequestData(http, document.data() + at, length) != HTTP_STATUS_CONTINUE) {
      return false;
    }
  }
  return true;
}

}  // namespace

CupsAnswer FindCupsQueue(const std::string& queue, CupsDeadline deadline) {
  const LpOptions lpOptions = LpOptions::Read();
  std::string destination = queue.empty() ? lpOptions.Chosen() : queue;
  Connection connection(deadline);
  if (!connection.Http()) return Unreachable();
  if (destination.empty()) {
    // Nothing of the user's chooses one: the scheduler's default.
    const char* fallback = cupsGetDefault2(connection.Http());
    if (!fallback) return NotFoundOr(connection.Failure());
    destination = fallback;
  }
  // Asked by hand: cupsGetNamedDest falls back on a connection of its own, without a bound, when
  // its request fails.
  ipp_t* request = QueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, QueueOf(destination));
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-name");
  ipp_t* response = cupsDoRequest(connection.Http(), request, "/");
  const bool found = response && Succeeded(cupsLastError());
  ippDelete(response);
  if (!found) return NotFoundOr(connection.Failure());
  return {CupsAnswer::kDone, destination, {}, lpOptions.SavedOptions(destination)};
}

CupsAnswer SubmitCupsJob(const std::string& destination, std::string_view document,
                         const std::vector<JobOption>& options, CupsDeadline deadline) {
  const std::string queue = QueueOf(destination);
  Connection connection(deadline);
  if (!connection.Http()) return Unreachable();
  http_t* http = connection.Http();

  const int job = CreateJob(http, queue, options);
  if (job == 0) return connection.Failure();

  const bool sent =
      cupsStartDocument(http, queue.c_str(), job, "", CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE &&
      SendDocument(http, document) && Succeeded(cupsFinishDocument(http, queue.c_str()));
  if (sent) return {CupsAnswer::kDone, destination, {}, {}};

  const CupsAnswer failure = connection.Failure();
  CancelJob(queue, job);
  return failure;
}
