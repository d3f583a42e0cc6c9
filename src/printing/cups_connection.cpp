#include "printing/cups_connection.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "printing/cups_budget.h"
#include "printing/split_value_set.h"

namespace {

using Clock = std::chrono::steady_clock;

// libcups asks for a password through this instead of on the terminal the program was started
// from (which would hold the press, unseen, for as long as nobody types): no password is given,
// and the request fails with the scheduler's "401 Unauthorized".
const char* GiveNoPassword(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

// Whether an address is known for the print server's name; a socket path needs none.
bool NameResolves(const char* server, int port) {
  if (server[0] == '/') return true;
  http_addrlist_t* addresses =
      Cups().httpAddrGetList(server, AF_UNSPEC, std::to_string(port).c_str());
  Cups().httpAddrFreeList(addresses);
  return addresses != nullptr;
}

}  // namespace

CupsAnswer CupsProgress::Abandoned() const {
  switch (stage.load()) {
    case kReadingSettings:
      return CupsAnswer::Of(CupsAnswer::kSettingsTimedOut);
    case kLookingUp:
      return CupsAnswer::Of(CupsAnswer::kLookupTimedOut, server);
    default:
      return CupsAnswer::Of(CupsAnswer::kTimedOut);
  }
}

Connection::Connection(CupsDeadline deadline, CupsProgress* progress) : deadline_(deadline) {
  // libcups keeps its settings for each thread: they are set on the thread that asks.
  Cups().cupsSetPasswordCB2(GiveNoPassword, nullptr);
  const char* server = Cups().cupsServer();
  const int port = Cups().ippPort();
  if (progress && progress->stage == CupsProgress::kReadingSettings) {
    progress->server = server;
    progress->stage = CupsProgress::kLookingUp;
  }
  const auto left = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  };
  // A deadline spent before the connection is begun is a time-out, not a scheduler that is away.
  if (left() <= 0) {
    unconnected_ = CupsAnswer::Of(CupsAnswer::kTimedOut);
    return;
  }
  // Looked up apart from connecting, which looks the name up again, so that a name that no
  // address is known for is told from a scheduler that does not listen.
  if (!NameResolves(server, port)) {
    unconnected_ = CupsAnswer::Of(CupsAnswer::kServerNotFound, server);
    return;
  }
  if (progress) progress->stage = CupsProgress::kConnecting;
  if (left() <= 0) {
    unconnected_ = CupsAnswer::Of(CupsAnswer::kTimedOut);
    return;
  }
  int cancel = 0;
  http_ = Cups().httpConnect2(server, port, nullptr, AF_UNSPEC, Cups().cupsEncryption(), 1,
                              static_cast<int>(std::min<long long>(left(), 60000)), &cancel);
  if (!http_) {
    unconnected_ =
        CupsAnswer::Of(Clock::now() >= deadline ? CupsAnswer::kTimedOut : CupsAnswer::kUnreachable);
    return;
  }
  if (progress) progress->stage = CupsProgress::kTalking;
  Cups().httpSetTimeout(http_, kCupsWakeSeconds, &Connection::KeepWaiting, this);
  // A descriptor of the watch's own for the same socket: libcups may close its descriptor and
  // connect anew at any time, and its number may then belong to another file of the program.
  cutter_ = fcntl(Cups().httpGetFd(http_), F_DUPFD_CLOEXEC, 0);
  watch_ = std::thread([this] { Watch(); });
}

Connection::~Connection() {
  if (!http_) return;
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  watch_.join();
  if (cutter_ >= 0) close(cutter_);
  Cups().httpClose(http_);
}

// Not cupsDoRequest: it sends the request again for as long as the answer is a redirection or
// an upgrade, thousands of times within a press.
Reply Connection::Ask(ipp_t* request, const char* resource) {
  const Ipp owned(request);
  Reply reply;
  for (int send = 0; send < kMostSends; ++send) {
    const http_status_t sent =
        Cups().cupsSendRequest(http_, request, resource, Cups().ippLength(request));
    if (sent == HTTP_STATUS_CONTINUE || sent == HTTP_STATUS_OK) {
      Answer(resource, reply);
    } else {
      reply.http = sent;
    }
    // libcups has authenticated the connection again, or encrypted it, for these: the request
    // is worth sending once more.
    if (reply.ipp ||
        (reply.http != HTTP_STATUS_UNAUTHORIZED && reply.http != HTTP_STATUS_UPGRADE_REQUIRED)) {
      break;
    }
  }
  return reply;
}

