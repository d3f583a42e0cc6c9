#include "ui/bus_probe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArrayList>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The message types and header fields of the D-Bus wire format that the probe uses.
constexpr char kMethodCall = 1;
constexpr char kMethodReturn = 2;
constexpr char kError = 3;
constexpr char kNoAutoStart = 2;
constexpr char kFieldPath = 1;
constexpr char kFieldInterface = 2;
constexpr char kFieldMember = 3;
constexpr char kFieldReplySerial = 5;
constexpr char kFieldDestination = 6;
constexpr char kFieldSignature = 8;

// A message as the wire format lays it out, in little-endian order.
class MessageWriter {
 public:
  void Byte(char value) { bytes_.append(value); }
  void Align(qsizetype boundary) {
    while (bytes_.size() % boundary != 0) bytes_.append('\0');
  }
  void Uint32(std::uint32_t value) {
    Align(4);
    for (int shift = 0; shift < 32; shift += 8) bytes_.append(char((value >> shift) & 0xff));
  }
  void String(const QByteArray& text) {
    Uint32(std::uint32_t(text.size()));
    bytes_.append(text).append('\0');
  }
  void Signature(const QByteArray& text) {
    Byte(char(text.size()));
    bytes_.append(text).append('\0');
  }
  void Field(char code, char type, const QByteArray& value) {
    Align(8);
    Byte(code);
    Signature(QByteArray(1, type));
    if (type == 'g') {
      Signature(value);
    } else {
      String(value);
    }
  }
  void PatchUint32(qsizetype at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = char((value >> (8 * i)) & 0xff);
  }
  qsizetype Size() const { return bytes_.size(); }
  const QByteArray& Bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

QByteArray MethodCall(const BusCall& call, std::uint32_t serial) {
  MessageWriter body;
  for (const QByteArray& argument : call.arguments) body.String(argument);
  MessageWriter message;
  message.Byte('l');
  message.Byte(kMethodCall);
  message.Byte(kNoAutoStart);
  message.Byte(1);
  message.Uint32(std::uint32_t(body.Size()));
  message.Uint32(serial);
  message.Uint32(0);
  message.Field(kFieldPath, 'o', call.path);
  message.Field(kFieldInterface, 's', call.interface);
  message.Field(kFieldMember, 's', call.member);
  message.Field(kFieldDestination, 's', call.destination);
  if (!call.arguments.empty()) {
    message.Field(kFieldSignature, 'g', QByteArray(qsizetype(call.arguments.size()), 's'));
  }
  message.PatchUint32(12, std::uint32_t(message.Size() - 16));
  message.Align(8);
  return message.Bytes() + body.Bytes();
}

std::uint32_t ReadUint32(const QByteArray& bytes, qsizetype at, bool bigEndian) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const auto byte = std::uint32_t(std::uint8_t(bytes[at + (bigEndian ? i : 3 - i)]));
    value = (value << 8) | byte;
  }
  return value;
}

qsizetype Aligned(qsizetype at, qsizetype boundary) {
  return (at + boundary - 1) / boundary * boundary;
}

// A message taken apart as far as the probe needs: its type, the serial it replies to, its body.
struct Message {
  char type = 0;
  std::uint32_t replySerial = 0;
  QByteArray body;
  bool bigEndian = false;
};

// The reply serial among the header fields of message, which runs from 16 to end; 0 when there
// is none or the fields cannot be read.
std::uint32_t ReplySerial(const QByteArray& message, qsizetype end, bool bigEndian) {
  qsizetype at = 16;
  while (at < end) {
    at = Aligned(at, 8);
    if (at + 3 > end) return 0;
    const char code = message[at];
    const auto signatureSize = qsizetype(std::uint8_t(message[at + 1]));
    if (signatureSize != 1 || at + 4 > end) return 0;
    const char type = message[at + 2];
    at += 4;
    if (type == 'u' || type == 'h') {
      at = Aligned(at, 4);
      if (at + 4 > end) return 0;
      if (code == kFieldReplySerial) return ReadUint32(message, at, bigEndian);
      at += 4;
    } else if (type == 's' || type == 'o') {
      at = Aligned(at, 4);
      if (at + 4 > end) return 0;
      at += 4 + qsizetype(ReadUint32(message, at, bigEndian)) + 1;
    } else if (type == 'g') {
      if (at >= end) return 0;
      at += 1 + qsizetype(std::uint8_t(message[at])) + 1;
    } else {
      return 0;
    }
  }
  return 0;
}

// The address's unix entries in order, as sockaddr_un, its %-escapes undone; entries of other
// kinds are left out, and hasOther tells whether there were any.
std::vector<sockaddr_un> UnixEntries(const QByteArray& address, bool& hasOther) {
  std::vector<sockaddr_un> entries;
  hasOther = false;
  for (const QByteArray& entry : address.split(';')) {
    if (entry.isEmpty()) continue;
    if (!entry.startsWith("unix:")) {
      hasOther = true;
      continue;
    }
    bool found = false;
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    for (const QByteArray& pair : entry.mid(5).split(',')) {
      const bool abstract = pair.startsWith("abstract=");
      if (!abstract && !pair.startsWith("path=")) continue;
      const QByteArray path = QByteArray::fromPercentEncoding(pair.mid(pair.indexOf('=') + 1));
      const qsizetype offset = abstract ? 1 : 0;
      if (path.isEmpty() || path.size() + offset >= qsizetype(sizeof socketAddress.sun_path)) {
        break;
      }
      std::memcpy(socketAddress.sun_path + offset, path.constData(), path.size());
      found = true;
    }
    if (found) {
      entries.push_back(socketAddress);
    } else {
      hasOther = true;
    }
  }
  return entries;
}

