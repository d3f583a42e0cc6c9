#pragma once

// A D-Bus client just large enough to ask a bus whether it answers, every step bounded by one
// deadline: the libraries Qt and GTK use wait without a bound for a bus that takes the connection
// and never answers.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

/// How a bus took the program's connection.
enum class BusReach {
  kAnswers,      ///< it answered the authentication and Hello
  kSilent,       ///< it took the connection and did not answer by the deadline
  kUnreachable,  ///< nothing listens there: the libraries give up on it at once themselves
  kUnchecked,    ///< of a kind not checked here (tcp:, autolaunch:, another authentication)
};

/// One method call of a BusProbe: destination, object, interface, member and string arguments.
struct BusCall {
  const char* destination;
  const char* path;
  const char* interface;
  const char* member;
  std::vector<QByteArray> arguments;
};

/// What came back for one call: nothing (silent), an error, or the reply's body.
struct BusReply {
  bool answered = false;
  bool error = false;
  QByteArray body;
  bool bigEndian = false;
  /// The reply's boolean when its body is a variant holding one (Properties.Get), else nothing.
  std::optional<bool> VariantBool() const;
  /// The reply's string when its body starts with one, else an empty one.
  QByteArray String() const;
};

/// A connection to a bus, made and used by hand until a deadline, then closed.
class BusProbe {
 public:
  using Clock = std::chrono::steady_clock;

  /// Connects to the first entry of a D-Bus address that takes a connection, authenticates, says
  /// Hello and makes calls, all sent at once, and waits for the answers until deadline.
  BusProbe(const QByteArray& address, Clock::time_point deadline,
           const std::vector<BusCall>& calls = {});
  ~BusProbe();
  BusProbe(const BusProbe&) = delete;
  BusProbe& operator=(const BusProbe&) = delete;

  BusReach Reach() const { return reach_; }
  /// The answers to the calls made with the connection, in their order.
  const std::vector<BusReply>& Replies() const { return replies_; }
  /// Sends more calls at once and waits until each is answered or the deadline has passed.
  std::vector<BusReply> Call(const std::vector<BusCall>& calls);

 private:
  QByteArray Messages(const std::vector<BusCall>& calls);
  std::vector<BusReply> AwaitReplies(std::uint32_t first, std::size_t count);
  bool Send(const QByteArray& bytes);
  bool Receive();
  std::optional<QByteArray> NextMessage();

  int socket_ = -1;
  Clock::time_point deadline_;
  BusReach reach_ = BusReach::kUnchecked;
  bool closed_ = false;
  QByteArray received_;
  std::uint32_t serial_ = 0;
  std::vector<BusReply> replies_;
};
