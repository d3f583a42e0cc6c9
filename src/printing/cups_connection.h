#pragma once

// One connection to the CUPS scheduler on which every wait ends at an absolute deadline.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "printing/cups_answer.h"
#include "printing/cups_library.h"
#include "printing/ipp_decoding.h"

/// The answer to one request: the scheduler's IPP message, or none, with the HTTP status then.
struct Reply {
  Ipp ipp;
  http_status_t http = HTTP_STATUS_ERROR;
  /// Where a redirection (HTTP 3xx) sent the request, when it said.
  std::string location;
  /// The server asked for an encrypted connection (HTTP 426) on the way.
  bool upgradeAsked = false;
  /// What became of an answer that was not read, when it was neither an HTTP error nor one
  /// of the HTTP statuses above: kUnreadable (bytes came that were not an answer of IPP),
  /// kTooDeep, or kConnectionClosed (no byte came before the connection ended).
  CupsAnswer::Outcome unread = CupsAnswer::kUnreadable;

  /// The scheduler did what was asked: a status of the successful class (0x0000 to 0x00ff).
  bool Succeeded() const { return ipp && Cups().ippGetStatusCode(ipp.get()) < 0x0100; }
  bool NotFound() const {
    return ipp && Cups().ippGetStatusCode(ipp.get()) == IPP_STATUS_ERROR_NOT_FOUND;
  }
};

/// A connection to the scheduler on which every wait that libcups lets a caller bound ends at the
/// deadline: connecting, and each wait for an answer, also while the scheduler keeps sending.
/// libcups's own waits have no bound, or one that counts only the time in which nothing
/// arrives: a stopped (SIGSTOP) scheduler would keep it waiting for minutes, one that sends a
/// byte now and then for ever. At the deadline a watch thread shuts the connection's socket
/// down, through a descriptor of its own, which ends any wait on it at once; the wait callback
/// abandons whatever libcups would try next. What no deadline reaches here (a name lookup that
/// hangs, a TLS handshake with a silent server) is bounded by the caller, who stops waiting for
/// the thread that asks (see CupsProgress).
class Connection {
 public:
  /// Connects to the scheduler that CUPS_SERVER or client.conf names, telling progress (when
  /// given) how far it came. Never prompts: a request that wants a password fails with
  /// kNeedsPassword.
  Connection(CupsDeadline deadline, CupsProgress* progress);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  /// Null when the connection could not be made; Unconnected() says why.
  http_t* Http() const { return http_; }
  CupsAnswer Unconnected() const { return unconnected_; }

  /// Sends request (which it frees) to resource and reads the answer. A request that libcups
  /// answers by authenticating or encrypting the connection is sent again, at most
  /// kMostSends times in all; a redirection ends it, as lp's does (lp would send it again,
  /// endlessly).
  Reply Ask(ipp_t* request, const char* resource);
  /// Sends request (which it frees) to resource with document after it, and reads the answer.
  Reply Send(ipp_t* request, const char* resource, std::string_view document);

  /// Why the request that gave reply failed, told from that reply alone.
  CupsAnswer Failure(const Reply& reply) const;

  /// How many times one request is sent at most: the first time, once more after libcups has
  /// authenticated the connection (with its local certificate; no password is given), and once
  /// more after it has encrypted it.
  static constexpr int kMostSends = 3;
  /// The longest answer read, in bytes: a printer's attributes with tens of thousands of papers
  /// take a few megabytes.
  static constexpr std::size_t kLongestAnswer = std::size_t{64} << 20;

 private:
  static int KeepWaiting(http_t*, void* data);
  /// Reads the answer to a request that was sent, into reply.
  void Answer(const char* resource, Reply& reply);
  /// Whether the connection ends before a byte of the answer to the request sent comes; waits
  /// for that byte, or the end, until the deadline.
  bool ClosedUnanswered();
  /// The time left to the deadline, for libcups's reconnections, in milliseconds.
  int ReconnectTime() const;
  void Watch();

  CupsDeadline deadline_;
  http_t* http_ = nullptr;
  CupsAnswer unconnected_;
  int cutter_ = -1;  // the watch thread's own descriptor of the connection's socket
  std::thread watch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool closing_ = false;
  std::atomic<bool> cut_ = false;  // the deadline has passed and the socket was shut down
};