socklen_t AddressLength(const sockaddr_un& address) {
  if (address.sun_path[0] != '\0') return sizeof address;
  // An abstract name is as long as it is, without a terminating null.
  const auto nameSize = std::strlen(address.sun_path + 1) + 1;
  return socklen_t(offsetof(sockaddr_un, sun_path) + nameSize);
}

}  // namespace

std::optional<bool> BusReply::VariantBool() const {
  if (!answered || error || body.size() < 8 || body[0] != 1 || body[1] != 'b') return {};
  return ReadUint32(body, 4, bigEndian) != 0;
}

QByteArray BusReply::String() const {
  if (!answered || error || body.size() < 4) return {};
  const qsizetype size = ReadUint32(body, 0, bigEndian);
  if (size > body.size() - 4) return {};
  return body.mid(4, size);
}

BusProbe::BusProbe(const QByteArray& address, Clock::time_point deadline,
                   const std::vector<BusCall>& calls)
    : deadline_(deadline), replies_(calls.size()) {
  bool hasOther = false;
  // As libdbus does, the first entry that takes the connection is the bus.
  for (const sockaddr_un& entry : UnixEntries(address, hasOther)) {
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return;
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&entry), AddressLength(entry)) == 0) {
      break;
    }
    // A listener whose queue of connections is full takes no more: it is not accepting them.
    if (errno == EAGAIN) {
      reach_ = BusReach::kSilent;
      return;
    }
    ::close(socket_);
    socket_ = -1;
  }
  if (socket_ < 0) {
    reach_ = hasOther ? BusReach::kUnchecked : BusReach::kUnreachable;
    return;
  }
  reach_ = BusReach::kSilent;
  std::vector<BusCall> all{
      {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", {}}};
  all.insert(all.end(), calls.begin(), calls.end());
  const std::uint32_t first = serial_ + 1;
  // The authentication, Hello and the calls go in one write, as the bus allows, so that a bus
  // that answers costs one round trip.
  const QByteArray uid = QByteArray::number(::getuid()).toHex();
  if (!Send(QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\nBEGIN\r\n" + Messages(all))) {
    return;
  }
  qsizetype lineEnd = -1;
  while ((lineEnd = received_.indexOf("\r\n")) < 0) {
    if (!Receive()) {
      // A bus that closes the connection has answered as surely as one that refuses it.
      if (closed_) reach_ = BusReach::kUnreachable;
      return;
    }
  }
  const bool accepted = received_.startsWith("OK ");
  received_.remove(0, lineEnd + 2);
  // A bus that turns this way of authenticating down has answered; libdbus will try its others.
  if (!accepted) {
    reach_ = BusReach::kUnchecked;
    return;
  }
  std::vector<BusReply> replies = AwaitReplies(first, all.size());
  if (replies.front().answered) {
    reach_ = BusReach::kAnswers;
  } else if (closed_) {
    reach_ = BusReach::kUnreachable;
  }
  replies_.assign(replies.begin() + 1, replies.end());
}

BusProbe::~BusProbe() {
  if (socket_ >= 0) ::close(socket_);
}

std::vector<BusReply> BusProbe::Call(const std::vector<BusCall>& calls) {
  const std::uint32_t first = serial_ + 1;
  if (!Send(Messages(calls))) return std::vector<BusReply>(calls.size());
  return AwaitReplies(first, calls.size());
}

QByteArray BusProbe::Messages(const std::vector<BusCall>& calls) {
  QByteArray messages;
  for (const BusCall& call : calls) messages += MethodCall(call, ++serial_);
  return messages;
}

std::vector<BusReply> BusProbe::AwaitReplies(std::uint32_t first, std::size_t count) {
  std::vector<BusReply> replies(count);
  const std::uint32_t last = first + std::uint32_t(count) - 1;
  std::size_t waiting = count;
  while (waiting > 0) {
    const std::optional<QByteArray> next = NextMessage();
    if (!next) {
      if (!Receive()) break;
      continue;
    }
    const QByteArray& message = *next;
    const char type = message[1];
    if (type != kMethodReturn && type != kError) continue;
    const bool bigEndian = message[0] == 'B';
    const qsizetype fieldsEnd = 16 + qsizetype(ReadUint32(message, 12, bigEndian));
    const std::uint32_t serial = ReplySerial(message, fieldsEnd, bigEndian);
    if (serial < first || serial > last) continue;
    BusReply& reply = replies[serial - first];
    if (reply.answered) continue;
    reply = {true, type == kError, message.mid(Aligned(fieldsEnd, 8)), bigEndian};
    --waiting;
  }
  return replies;
}

bool BusProbe::Send(const QByteArray& bytes) {
  // The few hundred bytes the probe sends fit in an empty socket buffer; one that is full
  // belongs to a bus that reads nothing.
  return socket_ >= 0 &&
         ::send(socket_, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size();
}

bool BusProbe::Receive() {
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{socket_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, int(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    char chunk[4096];
    const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      closed_ = true;
      return false;
    }
    received_.append(chunk, got);
    return true;
  }
}

std::optional<QByteArray> BusProbe::NextMessage() {
  if (received_.size() < 16) return {};
  const bool bigEndian = received_[0] == 'B';
  const qsizetype fields = ReadUint32(received_, 12, bigEndian);
  const qsizetype body = ReadUint32(received_, 4, bigEndian);
  // The wire format caps a message at 128 MiB; a length past that is not a D-Bus message.
  constexpr qsizetype kLargest = qsizetype(1) << 27;
  if (fields > kLargest || body > kLargest) {
    received_.clear();
    return {};
  }
  const qsizetype size = Aligned(16 + fields, 8) + body;
  if (received_.size() < size) return {};
  QByteArray message = received_.left(size);
  received_.remove(0, size);
  return message;
}
