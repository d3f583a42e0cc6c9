#pragma once

#include <cups/ipp.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// A stand-in for the CUPS scheduler, in the test's own process, on a Unix socket of its own
/// (point CUPS_SERVER at Socket()): it answers the requests that printing a report makes with
/// one printer, "fake", and can misbehave in the ways a broken or hung scheduler does.
class FakeCupsServer {
 public:
  /// How the server answers a request.
  enum class Answer {
    kIpp,             // as a scheduler does
    kNever,           // reads the request and never answers
    kTrickle,         // a header line, one byte every 0.15 s, without end
    kEndlessHeaders,  // header lines, one every 5 ms, without end
    kGarbage,         // bytes that are not HTTP, then the connection is closed
    kCutOff,          // half of the IPP answer, then the connection is closed
    kNotIpp,          // a web page
    kHttpError,       // "500 Internal Server Error"
    kUnauthorized,    // "401 Unauthorized", asking for a user name and password (Basic)
    kForbidden,       // "403 Forbidden"
    kRedirect,        // "302 Found", to kRedirectTo
    kUpgrade,         // "426 Upgrade Required" to TLS, which the server then cannot speak
    kRefusal,         // an IPP answer with the behaviour's status and no status-message
    kFreeze,          // reads the request, then answers nothing at all, neither this request
                      // nor any other, until Thaw(): a scheduler stopped with SIGSTOP (and
                      // resumed: the same request is answered as kIpp afterwards)
    kCutMidRequest,   // the request's head and the start of its body read, then the connection
                      // closed without a byte of answer, the rest (the document) left unread
    kCloseSilently,   // the whole request read, then the connection closed without a byte
  };

  /// Where kRedirect sends the request.
  static constexpr char kRedirectTo[] = "ipp://elsewhere.invalid/printers/fake";

  /// The printer's default paper in hundredths of millimetres, as IPP gives it.
  struct Paper {
    int width = 21590;
    int length = 27940;
    int left = 635;
    int right = 635;
    int top = 1270;
    int bottom = 1270;
  };

  struct Behaviour {
    /// How each operation is answered; those not listed get `otherwise`.
    std::map<ipp_op_t, Answer> answers;
    Answer otherwise = Answer::kIpp;
    Paper paper;
    /// When not empty, "fake" is a class of these printers, which name no paper of its own as
    /// CUPS's classes do; each member is a printer on the paper.
    std::vector<std::string> members;
    /// The name the scheduler gives its default printer (any name a request asks about is
    /// answered as that printer).
    std::string name = "fake";
    /// How many papers the printer lists in media-col-database: the paper, then others of
    /// other sizes.
    int papers = 1;
    /// The IPP status of a kRefusal.
    int status = IPP_STATUS_ERROR_NOT_POSSIBLE;
    /// When above 0, the printer's attributes (Get-Printer-Attributes) hold a collection that
    /// holds a collection, and so on, this many deep.
    int nesting = 0;
  };

  explicit FakeCupsServer(Behaviour behaviour);
  /// Ends every connection and waits for the server's threads.
  ~FakeCupsServer();
  FakeCupsServer(const FakeCupsServer&) = delete;
  FakeCupsServer& operator=(const FakeCupsServer&) = delete;

  /// The bytes of an attribute whose collection holds a collection, and so on, depth deep (as the
  /// printer's attributes hold it for Behaviour::nesting), the innermost holding its depth.
  static std::string NestedCollection(int depth);

  const std::string& Socket() const { return socket_; }
  /// The operations received so far, in order, as ippOpString names them ("Create-Job").
  std::vector<std::string> Operations() const;
  /// The queues the requests named by their printer-uri, decoded, in order ("" for none, and for
  /// a request that kCutMidRequest left unread).
  std::vector<std::string> Queues() const;
  /// The operations answered as a scheduler answers them (kIpp), in order.
  std::vector<std::string> Answered() const;
  /// Ends a kFreeze: every request from now on is answered again.
  void Thaw();

 private:
  void Accept();
  void Serve(int client);
  void Respond(int client, const std::string& request);
  Answer AnswerTo(ipp_op_t operation) const;
  void Record(ipp_op_t operation, const std::string& queue);
  /// Waits until the server stops or seconds have passed; false when it stops.
  bool Pause(double seconds);

  Behaviour behaviour_;
  std::string folder_;
  std::string socket_;
  int listener_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::vector<int> clients_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
  std::vector<std::string> operations_;
  std::vector<std::string> queues_;
  std::vector<std::string> answered_;
  bool frozen_ = false;
  bool thawed_ = false;
  std::string printerAnswer_;  // the attributes of the printer, made once: they may be large
};