// Reads the IPP answer into reply, as cupsGetResponse does, except that the body is read in large
// pieces and then decoded from memory: libcups's ippRead takes it from the connection a few bytes
// at a time, two system calls for each, which for a printer that lists 20,000 papers (4.7 MB)
// is 170,000 calls, seconds on a loaded machine.
void Connection::Answer(const char* resource, Reply& reply) {
  // No request is under way (the send failed, and libcups has read what the server said): the
  // status is the one it kept. httpUpdate would answer "continue" for ever.
  const auto posting = [this] {
    const http_state_t state = Cups().httpGetState(http_);
    return state == HTTP_STATE_POST_RECV || state == HTTP_STATE_POST_SEND;
  };
  http_status_t status = Cups().httpGetStatus(http_);
  while (posting() && (status = Cups().httpUpdate(http_)) == HTTP_STATUS_CONTINUE) {
  }
  reply.http = status;
  if (status == HTTP_STATUS_OK) {
    std::string body;
    char piece[65536];
    ssize_t got;
    while (body.size() < kLongestAnswer &&
           (got = Cups().httpRead2(http_, piece, sizeof piece)) > 0) {
      body.append(piece, static_cast<std::size_t>(got));
    }
    const std::string split = SplitValueSet(body, "media-col-database");
    std::string_view from(split);
    Ipp answer(Cups().ippNew());
    if (answer && body.size() < kLongestAnswer &&
        Cups().ippReadIO(&from, &Connection::ReadFrom, 1, nullptr, answer.get()) ==
            IPP_STATE_DATA) {
      reply.ipp = std::move(answer);
    } else {
      reply.http = HTTP_STATUS_ERROR;
    }
  } else if (status != HTTP_STATUS_ERROR) {
    Cups().httpFlush(http_);
  }
  if (status >= HTTP_STATUS_MULTIPLE_CHOICES && status < HTTP_STATUS_BAD_REQUEST) {
    reply.location = Cups().httpGetField(http_, HTTP_FIELD_LOCATION);
  } else if (status == HTTP_STATUS_UNAUTHORIZED) {
    // Authenticated with libcups's local certificate when it can; no password is given (see
    // GiveNoPassword), and then the request is not sent again.
    if (Cups().cupsDoAuthentication(http_, "POST", resource) != 0) {
      reply.http = HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED;
    } else if (Cups().httpReconnect2(http_, ReconnectTime(), nullptr) != 0) {
      reply.http = HTTP_STATUS_ERROR;
    }
  } else if (status == HTTP_STATUS_UPGRADE_REQUIRED) {
    // As libcups does: the connection is made anew, encrypted.
    reply.upgradeAsked = true;
    if (Cups().httpReconnect2(http_, ReconnectTime(), nullptr) != 0 ||
        Cups().httpEncryption(http_, HTTP_ENCRYPTION_REQUIRED) != 0) {
      reply.http = HTTP_STATUS_ERROR;
    }
  }
}

ssize_t Connection::ReadFrom(void* context, ipp_uchar_t* bytes, std::size_t count) {
  auto& from = *static_cast<std::string_view*>(context);
  const std::size_t taken = std::min(count, from.size());
  std::memcpy(bytes, from.data(), taken);
  from.remove_prefix(taken);
  return static_cast<ssize_t>(taken);
}

int Connection::ReconnectTime() const {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 1, 60000));
}

Reply Connection::Send(ipp_t* request, const char* resource, std::string_view document) {
  constexpr std::size_t kPiece = 65536;
  const Ipp owned(request);
  Reply reply;
  bool sent = Cups().cupsSendRequest(http_, request, resource, CUPS_LENGTH_VARIABLE) ==
              HTTP_STATUS_CONTINUE;
  for (std::size_t at = 0; sent && at < document.size(); at += kPiece) {
    const std::size_t length = std::min(kPiece, document.size() - at);
    sent = Cups().cupsWriteRequestData(http_, document.data() + at, length) == HTTP_STATUS_CONTINUE;
  }
  // Also after a failed send: the scheduler may have said why it stopped taking the document.
  // The chunked document is ended first, as cupsGetResponse ends it.
  if (sent) Cups().httpWrite2(http_, "", 0);
  Answer(resource, reply);
  if (!sent && reply.Succeeded()) reply.ipp.reset();
  return reply;
}

CupsAnswer Connection::Failure(const Reply& reply) const {
  CupsAnswer answer;
  if (cut_ || Clock::now() >= deadline_) {
    answer.outcome = CupsAnswer::kTimedOut;
  } else if (reply.ipp) {
    answer.outcome = reply.NotFound() ? CupsAnswer::kNotFound : CupsAnswer::kRefused;
    answer.status = Cups().ippGetStatusCode(reply.ipp.get());
    ipp_attribute_t* message =
        Cups().ippFindAttribute(reply.ipp.get(), "status-message", IPP_TAG_TEXT);
    const char* text = message ? Cups().ippGetString(message, 0, nullptr) : nullptr;
    answer.error = text ? text : "";
  } else if (reply.http >= HTTP_STATUS_MULTIPLE_CHOICES && reply.http < HTTP_STATUS_BAD_REQUEST) {
    answer.outcome = CupsAnswer::kRedirected;
    answer.error = reply.location;
  } else if (reply.upgradeAsked) {
    answer.outcome = CupsAnswer::kNeedsEncryption;
  } else if (reply.http == HTTP_STATUS_UNAUTHORIZED ||
             reply.http == HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED) {
    // The second is what libcups makes of a 401 when no password was given for it.
    answer.outcome = CupsAnswer::kNeedsPassword;
  } else if (reply.http == HTTP_STATUS_FORBIDDEN) {
    answer.outcome = CupsAnswer::kForbidden;
  } else {
    answer.outcome = CupsAnswer::kUnreadable;
    if (reply.http >= HTTP_STATUS_MULTIPLE_CHOICES) {
      answer.error = std::to_string(reply.http) + " " + Cups().httpStatus(reply.http);
    }
  }
  return answer;
}

// Called by libcups each time a wait has had nothing for kCupsWakeSeconds; 0 abandons the request.
int Connection::KeepWaiting(http_t*, void* data) {
  const auto* self = static_cast<Connection*>(data);
  return !self->cut_ && Clock::now() < self->deadline_;
}

void Connection::Watch() {
  std::unique_lock lock(mutex_);
  if (wake_.wait_until(lock, deadline_, [this] { return closing_; })) return;
  cut_ = true;
  // Shut down, not closed: libcups still owns its own descriptor of the socket, and every wait
  // on it now ends at once. A socket that libcups has connected anew meanwhile is not this one;
  // the wait callback abandons waits on it.
  if (cutter_ >= 0) shutdown(cutter_, SHUT_RDWR);
}
